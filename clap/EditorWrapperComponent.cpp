/*
 * Hosts the plug-in's editor inside a component whose size is what the host sees. Sizes flow both
 * ways: host-driven resizes arrive through resized() and are passed on to the editor, while
 * editor-driven ones arrive through childBoundsChanged() and followEditor(), which asks the host
 * for the new size. The flags resizingFromEditor and resizingEditor break the loop each direction
 * would otherwise start. lastEditorBounds holds the editor's area in this component's coordinates,
 * where the scale factor applies.
 */
#include "EditorWrapperComponent.h"

#include <cmath>

EditorWrapperComponent::EditorWrapperComponent (juce::AudioProcessor& p, ResizeCallback request)
    : processor (p), requestResize (std::move (request))
{
    setOpaque (true);
    setBroughtToFrontOnMouseClick (true);
}

EditorWrapperComponent::~EditorWrapperComponent()
{
    if (editor != nullptr)
    {
        // Open menus are dismissed and the processor is told before the editor is deleted.
        juce::PopupMenu::dismissAllActiveMenus();
        processor.editorBeingDeleted (editor.get());
    }
    hostContext.reset();
    editor.reset();
}

void EditorWrapperComponent::setEditor (juce::AudioProcessorEditor* newEditor,
                                        std::unique_ptr<juce::AudioProcessorEditorHostContext> context,
                                        float scale)
{
    // Passing the editor already held keeps it instead of deleting it.
    if (editor.get() != newEditor)
        editor.reset (newEditor);
    if (editor == nullptr)
        return;

    hostContext = std::move (context);
    editor->setHostContext (hostContext.get());
    editor->setScaleFactor (scale);
    addAndMakeVisible (*editor);
    editor->setTopLeftPosition (0, 0);

    // resizingFromEditor keeps resized() from pushing these bounds back into the editor.
    lastEditorBounds = editorAreaHere();
    const juce::ScopedValueSetter<bool> following (resizingFromEditor, true);
    setBounds (lastEditorBounds);
}

juce::Rectangle<int> EditorWrapperComponent::editorAreaHere() const
{
    // getLocalArea applies the editor's transform, so a 400x300 editor at scale 1.5 gives 600x450
    // here.
    return editor != nullptr ? getLocalArea (editor.get(), editor->getLocalBounds()) : juce::Rectangle<int>();
}

void EditorWrapperComponent::followEditor (juce::Rectangle<int> area)
{
    const juce::ScopedValueSetter<bool> following (resizingFromEditor, true);
    if (requestResize)
        requestResize (area.getWidth(), area.getHeight());
    setBounds (0, 0, area.getWidth(), area.getHeight());
}

void EditorWrapperComponent::applyScale (float scale)
{
    if (editor == nullptr)
        return;

    // Taken in editor units before the scale changes, so the editor keeps its logical size. For
    // example, 600x450 at scale 1.5 is 400x300, which at scale 2 becomes 800x600 here.
    const auto editorArea = editor->getLocalArea (this, lastEditorBounds);
    {
        const juce::ScopedValueSetter<bool> sizing (resizingEditor, true);
        editor->setScaleFactor (scale);
        editor->setBounds (0, 0, editorArea.getWidth(), editorArea.getHeight());
    }
    lastEditorBounds = editorAreaHere();
    followEditor (lastEditorBounds);
    repaint();
}

bool EditorWrapperComponent::getResizeHints (clap_gui_resize_hints_t& hints) const
{
    if (editor == nullptr)
        return false;

    hints = {};
    const bool resizable = editor->isResizable();
    hints.can_resize_horizontally = resizable;
    hints.can_resize_vertically = resizable;

    const auto* constrainer = resizable ? editor->getConstrainer() : nullptr;
    const double ratio = constrainer != nullptr ? constrainer->getFixedAspectRatio() : 0.0;
    if (ratio > 0.0 && std::isfinite (ratio))
    {
        // The smallest whole-number pair that gives the ratio (2:1, 16:9), else a close one.
        uint32_t height = 1;
        // For 16:9 the loop stops at height 9 with width 16, and for 0.5 at height 2 with width 1.
        // A ratio with no pair below 1000 uses height 1000 and a rounded width.
        while (height < 1000 && std::abs (ratio * height - std::round (ratio * height)) > 1.0e-6 * height)
            ++height;
        hints.preserve_aspect_ratio = true;
        hints.aspect_ratio_width = (uint32_t) juce::jmax (1.0, std::round (ratio * height));
        hints.aspect_ratio_height = height;
    }
    return true;
}

bool EditorWrapperComponent::adjustSize (uint32_t& width, uint32_t& height, float scale) const
{
    if (editor == nullptr || ! editor->isResizable())
        return false;
    auto* constrainer = editor->getConstrainer();
    if (constrainer == nullptr)
        return true;

    auto scaled = [scale] (int value) -> int64_t
    {
        // Scales within 0.001 of 1 leave the limits unscaled.
        return std::abs (scale - 1.0f) > 0.001f ? (int64_t) juce::roundToInt ((float) value * scale) : value;
    };
    const auto minWidth = scaled (constrainer->getMinimumWidth()), maxWidth = scaled (constrainer->getMaximumWidth());
    const auto minHeight = scaled (constrainer->getMinimumHeight()), maxHeight = scaled (constrainer->getMaximumHeight());

    // jmax keeps the range valid when a maximum is below its minimum.
    auto w = juce::jlimit (minWidth, juce::jmax (minWidth, maxWidth), (int64_t) width);
    auto h = juce::jlimit (minHeight, juce::jmax (minHeight, maxHeight), (int64_t) height);

    // The largest size of the editor's ratio that fits the host's area; the editor's minimum
    // wins only when the host offers less than that.
    if (const auto ratio = constrainer->getFixedAspectRatio(); ratio > 0.0)
    {
        // With ratio 2, a 1000x800 offer and minimums of 200, height becomes min(800, 500) = 500
        // and width becomes 1000. The small addend keeps floor from losing a pixel to rounding
        // error.
        h = juce::jmax (minHeight, juce::jmin (h, (int64_t) std::floor ((double) w / ratio)));
        w = (int64_t) std::floor ((double) h * ratio + 1.0e-6);
    }

    width = (uint32_t) w;
    height = (uint32_t) h;
    return true;
}

void EditorWrapperComponent::paint (juce::Graphics& g)
{
    // Only visible where the editor does not reach.
    g.fillAll (juce::Colour (0xffff0000));
}

void EditorWrapperComponent::resized()
{
    // Skipped while this component follows the editor, whose size is already right.
    if (editor == nullptr || resizingFromEditor)
        return;
    {
        const juce::ScopedValueSetter<bool> sizing (resizingEditor, true);
        editor->setBounds (editor->getLocalArea (this, getLocalBounds()));
    }
    lastEditorBounds = getLocalBounds();
}

void EditorWrapperComponent::childBoundsChanged (juce::Component*)
{
    if (resizingEditor)
        return;
    const auto area = editorAreaHere();
    // An unchanged area is ignored, so repeated notifications do not resize the host again.
    if (area == lastEditorBounds)
        return;
    if (editor != nullptr)
        followEditor (area);
    repaint();
    lastEditorBounds = area;
}
