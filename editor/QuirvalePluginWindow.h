// QuirvalePluginWindow: the plug-in's user interface, one component of the fixed base size
// 1000 x 500 that QuirvaleEditor owns and scales. Its timer 0 refreshes the interface from the
// processor's parameters every editorRefreshInterval milliseconds.
//
// Threads: everything runs on the message thread except updateGraphics, which SharedData's
// picture thread calls after a re-render and which takes the message-manager lock itself.
// Ownership: owned by its editor; holds non-owning pointers to the processor and the editor,
// both of which outlive it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class QuirvaleProcessor;
class QuirvaleEditor;

class QuirvalePluginWindow : public juce::Component, public juce::MultiTimer
{
public:
    static constexpr int baseWidth = 1000;
    static constexpr int baseHeight = 500;
    static constexpr int refreshTimerId = 0;

    QuirvalePluginWindow (QuirvaleProcessor& processor, QuirvaleEditor& editor);   // [message]
    ~QuirvalePluginWindow() override;                                               // [message]

    void paint (juce::Graphics&) override;
    void timerCallback (int timerId) override;   // [message]

    /** Rebuilds the interface from SharedData's re-rendered pictures. Holds the message-manager
        lock for its whole body; called on SharedData's picture thread, or on the message thread. [any] */
    void updateGraphics();

    /** A completion callback for SharedData's picture thread that runs updateGraphics only while
        this window still exists, and gives up when the calling thread is asked to exit rather than
        waiting for the message thread. [message] */
    std::function<void()> makeUpdateGraphicsCallback();

    int getGraphicsUpdateCount() const noexcept { return graphicsUpdates; }   // [message]

private:
    // Kept for the controls the window will hold; nothing reads them yet.
    [[maybe_unused]] QuirvaleProcessor* quirvaleProcessor;
    [[maybe_unused]] QuirvaleEditor* quirvaleEditor;
    int graphicsUpdates = 0;   // completed picture rebuilds

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuirvalePluginWindow)
};
