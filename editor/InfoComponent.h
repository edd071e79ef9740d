// InfoComponent: the information panel about the recorded space of the selected environment:
// name, description, three photographs over a faded picture of the place, and a small map that
// opens an online map of the place. The window adds it hidden over most of the window; showRecord
// fills it and fades it in, and a click anywhere but the text and the place name fades it out.
//
// Threads: message thread only. Owned by the window; the shown record belongs to SharedData,
// which outlives every window.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

struct EnvironmentRecord;

class InfoComponent : public juce::Component
{
public:
    static constexpr int fadeMs = 35;

    /** A picture that lights up under the mouse and opens its link when pressed. */
    class HoverImageComponent : public juce::ImageComponent
    {
    public:
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;

        juce::URL link;
    };

    InfoComponent();

    /** Fills the panel from the record, places the photos for its layout and fades in. [message] */
    void showRecord (const EnvironmentRecord& record);

    const EnvironmentRecord* getRecord() const noexcept { return record; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    // Children, exposed for the window's tests and tooltips.
    juce::ImageComponent background;
    juce::ImageComponent photos[3];
    HoverImageComponent map;
    juce::Label title;
    juce::TextEditor text;
    juce::Label place;

private:
    void layOutPhotos (int layout);

    const EnvironmentRecord* record = nullptr;
    juce::ComponentAnimator animator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoComponent)
};
