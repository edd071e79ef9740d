// The processor header goes first: it orders the JUCE modules so that X11's macros come last.
#include "QuirvaleProcessor.h"

#include "QuirvaleEditor.h"

namespace
{
double clampScale (double scale)
{
    return scale < QuirvaleEditor::minimumScale ? QuirvaleEditor::minimumScale
                                                : juce::jmin (QuirvaleEditor::maximumScale, scale);
}
} // namespace

QuirvaleEditor::QuirvaleEditor (QuirvaleProcessor& processor)
    : juce::AudioProcessorEditor (processor), quirvaleProcessor (&processor)
{
    setLookAndFeel (processor.lookAndFeel.get());

    setResizable (true, true);
    setResizeLimits (500, 250, 2000, 1000);
    getConstrainer()->setFixedAspectRatio (2.0);

    const double scale = processor.windowScale;
    setSize ((int) (scale * QuirvalePluginWindow::baseWidth), (int) (scale * QuirvalePluginWindow::baseHeight));
    setOpaque (true);

    pluginWindow = std::make_unique<QuirvalePluginWindow> (processor, *this);
    addAndMakeVisible (*pluginWindow);

    resized();

    // Listen to every press in the window and on the resize corner, to catch the corner's double click.
    if (resizableCorner != nullptr)
        resizableCorner->addMouseListener (this, true);

    pluginWindow->addMouseListener (this, true);
}

QuirvaleEditor::~QuirvaleEditor()
{
    // A host may close the editor within the save delay after a resize: save now rather than
    // lose the new size.
    if (isTimerRunning())
    {
        stopTimer();
        saveSettings();
    }

    if (resizableCorner != nullptr)
        resizableCorner->removeMouseListener (this);

    pluginWindow.reset();
    setLookAndFeel (nullptr);
}

void QuirvaleEditor::resized()
{
    if (pluginWindow == nullptr)
        return;

    const double scale = clampScale (getWidth() / (double) QuirvalePluginWindow::baseWidth);
    quirvaleProcessor->windowScale = scale;

    pluginWindow->setTransform (juce::AffineTransform::scale ((float) scale));
    pluginWindow->setTopLeftPosition (0, 0);

    // A resize while a save is pending does not postpone it; the save takes the scale of its moment.
    if (! isTimerRunning())
        startTimer (resizeSaveDelayMs);
}

void QuirvaleEditor::mouseDown (const juce::MouseEvent& event)
{
    if (resizableCorner == nullptr || event.eventComponent != resizableCorner.get() || event.getNumberOfClicks() < 2)
        return;

    resetToBaseSize();
    startTimer (resetSaveDelayMs);
}

void QuirvaleEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2c2c2d));
}

void QuirvaleEditor::timerCallback()
{
    // A host that answered the reset with another size is overridden once more.
    if (getTimerInterval() == resetSaveDelayMs)
        resetToBaseSize();

    saveSettings();
    stopTimer();
}

void QuirvaleEditor::resetToBaseSize()
{
    quirvaleProcessor->windowScale = 1.0;
    setSize (QuirvalePluginWindow::baseWidth, QuirvalePluginWindow::baseHeight);
    repaint();
    pluginWindow->repaint();
}

void QuirvaleEditor::saveSettings()
{
    auto& settings = quirvaleProcessor->globalSettings;
    settings.loadSettings (true);
    settings.setDouble ("WindowSize", clampScale (quirvaleProcessor->windowScale), false);
    settings.setDouble ("Brightness", quirvaleProcessor->brightness, false);
    settings.setDouble ("Contrast", quirvaleProcessor->contrast, false);
    settings.setBool ("LoadIRinAudioThread", quirvaleProcessor->loadIrInAudioThread, false);
    settings.setBool ("InvertedRoom", quirvaleProcessor->invertedRoom, false);
    settings.saveSettings();
}
