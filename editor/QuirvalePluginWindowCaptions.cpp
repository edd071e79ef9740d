// The captions of the window's sections and controls, and the plates behind the section captions.
// Every layout pass deletes and recreates them, so a second pass leaves one of each.

// The processor header goes first: it orders the JUCE modules so that X11's macros come last.
#include "QuirvaleProcessor.h"

#include "QuirvalePluginWindow.h"

namespace
{
// Height in pixels of every knob caption that addKnobCaption places.
constexpr int captionHeight = 16;
const juce::Colour captionColour (0xffacb4b8);

// A section's caption text and the width of the plate drawn behind it; createCaptions centres the
// plate on the caption's bounds.
struct SectionCaption
{
    const char* text;
    int plateWidth;
};

// In the order of captionBackgrounds.
constexpr SectionCaption sections[] = { { "ROOM", 100 }, { "LFO", 110 }, { "ENVIRONMENT", 150 },
                                        { "GESTURES", 130 }, { "MASTER", 110 } };
} // namespace

// The array owns the new label, so clearing the array deletes it and removes it from the window.
// The text goes through juce::translate, and the reference returned lets a caller adjust the label
// further.
TorvixLabel& QuirvalePluginWindow::addCaption (juce::OwnedArray<TorvixLabel>& array, const juce::String& text,
                                               juce::Rectangle<int> bounds)
{
    auto* caption = array.add (new TorvixLabel ({}, juce::translate (text)));
    addAndMakeVisible (caption);
    caption->setBounds (bounds);
    return *caption;
}

// The caption is the control's width plus k pixels on each side, starts dy pixels below the
// control's bottom and is captionHeight high. For example, a control at x 57 with width 60 and k
// 15 gets a caption at x 42 with width 90 and height 16. Calls that pass no dy use the default
// given in the declaration.
void QuirvalePluginWindow::addKnobCaption (juce::OwnedArray<TorvixLabel>& array, const juce::String& text,
                                           juce::Rectangle<int> c, int k, int dy)
{
    addCaption (array, text, { c.getX() - k, c.getBottom() + dy, c.getWidth() + 2 * k, captionHeight });
}

void QuirvalePluginWindow::setUpHeaderButton (torvix::TorvixCircularButton& button,
                                               juce::AudioProcessorParameter* parameter, juce::Point<int> position,
                                               int iconStyle)
{
    // Only a button bound to a parameter joins buttonList, which the left-handed and lock code
    // walk. The information and play buttons stay out of it.
    if (parameter != nullptr)
        buttonList.add (&button);

    addAndMakeVisible (button);
    button.setup (parameter, position.x, position.y, iconStyle, 20);

    // bindKnobs has already run when createCaptions reaches the header buttons, so a
    // parameter-backed header button is attached here.
    if (parameter != nullptr)
        button.attachParameter (this, this);
}

// The section number follows the order of sections[]. ROOM (0) gets no buttons. at(dx) places a
// button dx pixels right of the caption's left edge and 2 pixels below its top.
void QuirvalePluginWindow::addSectionButtons (int section, juce::Rectangle<int> caption)
{
    auto& params = quirvaleProcessor->params;
    const auto at = [caption] (int dx) { return caption.getPosition().translated (dx, 2); };

    switch (section)
    {
        case 1:   // LFO
            setUpHeaderButton (lfoEnableButton, params.lfoEnable, at (48), 0);
            setUpHeaderButton (lfoSyncButton, params.lfoSync, at (132), 1);
            break;

        case 2:   // ENVIRONMENT: the information button sits on the caption's plate
        {
            // The plate's bounds are read here, so createCaptions must set captionBackgrounds[2]
            // before it calls this for section 2, which it does.
            const auto plate = captionBackgrounds[2].getBounds();
            setUpHeaderButton (infoButton, nullptr, { plate.getX() + 127, caption.getY() + 2 }, 3);
            // With toggling off, the button acts as a plain push button that only fires onClick.
            infoButton.setClickingTogglesState (false);
            infoButton.onClick = [this] { showSpaceInformation(); };
            break;
        }

        case 3:   // GESTURES
            setUpHeaderButton (gestureEnableButton, params.gestureEnable, at (38), 0);
            setUpHeaderButton (gesturePlayButton, nullptr, at (142), 4);
            // The toggle state records whether an audition is running, and the click handler reads
            // it.
            gesturePlayButton.setClickingTogglesState (true);
            // Auditions the selected gesture file; the loader ends the audition by itself.
            gesturePlayButton.onClick = [this]
            {
                auto& loader = quirvaleProcessor->gestureLoader;
                const bool on = gesturePlayButton.getToggleState();
                // Starting an audition rewinds it to the file's start. Stopping only clears the
                // flag and leaves the position where it was.
                if (on)
                    loader.previewPosition = 0;
                loader.previewing = on;
            };
            break;

        case 4:   // MASTER
            setUpHeaderButton (softClipButton, params.softClip, at (132), 2);
            softClipButton.setTooltip (juce::translate ("SOFT CLIP"));
            break;

        default:
            break;
    }
}

// Clearing the three arrays deletes the labels from the previous pass before new ones are made.
// The bounds below read xyFrame, environmentFrame, gestureFrame and horizontalSeparators[1], so
// the sections must be laid out first.
void QuirvalePluginWindow::createCaptions()
{
    sectionCaptions.clear();
    knobCaptions.clear();
    lfoAmountCaptions.clear();

    // There is one entry per section in the order of sections[]: ROOM, the LFO at y 305 in the
    // same column, ENVIRONMENT, GESTURES, and MASTER just below the second horizontal separator.
    // Each entry is 22 pixels high.
    const juce::Rectangle<int> sectionBounds[] = {
        { xyFrame.getX(), 50, xyFrame.getWidth(), 22 },
        { xyFrame.getX(), 305, xyFrame.getWidth(), 22 },
        { environmentFrame.getX(), 50, environmentFrame.getWidth(), 22 },
        { gestureFrame.getX(), 50, gestureFrame.getWidth(), 22 },
        { gestureFrame.getX(), horizontalSeparators[1].getY() + 8, gestureFrame.getWidth(), 22 },
    };

    for (size_t i = 0; i < std::size (sections); ++i)
    {
        const auto bounds = sectionBounds[i];
        auto& plate = captionBackgrounds[i];
        addAndMakeVisible (plate);
        // The plate is centred on the caption and is one pixel taller than it. For ENVIRONMENT, x
        // 294 + 411 / 2 − 150 / 2 = 294 + 205 − 75 = 424, with width 150 and height 23.
        plate.setBounds (bounds.getX() + bounds.getWidth() / 2 - sections[i].plateWidth / 2, bounds.getY(),
                         sections[i].plateWidth, bounds.getHeight() + 1);

        addCaption (sectionCaptions, sections[i].text, bounds);
        addSectionButtons ((int) i, bounds);
    }

    // Below their controls; the Mid/Side caption sits 3 pixels lower.
    addKnobCaption (knobCaptions, "MORPH", morphKnob.getBounds(), 15);
    addKnobCaption (knobCaptions, "WIDTH", widthKnob.getBounds(), 30);
    addKnobCaption (knobCaptions, "MID/SIDE", midSideSwitch.getBounds(), 15, 3);
    addKnobCaption (knobCaptions, "RATE 1", lfoXRateKnob.getBounds(), 25);
    addKnobCaption (knobCaptions, "RATE 2", lfoYRateKnob.getBounds(), 25);
    // The four LFO amount captions have their own array because styleCaptions gives them a smaller
    // font and lets them take clicks.
    addKnobCaption (lfoAmountCaptions, "X", lfoXKnob.getBounds(), 25);
    addKnobCaption (lfoAmountCaptions, "MORPH", lfoMorphKnob.getBounds(), 25);
    addKnobCaption (lfoAmountCaptions, "Y", lfoYKnob.getBounds(), 25);
    addKnobCaption (lfoAmountCaptions, "WIDTH", lfoWidthKnob.getBounds(), 25);
    addKnobCaption (knobCaptions, "TILT EQ", tiltKnob.getBounds(), 25);
    addKnobCaption (knobCaptions, "PRE DELAY", preDelayKnob.getBounds(), 25);
    addKnobCaption (knobCaptions, "ER", erKnob.getBounds(), 25);
    addKnobCaption (knobCaptions, "DECAY", decayKnob.getBounds(), 25);
    addKnobCaption (knobCaptions, "MIX", gestureMixKnob.getBounds(), 25);
    addKnobCaption (knobCaptions, "COMPRESSOR", gestureCompressorKnob.getBounds(), 25);
    addKnobCaption (knobCaptions, "DRY", dryKnob.getBounds(), 15);
    addKnobCaption (knobCaptions, "WET", wetKnob.getBounds(), 15);
}

void QuirvalePluginWindow::styleCaptions()
{
    // Only when takesClicks is false do the captions let mouse clicks pass through them. Of the
    // three arrays, only lfoAmountCaptions keeps its clicks.
    const auto style = [] (juce::OwnedArray<TorvixLabel>& array, const juce::Font& font, bool takesClicks)
    {
        for (auto* caption : array)
        {
            caption->setVisible (true);
            caption->setJustificationType (juce::Justification::centred);
            caption->setFont (font);
            caption->setColour (juce::Label::textColourId, captionColour);

            if (! takesClicks)
                caption->setInterceptsMouseClicks (false, false);
        }
    };

    style (sectionCaptions, juce::Font (14.0f, juce::Font::bold), false);
    style (lfoAmountCaptions, juce::Font (11.5f, juce::Font::bold).withHorizontalScale (1.1f), true);
    style (knobCaptions, juce::Font (13.5f, juce::Font::bold).withHorizontalScale (0.95f), false);
}
