// QuirvaleEditor: the resizable editor that QuirvaleProcessor::createEditor returns. It owns the
// one QuirvalePluginWindow, always laid out at 1000 x 500, and shows it scaled by width / 1000
// (0.5 to 2.0) at a fixed 2:1 aspect ratio. The scale goes to the processor at once and to the
// product settings file by a one-shot timer: 1500 ms after a resize, 100 ms after a double click
// on the resize corner (which restores the base size), or at once when the editor closes with a
// save pending.
//
// Threads: message thread only.
// Ownership: created by the processor and owned by JUCE's editor handling (the host bridge); it
// holds a non-owning pointer to the processor, which outlives it, and uses the processor's
// look-and-feel.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

#include "QuirvalePluginWindow.h"

class QuirvaleProcessor;

class QuirvaleEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    static constexpr double minimumScale = 0.5;
    static constexpr double maximumScale = 2.0;
    static constexpr int resizeSaveDelayMs = 1500;
    static constexpr int resetSaveDelayMs = 100;

    explicit QuirvaleEditor (QuirvaleProcessor& processor);   // [message]
    ~QuirvaleEditor() override;                               // [message]

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    QuirvalePluginWindow* getPluginWindow() const noexcept { return pluginWindow.get(); }

private:
    void resetToBaseSize();
    void saveSettings();

    QuirvaleProcessor* quirvaleProcessor;
    std::unique_ptr<QuirvalePluginWindow> pluginWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuirvaleEditor)
};
