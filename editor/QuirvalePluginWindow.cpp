// Construction, teardown and the OpenGL attachment of the window.

// The processor header goes first: it orders the JUCE modules so that X11's macros come last.
#include "QuirvaleProcessor.h"

#include "QuirvalePluginWindow.h"
#include "QuirvaleEditor.h"

namespace
{
const juce::Colour windowColour (0xff2c2c2d);
} // namespace

QuirvalePluginWindow::QuirvalePluginWindow (QuirvaleProcessor& processor, QuirvaleEditor& editor)
    : windowRandom (juce::Time::currentTimeMillis()),
      windowSettings (juce::String ("Quirvale").removeCharacters (" "), juce::String ("Orvalis").removeCharacters (" ")),
      quirvaleProcessor (&processor),
      quirvaleEditor (&editor)
{
    // The decorations' own defaults are the window's starting values; initTopBar and initUI
    // set what differs per instance.
    openGLContext.setRenderer (this);
    openGLContext.setMultisamplingEnabled (true);
    updateOpenGLAttachment();   // no peer yet: attaches only once the window is showing

    setSize (baseWidth, baseHeight);
    setOpaque (true);

    loadIcons();
    initTopBar();
    initUI();
    initMorePopupMenu();

    optionsMenu.setLookAndFeel (processor.lookAndFeel.get());
    linksMenu.setLookAndFeel (processor.lookAndFeel.get());

    startTimer (refreshTimerId, processor.editorRefreshInterval);

    addHiddenPanels();
    setLookAndFeel (processor.lookAndFeel.get());
}

QuirvalePluginWindow::~QuirvalePluginWindow()
{
    stopTimer (refreshTimerId);
    openGLContext.detach();

    setLookAndFeel (nullptr);
    optionsMenu.setLookAndFeel (nullptr);
    linksMenu.setLookAndFeel (nullptr);

    for (auto* box : { &environmentPictureBox, &environmentTextBox, &gestureBox })
        box->setLookAndFeel (nullptr);

    closeOwnMenus();
}

void QuirvalePluginWindow::closeOwnMenus()
{
    // The look-and-feel opens a control's menu inside the control's parent, so this window's open
    // menus are modal components inside it; the menus of other editors in the process stay open.
    // The look-and-feel is taken off first, as it may go with the processor before the closed
    // menus are deleted (asynchronously).
    auto& modal = *juce::ModalComponentManager::getInstance();

    for (int i = modal.getNumModalComponents(); --i >= 0;)
    {
        if (auto* component = modal.getModalComponent (i); component != nullptr && isParentOf (component))
        {
            component->setLookAndFeel (nullptr);
            component->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        }
    }
}

void QuirvalePluginWindow::updateOpenGLAttachment()
{
    if (! quirvaleProcessor->accelerateGUI)
    {
        openGLContext.detach();
        return;
    }

    if (auto* peer = getPeer(); peer != nullptr && isShowing())
    {
        if (! openGLContext.isAttached())
            openGLContext.attachTo (*this);

        peer->setCurrentRenderingEngine (0);
    }
}

void QuirvalePluginWindow::visibilityChanged()
{
    updateOpenGLAttachment();
}

void QuirvalePluginWindow::parentHierarchyChanged()
{
    updateOpenGLAttachment();
}

void QuirvalePluginWindow::paint (juce::Graphics& g)
{
    g.fillAll (windowColour);
}

void QuirvalePluginWindow::mouseDown (const juce::MouseEvent&)
{
    // A press on the background keeps an open value editor alive a little longer.
    for (auto* knob : knobList)
        knob->restartBubbleTimer();
}
