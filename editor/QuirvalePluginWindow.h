// QuirvalePluginWindow: the plug-in's whole user interface, one component of the fixed base size
// 1000 x 500 that QuirvaleEditor owns and scales. It holds every control, panel, overlay and
// decoration as a member, listens to all controls itself and writes their parameters; its timer 0
// refreshes the controls from the parameters every editorRefreshInterval milliseconds.
//
// The implementation is split by responsibility:
//   QuirvalePluginWindow.cpp            construction, teardown, OpenGL, paint and mouseDown
//   QuirvalePluginWindowTopBar.cpp      loadIcons, initTopBar, the links menu
//   QuirvalePluginWindowLayout.cpp      initUI: the ROOM, ENVIRONMENT, GESTURES and MASTER sections
//   QuirvalePluginWindowCaptions.cpp    section and knob captions with their plates
//   QuirvalePluginWindowOverlays.cpp    the hidden panels and overlays over the window
//   QuirvalePluginWindowSync.cpp        control listeners and the refresh timer
//   QuirvalePluginWindowOptions.cpp     the options menu, the picture refresh, the settings file
//   QuirvalePluginWindowPresets.cpp     the top bar's preset actions and notifications
//   QuirvalePluginWindowRandomizer.cpp  the randomizer
//   QuirvalePluginWindowLocks.cpp       lock messages, the processor's lock list, the panels' order
//   QuirvalePluginWindowDrop.cpp        gesture files dragged onto the window
// initTopBar and initUI can run again at any time and rebuild what they made without duplicates.
//
// Threads: everything runs on the message thread. A picture refresh renders on SharedData's
// thread, which hands the result back to the message thread; its completion reaches this window
// only while the window exists.
// Ownership: owned by its editor; holds non-owning pointers to the processor and the editor,
// both of which outlive it. Every control is a member; the three control lists do not own.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include "AboutWindow.h"
#include "ComboboxSubmenu.h"
#include "DisabledOverlay.h"
#include "DragAndDropOverlay.h"
#include "GlobalSettings.h"
#include "HorizontalSeparator.h"
#include "InfoComponent.h"
#include "LabelBackground.h"
#include "Link.h"
#include "Link2.h"
#include "LoadingOverlay.h"
#include "NotificationWindow.h"
#include "RoundedBox.h"
#include "RoundedBoxWithSeparator.h"
#include "ScrewComponent.h"
#include "TexturedPanel.h"
#include "TorvixBox.h"
#include "TorvixButton.h"
#include "TorvixCircularButton.h"
#include "TorvixKnob.h"
#include "TorvixLabel.h"
#include "TorvixSwitch.h"
#include "TorvixTopBox.h"
#include "TorvixTopNotificationAmount.h"
#include "VerticalSeparator.h"
#include "XYPadComponent.h"
#include "PresetDeletion.h"

#include <array>
#include <functional>
#include <memory>

class QuirvaleProcessor;
class QuirvaleEditor;

class QuirvalePluginWindow : public juce::Component,
                             public juce::MultiTimer,
                             public juce::Slider::Listener,
                             public juce::Button::Listener,
                             public juce::ComboBox::Listener,
                             public juce::ChangeListener,
                             public juce::ActionListener,
                             public juce::FileDragAndDropTarget,
                             public juce::OpenGLRenderer
{
public:
    static constexpr int baseWidth = 1000;
    static constexpr int baseHeight = 500;
    static constexpr int refreshTimerId = 0;
    static constexpr int screwCount = 20;

    QuirvalePluginWindow (QuirvaleProcessor& processor, QuirvaleEditor& editor);   // [message]
    ~QuirvalePluginWindow() override;                                               // [message]

    //==============================================================================================
    // Set-up; each can run again and rebuilds what it made. [message, or under the MM lock]
    void loadIcons();
    void initTopBar();
    void initUI();
    void initMorePopupMenu();
    void fillGestureBox();

    /** Attaches GPU drawing when "OV-AccelerateGUI" is on and the window is showing in a peer;
        detaches it when the setting is off. [message] */
    void updateOpenGLAttachment();

    /** The picture refresh: shows the loading overlay and asks SharedData to re-render the
        pictures with the processor's brightness and contrast; picturesRendered rebuilds the
        interface once they are published. Returns at once. [message] */
    void updateGraphics();

    int getGraphicsUpdateCount() const noexcept { return graphicsUpdates; }   // [message]

    /** The random source of the screw angles (seeded from the clock; tests seed it). */
    juce::Random& getWindowRandom() noexcept { return windowRandom; }

    //==============================================================================================
    // juce::Component
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    // juce::MultiTimer
    void timerCallback (int timerId) override;   // [message]

    // Control listeners
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void actionListenerCallback (const juce::String& message) override;

    // juce::FileDragAndDropTarget
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;

    // juce::OpenGLRenderer: JUCE draws the component tree through the context; nothing of our own.
    void newOpenGLContextCreated() override {}
    void renderOpenGL() override {}
    void openGLContextClosing() override {}

    //==============================================================================================
    // Members, in construction order. Public for the window's own split files and for tests.
    juce::OpenGLContext openGLContext;
    torvix::LoadingOverlay loadingOverlay;
    AboutWindow aboutWindow;
    torvix::NotificationWindow notificationWindow { 300 };
    juce::ImageComponent backgroundImage;
    juce::PopupMenu linksMenu, optionsMenu;
    std::array<juce::Image, 18> iconImages;   // 16 used: on/off of the eight command buttons
    juce::Label pluginNameLabel;
    std::unique_ptr<juce::Drawable> logoDrawable;
    torvix::TorvixTopBox presetTopBox, rightTopBox;
    torvix::TorvixTopNotificationAmount notificationBadge;
    torvix::ComboboxSubmenu presetBox;

    enum TopBarButton { nameButton, previousButton, nextButton, saveButton, deleteButton, randomButton,
                        notificationsButton, optionsButton, bypassButton, topBarButtonCount };
    std::array<torvix::TorvixButton, topBarButtonCount> topBarButtons;

    juce::Array<torvix::TorvixKnob*> knobList;
    torvix::TorvixKnob dryKnob, wetKnob, morphKnob, widthKnob, tiltKnob, preDelayKnob, erKnob, decayKnob,
        lfoXRateKnob, lfoYRateKnob, lfoXKnob, lfoYKnob, lfoMorphKnob, lfoWidthKnob, gestureMixKnob,
        gestureCompressorKnob;

    juce::Array<torvix::TorvixButton*> buttonList;
    torvix::TorvixCircularButton softClipButton;
    torvix::TorvixSwitch midSideSwitch;
    torvix::TorvixCircularButton lfoEnableButton, lfoSyncButton, gestureEnableButton, gesturePlayButton;

    int lfoSyncShown = -1;          // LFO Sync state the rate knobs' steps were set for
    int gesturePictureIndex = -1;   // Gesture Type index whose picture is shown

    torvix::TorvixCircularButton infoButton;
    InfoComponent infoPanel;

    juce::Array<torvix::TorvixBox*> boxList;
    RoundedBoxWithSeparator environmentFrame;
    torvix::TorvixBox environmentPictureBox, environmentTextBox;
    RoundedBoxWithSeparator gestureFrame;
    juce::ImageComponent gesturePicture;
    torvix::TorvixBox gestureBox;
    DisabledOverlay gestureDisabledOverlay;
    XYPadComponent xyPad;
    torvix::RoundedBox xyFrame;
    std::array<VerticalSeparator, 2> verticalSeparators;
    std::array<HorizontalSeparator, 2> horizontalSeparators;
    std::array<LabelBackground, 5> captionBackgrounds;
    std::array<ScrewComponent, screwCount> screws;
    std::array<Link, 2> lfoRateLinks;
    Link2 midSideLink;
    DragAndDropOverlay dragOverlay;
    TexturedPanel texturedPanel;
    juce::OwnedArray<TorvixLabel> lfoAmountCaptions, knobCaptions, sectionCaptions;
    juce::Random windowRandom;
    torvix::GlobalSettings windowSettings;
    std::unique_ptr<juce::FileChooser> presetFileChooser;
    QuirvaleProcessor* quirvaleProcessor;
    QuirvaleEditor* quirvaleEditor;
    juce::TooltipWindow tooltipWindow { nullptr, 700 };

    //==============================================================================================
    // Top-bar actions, options, locks, randomizer and file drop, each in its own file:
    //   QuirvalePluginWindowPresets.cpp     save, delete, notifications, the randomizer button
    //   QuirvalePluginWindowRandomizer.cpp  randomizeParameters
    //   QuirvalePluginWindowOptions.cpp     initMorePopupMenu and the picture refresh
    //   QuirvalePluginWindowLocks.cpp       lock messages and the processor's lock list
    //   QuirvalePluginWindowDrop.cpp        gesture files dropped on the window
    void connectTopBarActions();
    void savePreset();
    juce::File proposedPresetFile();               // where the save chooser starts
    void finishPresetSave (juce::File chosen);     // the chooser's answer; empty = cancelled
    void deletePreset();
    void showNotifications();
    void randomizeParameters();
    void updateLockedParameters();

    /** Brings the controls' lock marks in line with the processor's list; run after each layout
        pass and whenever the list changed outside the window (a state load). */
    void restoreLocks();

    /** The processor's settings file: window size, brightness, contrast, the two flags. */
    void saveProductSettings();

    /** The rebuild after re-rendered pictures are published: initTopBar and initUI, and the
        overlay hidden once every refresh this window asked for is served. [message] */
    void picturesRendered();

    /** Copies a dropped file into the samples folder's "User" sub-folder and selects it. */
    void dropGestureFile (const juce::File& file);

    // Tell the user about a failure and ask before deleting (asynchronous message boxes);
    // tests replace them.
    std::function<void (const juce::String& title, const juce::String& message)> reportProblem;
    std::function<void (const juce::String& title, const juce::String& message, std::function<void()> action)> askToConfirm;
    // Moves a deleted preset away; tests replace it.
    PresetDeletion::TrashMover trashMover = PresetDeletion::desktopTrash();

    juce::StringArray appliedLockNames;   // the processor's lock list the controls last followed
    int pendingPictureRenders = 0;        // picture refreshes asked for and not yet served

private:
    // Sections of initUI (QuirvalePluginWindowLayout.cpp).
    void layOutFrame();
    void layOutRoom();
    void layOutEnvironment();
    void layOutGestures();
    void layOutMaster();
    void bindKnobs();
    void setUpKnob (torvix::TorvixKnob& knob, juce::AudioProcessorParameter* parameter, const juce::Image& strip,
                    int x, int y);
    void updateRateKnobSteps();
    void setUpEnvironmentBox (torvix::TorvixBox& box, bool withPictures, juce::Rectangle<int> bounds);
    void showGesturePicture();

    // The top bar's parts (QuirvalePluginWindowTopBar.cpp).
    void setUpCommandButton (TopBarButton which, int iconIndex, juce::Point<int> position, const juce::String& title);
    void buildLinksMenu();

    // Captions and the buttons on them (QuirvalePluginWindowCaptions.cpp).
    void setUpHeaderButton (torvix::TorvixCircularButton& button, juce::AudioProcessorParameter* parameter,
                            juce::Point<int> position, int iconStyle);
    void createCaptions();
    void addSectionButtons (int section, juce::Rectangle<int> caption);
    TorvixLabel& addCaption (juce::OwnedArray<TorvixLabel>& array, const juce::String& text,
                             juce::Rectangle<int> bounds);
    void addKnobCaption (juce::OwnedArray<TorvixLabel>& array, const juce::String& text,
                         juce::Rectangle<int> control, int k, int dy = 0);
    void styleCaptions();

    // The parameters shown on the controls and the pad, the pad's handler and the information
    // button's (QuirvalePluginWindowSync.cpp).
    void xyPadChanged();
    void syncControls();
    void showParametersOnPad (bool withModulation);
    void showSpaceInformation();

    // Overlays (QuirvalePluginWindowOverlays.cpp).
    void addHiddenPanels();
    /** The panels that cover the window, back to front: About, notifications, space information,
        loading. */
    juce::Array<juce::Component*> coveringPanels();

    // The file drop (QuirvalePluginWindowDrop.cpp).
    /** Shows the drop overlay, unless a panel covers it, in front of the lock badges and behind
        the panels; or hides it. */
    void showDropOverlay (bool shouldShow);

    // Teardown (QuirvalePluginWindow.cpp).
    /** Closes the menus open inside this window (a control's menu must not outlive the control). */
    void closeOwnMenus();

    /** Puts the panels that cover the window back in front of the controls' lock badges and the
        drop overlay, in their order (QuirvalePluginWindowLocks.cpp). */
    void keepPanelsInFront();

    int graphicsUpdates = 0;   // completed picture rebuilds
    bool fileDragOverSection = false;   // a file drag is over the gesture section, covered or not

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuirvalePluginWindow)
};
