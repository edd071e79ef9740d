// torvix::LoadingOverlay: covers the whole window with a light veil, a "Loading" caption with
// animated dots and a dashed frame while the pictures are re-rendered. The picture refresh shows
// it and starts its 350 ms timer, and stops and hides it when done; each tick adds a dot
// (".", "..", "...", then none). Threads: message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvix
{

class LoadingOverlay : public juce::Component, public juce::Timer
{
public:
    static constexpr int dotIntervalMs = 350;

    LoadingOverlay();

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    /** Four dashed lines (dash and gap 12) inset by 7 pixels, as the overlays draw their frame. */
    static void paintDashedFrame (juce::Graphics&, float width, float height, float thickness);

    juce::String dots;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadingOverlay)
};

} // namespace torvix
