// torvix::TorvixTopNotificationAmount: the red badge on the notifications button with the number
// of unread notifications; draws nothing at zero. The top bar writes `count`.
// Takes no clicks. Threads: message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvix
{

class TorvixTopNotificationAmount : public juce::Component
{
public:
    TorvixTopNotificationAmount();

    void paint (juce::Graphics&) override;

    int cornerSize = 1;
    int count = 0;
    juce::Colour badgeColour { 0xffe74f47 };
    juce::Colour textColour { juce::Colours::white.darker (0.05f) };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvixTopNotificationAmount)
};

} // namespace torvix
