// The component the host's window holds: it owns the processor's editor and keeps the sizes of
// the host window, itself and the editor in step in both directions (the host asks for a size,
// the editor resizes itself, the host changes the scale).
//
// Threads: [message] only (the host's main thread). Ownership: owns the editor and its host
// context; the processor outlives it. Resize requests go to the host through `requestResize`.
#pragma once

#include "ClapExtensions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class EditorWrapperComponent final : public juce::Component
{
public:
    using ResizeCallback = std::function<void (int width, int height)>;

    EditorWrapperComponent (juce::AudioProcessor& processor, ResizeCallback requestResize);
    ~EditorWrapperComponent() override;

    // Takes the editor (replacing an earlier one) with its host context and fits itself to it.
    void setEditor (juce::AudioProcessorEditor* newEditor,
                    std::unique_ptr<juce::AudioProcessorEditorHostContext> context,
                    float scale);
    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }

    // Applies a host scale to the editor and asks the host for the resulting size.
    void applyScale (float scale);
    // How the host may resize the window: both ways when the editor is resizable, keeping the
    // constrainer's fixed aspect ratio as a ratio of whole numbers. False without an editor.
    bool getResizeHints (clap_gui_resize_hints_t& hints) const;
    // Fits the host's size into the editor's limits and aspect ratio without exceeding it;
    // false when the editor cannot be resized.
    bool adjustSize (uint32_t& width, uint32_t& height, float scale) const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;

private:
    juce::Rectangle<int> editorAreaHere() const;
    void followEditor (juce::Rectangle<int> area);

    juce::AudioProcessor& processor;
    ResizeCallback requestResize;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<juce::AudioProcessorEditorHostContext> hostContext;
    juce::Rectangle<int> lastEditorBounds;   // the editor's area in this component, as last seen
    bool resizingEditor = false;             // set while this component sizes the editor
    bool resizingFromEditor = false;         // set while this component follows the editor
};
