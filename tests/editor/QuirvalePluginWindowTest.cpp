/*
 * Tests the plugin window that the editor hosts: screenshots at several sizes, the placement of
 * every part, a repeated layout pass, two-way sync between controls and parameters, the
 * information panel's record choice, the gesture menu grouping and when the GPU drawing context
 * attaches. The fixture builds a processor and asks it for its editor; each test reaches the
 * window through the editor and starts by asserting that the window exists. Window-to-parameter
 * changes show at once, while parameter-to-window changes appear only after a call to the window's
 * timer callback with the refresh timer id.
 */
#include <gtest/gtest.h>

#include "QuirvaleProcessor.h"

#include "EditorTestSupport.h"
#include "QuirvaleEditor.h"
#include "TemporaryDataHome.h"

namespace
{
// Members are constructed in declaration order, so the temporary data home exists before the
// processor, and the window pointer is filled in last.
class QuirvalePluginWindowTest : public testing::Test
{
protected:
    QuirvalePluginWindowTest()
    {
        // createEditor returns a base-class pointer; if it is not a QuirvaleEditor the cast gives
        // null, the window stays null and each test stops at its first assertion.
        editor.reset (dynamic_cast<QuirvaleEditor*> (processor.createEditor()));
        window = editor != nullptr ? editor->getPluginWindow() : nullptr;
    }

    // The editor is released in the destructor body, before any member is torn down, so it never
    // outlives the processor or the data home.
    ~QuirvalePluginWindowTest() override { editor.reset(); }

    // Writes a PNG snapshot of the editor's whole local area into the screenshot folder named at
    // build time. ASSERT_TRUE here only leaves this helper, not the calling test.
    void saveScreenshot (const juce::String& name)
    {
        const juce::File folder (QUIRVALE_SCREENSHOT_DIR);
        folder.createDirectory();
        const auto file = folder.getChildFile (name);
        // JUCE's FileOutputStream appends to an existing file, so an old screenshot is deleted
        // first rather than having the new image written after it.
        file.deleteFile();
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk());
        juce::PNGImageFormat png;
        ASSERT_TRUE (png.writeImageToStream (editor->createComponentSnapshot (editor->getLocalBounds()), stream));
    }

    // Constructed before the processor so that it is already in place while the processor is
    // built.
    TemporaryDataHome dataHome;
    QuirvaleProcessor processor;
    std::unique_ptr<QuirvaleEditor> editor;
    // Non-owning; the window belongs to the editor and is only valid while the editor exists.
    QuirvalePluginWindow* window = nullptr;
};
} // namespace

TEST_F (QuirvalePluginWindowTest, WritesScreenshotsAtTheSmallestLargestAndOfferedSizes)
{
    ASSERT_NE (window, nullptr);

    // The width is the scale times 1000, and the height is half the width, so every shot keeps the
    // 2:1 shape, for example 750 by 375 for the 0.75x image.
    for (auto [width, name] : { std::pair<int, const char*> { 500, "editor-0.5x.png" }, { 750, "editor-0.75x.png" },
                                { 1000, "editor-1x.png" }, { 1250, "editor-1.25x.png" }, { 2000, "editor-2x.png" } })
    {
        editor->setSize (width, width / 2);
        saveScreenshot (name);
    }

    editor->setSize (1000, 500);
    // Space index 2 is chosen before the click so the panel has that space's record to show.
    processor.currentSpace = 2;
    window->infoButton.onClick();
    // The panel fades in, so the message loop runs until its alpha reaches 1 and the shot shows it
    // fully opaque.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([this] { return window->infoPanel.getAlpha() == 1.0f; }));
    saveScreenshot ("editor-space-panel-1x.png");
}

namespace
{
// One row of the layout table: a label used in failure messages, the component under test and its
// expected bounds relative to the window.
struct ExpectedBounds
{
    const char* what;
    juce::Component* component;
    juce::Rectangle<int> bounds;
};
} // namespace

// The expected values are taken at the editor's default size; the About window and the loading
// overlay both span the full 1000 by 500 area.
TEST_F (QuirvalePluginWindowTest, PlacesEveryPartAtItsBaseBounds)
{
    ASSERT_NE (window, nullptr);
    auto& w = *window;
    using R = juce::Rectangle<int>;

    const ExpectedBounds table[] = {
        { "textured panel", &w.texturedPanel, R (29, 45, 942, 452) },
        { "name button", &w.topBarButtons[QuirvalePluginWindow::nameButton], R (0, 0, 225, 46) },
        { "name", &w.pluginNameLabel, R (39, 0, 190, 46) },
        { "preset frame", &w.presetTopBox, R (338, 8, 322, 29) },
        { "previous", &w.topBarButtons[QuirvalePluginWindow::previousButton], R (340, 9, 21, 12) },
        { "next", &w.topBarButtons[QuirvalePluginWindow::nextButton], R (340, 23, 21, 12) },
        { "preset box", &w.presetBox, R (361, 9, 202, 25) },
        { "save", &w.topBarButtons[QuirvalePluginWindow::saveButton], R (564, 9, 31, 25) },
        { "delete", &w.topBarButtons[QuirvalePluginWindow::deleteButton], R (596, 9, 31, 25) },
        { "randomizer", &w.topBarButtons[QuirvalePluginWindow::randomButton], R (628, 9, 31, 25) },
        { "right frame", &w.rightTopBox, R (889, 8, 92, 29) },
        { "notifications", &w.topBarButtons[QuirvalePluginWindow::notificationsButton], R (894, 12, 20, 20) },
        { "badge", &w.notificationBadge, R (906, 9, 11, 16) },
        { "options", &w.topBarButtons[QuirvalePluginWindow::optionsButton], R (924, 12, 20, 20) },
        { "bypass", &w.topBarButtons[QuirvalePluginWindow::bypassButton], R (954, 12, 20, 20) },
        { "vertical separator 1", &w.verticalSeparators[0], R (272, 45, 3, 454) },
        { "vertical separator 2", &w.verticalSeparators[1], R (727, 45, 3, 454) },
        { "horizontal separator 1", &w.horizontalSeparators[0], R (29, 298, 243, 3) },
        { "horizontal separator 2", &w.horizontalSeparators[1], R (728, 338, 243, 3) },
        { "pad frame", &w.xyFrame, R (50, 80, 201, 126) },
        { "pad", &w.xyPad, R (52, 82, 197, 121) },
        { "Morph", &w.morphKnob, R (57, 212, 60, 60) },
        { "Stereo Width", &w.widthKnob, R (187, 212, 60, 60) },
        { "Mid Side", &w.midSideSwitch, R (132, 226, 38, 21) },
        { "Mid/Side link", &w.midSideLink, R (112, 265, 40, 18) },
        { "LFO X Rate", &w.lfoXRateKnob, R (66, 336, 60, 60) },
        { "LFO Y Rate", &w.lfoYRateKnob, R (175, 336, 60, 60) },
        { "rate link 1", &w.lfoRateLinks[0], R (67, 402, 57, 18) },
        { "rate link 2", &w.lfoRateLinks[1], R (176, 402, 57, 18) },
        { "LFO X", &w.lfoXKnob, R (46, 419, 47, 47) },
        { "LFO Morph", &w.lfoMorphKnob, R (98, 419, 47, 47) },
        { "LFO Y", &w.lfoYKnob, R (155, 419, 47, 47) },
        { "LFO Width", &w.lfoWidthKnob, R (207, 419, 47, 47) },
        { "environment frame", &w.environmentFrame, R (294, 80, 411, 294) },
        { "environment pictures", &w.environmentPictureBox, R (295, 81, 409, 272) },
        { "environment names", &w.environmentTextBox, R (296, 351, 406, 22) },
        { "Tilt EQ", &w.tiltKnob, R (309, 385, 80, 80) },
        { "Pre Delay", &w.preDelayKnob, R (409, 385, 80, 80) },
        { "ER", &w.erKnob, R (509, 385, 80, 80) },
        { "Decay", &w.decayKnob, R (609, 385, 80, 80) },
        { "gesture frame", &w.gestureFrame, R (749, 80, 201, 154) },
        { "gesture picture", &w.gesturePicture, R (750, 81, 199, 132) },
        { "gesture box", &w.gestureBox, R (751, 211, 196, 22) },
        { "disabled overlay", &w.gestureDisabledOverlay, R (750, 81, 199, 132) },
        { "Gesture Mix", &w.gestureMixKnob, R (771, 245, 60, 60) },
        { "Gesture Compressor", &w.gestureCompressorKnob, R (869, 245, 60, 60) },
        { "Dry", &w.dryKnob, R (760, 385, 80, 80) },
        { "Wet", &w.wetKnob, R (860, 385, 80, 80) },
        { "LFO Enable", &w.lfoEnableButton, R (98, 307, 21, 21) },
        { "LFO Sync", &w.lfoSyncButton, R (182, 307, 21, 21) },
        { "information", &w.infoButton, R (551, 52, 21, 21) },
        { "Gesture Enable", &w.gestureEnableButton, R (787, 52, 21, 21) },
        { "gesture play", &w.gesturePlayButton, R (891, 52, 21, 21) },
        { "Soft Clip", &w.softClipButton, R (881, 348, 21, 21) },
        { "ROOM plate", &w.captionBackgrounds[0], R (100, 50, 100, 23) },
        { "LFO plate", &w.captionBackgrounds[1], R (95, 305, 110, 23) },
        { "ENVIRONMENT plate", &w.captionBackgrounds[2], R (424, 50, 150, 23) },
        { "GESTURES plate", &w.captionBackgrounds[3], R (784, 50, 130, 23) },
        { "MASTER plate", &w.captionBackgrounds[4], R (794, 346, 110, 23) },
        { "drop overlay", &w.dragOverlay, R (729, 44, 244, 294) },
        { "information panel", &w.infoPanel, R (30, 46, 940, 451) },
        { "About", &w.aboutWindow, R (0, 0, 1000, 500) },
        { "loading overlay", &w.loadingOverlay, R (0, 0, 1000, 500) },
    };

    // Each row checks that the part is a direct child of the window, since getBounds is relative
    // to the parent and the numbers would mean nothing under another parent.
    for (const auto& row : table)
    {
        EXPECT_EQ (row.component->getParentComponent(), window) << row.what;
        EXPECT_EQ (row.component->getBounds(), row.bounds) << row.what;
    }

    // Four screws sit at the corners of each of the five panels, 20 in all, each a 12 by 12 square
    // at the listed top-left point.
    const juce::Point<int> screwPositions[] = { { 34, 50 },   { 256, 50 },  { 34, 283 },  { 256, 283 }, { 34, 304 },
                                                { 256, 304 }, { 34, 483 },  { 256, 483 }, { 276, 50 },  { 711, 50 },
                                                { 276, 483 }, { 711, 483 }, { 732, 50 },  { 955, 50 },  { 732, 323 },
                                                { 955, 323 }, { 732, 344 }, { 955, 344 }, { 732, 483 }, { 955, 483 } };

    for (size_t i = 0; i < w.screws.size(); ++i)
        EXPECT_EQ (w.screws[i].getBounds(), R (screwPositions[i].x, screwPositions[i].y, 12, 12)) << "screw " << i;

    // Captions, in the order they are made.
    const std::pair<const char*, R> sections[] = { { "ROOM", R (50, 50, 201, 22) }, { "LFO", R (50, 305, 201, 22) },
                                                   { "ENVIRONMENT", R (294, 50, 411, 22) },
                                                   { "GESTURES", R (749, 50, 201, 22) },
                                                   { "MASTER", R (749, 346, 201, 22) } };
    // The knob captions follow the order in which the knobs are created, from MORPH through WET.
    const std::pair<const char*, R> knobs[] = {
        { "MORPH", R (42, 272, 90, 16) },       { "WIDTH", R (157, 272, 120, 16) },   { "MID/SIDE", R (117, 250, 68, 16) },
        { "RATE 1", R (41, 396, 110, 16) },     { "RATE 2", R (150, 396, 110, 16) },  { "TILT EQ", R (284, 465, 130, 16) },
        { "PRE DELAY", R (384, 465, 130, 16) }, { "ER", R (484, 465, 130, 16) },      { "DECAY", R (584, 465, 130, 16) },
        { "MIX", R (746, 305, 110, 16) },       { "COMPRESSOR", R (844, 305, 110, 16) }, { "DRY", R (745, 465, 110, 16) },
        { "WET", R (845, 465, 110, 16) },
    };
    const std::pair<const char*, R> amounts[] = { { "X", R (21, 466, 97, 16) }, { "MORPH", R (73, 466, 97, 16) },
                                                  { "Y", R (130, 466, 97, 16) }, { "WIDTH", R (182, 466, 97, 16) } };

    // The size assertion comes first so the loop below never reads past either list; a failed
    // ASSERT only leaves the lambda. OwnedArray takes int indices, hence the casts.
    const auto expectCaptions = [] (const juce::OwnedArray<TorvixLabel>& captions, auto& expected)
    {
        ASSERT_EQ ((size_t) captions.size(), std::size (expected));

        for (size_t i = 0; i < std::size (expected); ++i)
        {
            EXPECT_EQ (captions[(int) i]->getText(), expected[i].first);
            EXPECT_EQ (captions[(int) i]->getBounds(), expected[i].second) << expected[i].first;
        }
    };

    expectCaptions (w.sectionCaptions, sections);
    expectCaptions (w.knobCaptions, knobs);
    expectCaptions (w.lfoAmountCaptions, amounts);
}

// A second initTopBar and initUI must replace the captions and other parts rather than add to
// them, and must keep state already pushed from parameters.
TEST_F (QuirvalePluginWindowTest, ASecondLayoutPassRebuildsWithoutDuplicates)
{
    ASSERT_NE (window, nullptr);
    auto& w = *window;

    // Counts only the direct children that are TorvixLabel captions.
    const auto countCaptions = [&w]
    {
        int captions = 0;
        for (auto* child : w.getChildren())
            captions += dynamic_cast<TorvixLabel*> (child) != nullptr ? 1 : 0;
        return captions;
    };

    const int children = w.getNumChildComponents();
    // 22 is the five section captions plus 13 knob captions plus four LFO amount captions.
    ASSERT_EQ (countCaptions(), 22);

    // Seeding the window's random source before the pass makes the screw angles repeatable, so a
    // later pass with the same seed can be compared angle by angle.
    w.getWindowRandom().setSeed (1);
    w.initTopBar();
    w.initUI();
    std::vector<float> firstAngles;
    for (auto& screw : w.screws)
        firstAngles.push_back (screw.angle);

    w.getWindowRandom().setSeed (1);
    processor.params.lfoSync->setValueNotifyingHost (1.0f);
    // The refresh applies the sync parameter, which sets the rate knobs to steps of 0.04; the
    // later pass must not reset that step.
    w.timerCallback (QuirvalePluginWindow::refreshTimerId);
    ASSERT_NEAR (w.lfoXRateKnob.getInterval(), 0.04, 1.0e-12);
    w.initTopBar();
    w.initUI();

    EXPECT_NEAR (w.lfoXRateKnob.getInterval(), 0.04, 1.0e-12) << "the sync steps survive a layout pass";
    EXPECT_NEAR (w.lfoYRateKnob.getInterval(), 0.04, 1.0e-12);
    EXPECT_EQ (w.getNumChildComponents(), children);
    EXPECT_EQ (countCaptions(), 22);

    // The new captions stay under the panels that cover the window.
    for (auto* panel : { static_cast<juce::Component*> (&w.aboutWindow), static_cast<juce::Component*> (&w.notificationWindow),
                         static_cast<juce::Component*> (&w.infoPanel), static_cast<juce::Component*> (&w.loadingOverlay) })
        EXPECT_GT (w.getIndexOfChildComponent (panel), w.getIndexOfChildComponent (w.knobCaptions.getLast()));
    // Besides the child count, the control lists must also be rebuilt at their original sizes and
    // in their original order.
    EXPECT_EQ (w.knobList.size(), 16);
    EXPECT_EQ (w.boxList.size(), 3);
    ASSERT_EQ (w.buttonList.size(), 6);
    EXPECT_EQ (w.buttonList[0], &w.topBarButtons[QuirvalePluginWindow::bypassButton]);
    EXPECT_EQ (w.buttonList[1], &w.midSideSwitch);
    EXPECT_EQ (w.buttonList[5], &w.softClipButton);
    EXPECT_EQ (w.knobList.getFirst(), &w.morphKnob);
    EXPECT_EQ (w.knobList.getLast(), &w.wetKnob);

    // The screws take their angles from the window's random source.
    for (size_t i = 0; i < w.screws.size(); ++i)
        EXPECT_EQ (w.screws[i].angle, firstAngles[i]) << i;

    // A different seed must give different angles, which shows the angles really come from this
    // source and are not fixed.
    w.getWindowRandom().setSeed (2);
    w.initUI();
    EXPECT_NE (w.screws[0].angle, firstAngles[0]);
}

// The first half changes controls and reads parameters; the second half changes parameters, runs
// one refresh and reads controls.
TEST_F (QuirvalePluginWindowTest, ControlsAndParametersUpdateEachOther)
{
    ASSERT_NE (window, nullptr);
    auto& w = *window;
    auto& params = processor.params;

    // Window to parameter.
    w.decayKnob.setValue (0.25, juce::sendNotificationSync);
    // The decay knob's value is used directly as the parameter's normalized value, so 0.25 on the
    // knob reads back as 0.25.
    EXPECT_NEAR (params.decay->getValue(), 0.25f, 1.0e-6f);

    w.softClipButton.setToggleState (! w.softClipButton.getToggleState(), juce::sendNotificationSync);
    EXPECT_EQ (params.softClip->getValue() >= 0.5f, w.softClipButton.getToggleState());

    w.environmentPictureBox.setSelectedId (5, juce::sendNotificationSync);
    // Combo box item ids are the environment index plus one, so id 5 selects index 4.
    EXPECT_EQ (params.environment->getIndex(), 4);

    // The pad is 197 by 121, so x = 0.25 times 197 gives X 0.25, and y = 121, the bottom edge,
    // gives Y 0 because Y rises upward.
    w.xyPad.mouseDown (editortest::mouseAt (w.xyPad, { 0.25f * 197.0f, 121.0f }));
    EXPECT_NEAR (params.positionX->getValue(), 0.25f, 1.0e-5f);
    EXPECT_NEAR (params.positionY->getValue(), 0.0f, 1.0e-5f);
    // Dragging 50 pixels above the top edge clamps Y to its maximum of 1 rather than going past
    // it.
    w.xyPad.mouseDrag (editortest::mouseAt (w.xyPad, { 0.25f * 197.0f, -50.0f }));
    EXPECT_NEAR (params.positionY->getValue(), 1.0f, 1.0e-5f);

    // Parameter to window, at the next refresh.
    params.wet->setValueNotifyingHost (0.75f);
    params.midSide->setValueNotifyingHost (1.0f);
    params.environment->setValueNotifyingHost (params.environment->convertTo0to1 (2.0f));
    params.stereoWidth->setValueNotifyingHost (0.6f);
    params.positionX->setValueNotifyingHost (0.8f);
    params.lfoSync->setValueNotifyingHost (1.0f);
    params.gestureEnable->setValueNotifyingHost (0.0f);
    // None of the parameter changes above reach the controls until this refresh runs.
    w.timerCallback (QuirvalePluginWindow::refreshTimerId);

    EXPECT_NEAR (w.wetKnob.getValue(), 0.75, 1.0e-6);
    EXPECT_TRUE (w.midSideSwitch.getToggleState());
    // Environment index 2 appears as id 3 in both the text box and the picture box.
    EXPECT_EQ (w.environmentTextBox.getSelectedId(), 3);
    EXPECT_EQ (w.environmentPictureBox.getSelectedId(), 3);
    // The stereo width parameter is shown by the pad as its width value, not by a separate
    // control.
    EXPECT_NEAR (w.xyPad.getWidthValue(), 0.6f, 1.0e-6f);
    EXPECT_NEAR (w.xyPad.getXValue(), 0.8f, 1.0e-6f);
    EXPECT_NEAR (w.lfoXRateKnob.getInterval(), 0.04, 1.0e-12);
    EXPECT_TRUE (w.gestureDisabledOverlay.isVisible());
}

TEST_F (QuirvalePluginWindowTest, TheCisternoneEnvironmentsShowTheCisternoneWithItsTallPhotoOnTheRight)
{
    ASSERT_NE (window, nullptr);
    // Each environment is processed for one block before the info button is clicked, and the check
    // is that the panel then shows the record chosen from that environment.
    processor.prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    // Environments 4 and 5 share record 2 and use layout 1 with a 430-pixel third photo;
    // environment 0 uses record 0 and a 210-pixel one.
    for (int item : { 4, 5, 0 })
    {
        auto* environment = processor.params.environment;
        environment->setValueNotifyingHost (environment->convertTo0to1 ((float) item));
        buffer.clear();
        processor.processBlock (buffer, midi);

        ASSERT_TRUE (window->infoButton.onClick != nullptr);
        window->infoButton.onClick();

        const auto* record = window->infoPanel.getRecord();
        ASSERT_NE (record, nullptr);
        // The record index is the environment index halved with integer division, so 5 maps to 2
        // as well.
        EXPECT_EQ (record, &processor.sharedData->spaceRecords[(size_t) item / 2]);
        EXPECT_EQ (record->layout == 1, item >= 4) << item;
        EXPECT_EQ (window->infoPanel.photos[2].getHeight(), item >= 4 ? 430 : 210) << item;
    }

    processor.releaseResources();
}

TEST_F (QuirvalePluginWindowTest, GestureGroupsComeFirstAndMatchIgnoringCase)
{
    ASSERT_NE (window, nullptr);
    // The three categories are a named group, an empty name and a group that no entry uses.
    processor.gestureCategories = { "Brushes", "", "Empty" };
    processor.gestureEntries.clear();

    // The second and third entries differ only in letter case from the Brushes category; the first
    // has no category text.
    const std::pair<const char*, const char*> files[] = { { "loose", "" }, { "soft", "brushes" }, { "hard", "Brushes" } };
    int index = 1;

    for (const auto& file : files)
    {
        GestureEntry entry;
        entry.name = file.first;
        entry.text = file.second;
        // Entry indices start at 1 and become the menu item ids.
        entry.index = index++;
        processor.gestureEntries.add (entry);
    }

    window->fillGestureBox();

    juce::PopupMenu::MenuItemIterator items (*window->gestureBox.getRootMenu());
    ASSERT_TRUE (items.next());
    // The matched group comes first and holds both entries, because the category match ignores
    // letter case.
    EXPECT_EQ (items.getItem().text, "Brushes");
    ASSERT_NE (items.getItem().subMenu, nullptr);
    EXPECT_EQ (items.getItem().subMenu->getNumItems(), 2);
    ASSERT_TRUE (items.next());
    // An entry whose text matches no category sits at the top level after the groups, under its
    // own index as id.
    EXPECT_EQ (items.getItem().text, "loose");
    EXPECT_EQ (items.getItem().itemID, 1);
    EXPECT_FALSE (items.next()) << "an empty group is dropped";
}

TEST_F (QuirvalePluginWindowTest, AttachesGpuDrawingOnlyWhenSwitchedOnAndShowing)
{
    ASSERT_NE (window, nullptr);

    // Attaching a GL context needs a real display peer, so the test is skipped where none is
    // available.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display (run under Xvfb)";
    // The system's GL driver keeps allocations it never frees and is unloaded before the leak
    // check, so its reports cannot be suppressed by library name.
    if (juce::SystemStats::getEnvironmentVariable ("QUIRVALE_SANITIZED", {}).isNotEmpty())
        GTEST_SKIP() << "the GL driver's own allocations are reported as leaks under the sanitizers";

    // Off: nothing attaches, even when showing.
    editor->addToDesktop (0);
    editor->setVisible (true);
    window->updateOpenGLAttachment();
    EXPECT_FALSE (window->openGLContext.isAttached());
    editor->removeFromDesktop();

    // On: attached once the window shows in a peer, not before.
    processor.accelerateGUI = true;
    window->updateOpenGLAttachment();
    // Switching acceleration on is not enough while the editor has no desktop peer.
    EXPECT_FALSE (window->openGLContext.isAttached());

    editor->addToDesktop (0);
    // No further updateOpenGLAttachment call is made here; adding the editor to the desktop is
    // enough to attach the context once acceleration is on.
    EXPECT_TRUE (window->openGLContext.isAttached());

    processor.accelerateGUI = false;
    // Turning acceleration off again detaches the context while the editor is still showing.
    window->updateOpenGLAttachment();
    EXPECT_FALSE (window->openGLContext.isAttached());
    editor->removeFromDesktop();
}
