// LoadingProgress: a thin rounded progress bar with two levels (a main progress and a lighter
// second progress over it); draws nothing once the main progress reaches 1. Takes no clicks.
// Threads: message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class LoadingProgress : public juce::Component
{
public:
    LoadingProgress();

    void paint (juce::Graphics&) override;

    double progress = 0.0;         // 0..1
    double secondProgress = 0.0;   // 0..1

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadingProgress)
};
