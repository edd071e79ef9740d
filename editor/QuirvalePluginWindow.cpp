// The processor header goes first: it orders the JUCE modules so that X11's macros come last.
#include "QuirvaleProcessor.h"

#include "QuirvalePluginWindow.h"
#include "QuirvaleEditor.h"

QuirvalePluginWindow::QuirvalePluginWindow (QuirvaleProcessor& processor, QuirvaleEditor& editor)
    : quirvaleProcessor (&processor), quirvaleEditor (&editor)
{
    setSize (baseWidth, baseHeight);
    setOpaque (true);

    startTimer (refreshTimerId, processor.editorRefreshInterval);

    setLookAndFeel (processor.lookAndFeel.get());
}

QuirvalePluginWindow::~QuirvalePluginWindow()
{
    stopTimer (refreshTimerId);
    setLookAndFeel (nullptr);
}

void QuirvalePluginWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2c2c2d));
}

void QuirvalePluginWindow::timerCallback (int timerId)
{
    if (timerId == refreshTimerId)
    {
        // The controls pull their parameter values here; the shell has none yet.
    }
}

void QuirvalePluginWindow::updateGraphics()
{
    const juce::MessageManagerLock lock;

    ++graphicsUpdates;
    repaint();
}

std::function<void()> QuirvalePluginWindow::makeUpdateGraphicsCallback()
{
    return [window = juce::Component::SafePointer<QuirvalePluginWindow> (this)]
    {
        // The window is destroyed on the message thread, so checking it under the lock is safe.
        const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());

        if (lock.lockWasGained() && window != nullptr)
            window->updateGraphics();
    };
}
