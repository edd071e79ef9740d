// The window's behaviour: edits reaching the host, the refresh timer, the top bar's preset
// actions, the options menu and the picture refresh, locks, the randomizer and file drops.
#include <gtest/gtest.h>

#include "QuirvaleProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include "EditorTestSupport.h"
#include "OpenWindowTest.h"
#include "QuirvaleEditor.h"
#include "TemporaryDataHome.h"

#include <map>
#include <set>

namespace
{
// Records what the host would receive through the processor's listeners.
struct HostLog : juce::AudioProcessorListener
{
    // Events stay in arrival order, so the drag test can check the first and last entries and that
    // every entry between them is a value change.
    juce::StringArray events;

    // Logs only the parameter's name and drops the new value, so the checks compare how many
    // notifications arrive and in what order, not what they carry.
    void audioProcessorParameterChanged (juce::AudioProcessor* p, int index, float) override
    {
        events.add ("value " + p->getParameters()[index]->getName (50));
    }
    // Left empty so non-parameter changes never enter the log; otherwise the drag test's first and
    // last entries could be something other than the gesture bounds.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    // A gesture's begin and end are logged under the same name as its value changes, so one string
    // per event is enough to read a whole drag back as "begin, value…, end".
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor* p, int index) override
    {
        events.add ("begin " + p->getParameters()[index]->getName (50));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor* p, int index) override
    {
        events.add ("end " + p->getParameters()[index]->getName (50));
    }
};

// Writes a mono, 16-bit, 44.1 kHz WAV of 256 samples that are silent except the first. It creates
// the parent folder first, so callers can write into nested desktop folders that do not exist yet.
void writeWav (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    juce::AudioBuffer<float> buffer (1, 256);
    buffer.clear();
    buffer.setSample (0, 0, 0.5f);
    juce::WavAudioFormat wav;
    // The writer is destroyed at the end of this function, which finishes the file before any
    // caller copies or reads it.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
    // ASSERT_NE inside a void helper only leaves the helper, so a failed writer makes the later
    // checks on the missing file fail rather than stopping the test here.
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

// Each test works on the fixture's open window `w` and its `processor`; `open()` and `close()`
// rebuild the window over the same processor, which is how the tests check what survives a
// reopened editor.
class WindowBehaviour : public OpenWindowTest
{
protected:
    // Calls the timer callback by hand with the refresh id, so a test decides exactly when the
    // periodic refresh runs instead of waiting for the real timer.
    void refresh() { w->timerCallback (QuirvalePluginWindow::refreshTimerId); }

    // Uses the notifying setter, so listeners hear the change the way a user edit would send it;
    // the tests use plain `setValue` when they mean host automation, which sends nothing.
    static void set (juce::AudioProcessorParameter* parameter, float value) { parameter->setValueNotifyingHost (value); }

    // The LFO on, moving every target of the pad.
    void moveEveryPadTargetWithTheLfo()
    {
        auto& params = processor.params;
        // All four pad-related LFO depths go to the top of their normalised range, so every target
        // the pad draws can move away from its parameter value.
        for (auto* depth : { params.lfoX, params.lfoY, params.lfoMorph, params.lfoWidth })
            set (depth, 1.0f);
        // The LFO is switched on last, after its depths are already in place.
        set (params.lfoEnable, 1.0f);
    }

    // Returns a copy, so later lock changes do not alter a list a test has already captured.
    juce::StringArray lockedNames() const { return processor.lockedParameters; }

    // Reads the locks the way a host would see them: the processor's state is serialised, parsed
    // back as XML, and the ParameterLock attribute is returned. If the block cannot be parsed the
    // text "<no state>" comes back, so a broken state shows up as a mismatch instead of a crash.
    juce::String stateLocks()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        return xml != nullptr ? xml->getStringAttribute ("ParameterLock") : juce::String ("<no state>");
    }

};
} // namespace

//==================================================================================================
TEST_F (WindowBehaviour, AKnobDragReachesTheHostAsOneGestureAndAutomationComesBackWithoutEcho)
{
    // Every test stops here if the fixture failed to build a window, since all later lines
    // dereference `w`.
    ASSERT_NE (w, nullptr);
    HostLog log;
    processor.addListener (&log);

    // A drag through the knob's own mouse handling.
    auto& knob = w->widthKnob;
    // The starting value is kept so the drag can be shown to move the parameter upwards.
    const auto startValue = processor.params.stereoWidth->getValue();
    // The centre point is in the knob's own coordinates, as is each point passed to `mouseAt`.
    const juce::Point<float> centre (30.0f, 30.0f);
    knob.mouseDown (editortest::mouseAt (knob, centre));
    // Five upward drag events at 4, 8, 12, 16 and 20 pixels above the press point; the test
    // expects an upward drag to raise the value.
    for (float dy = 4.0f; dy <= 20.0f; dy += 4.0f)
        knob.mouseDrag (editortest::mouseAt (knob, centre.translated (0.0f, -dy)));
    // The release is at the last drag point, so it adds no movement of its own and only ends the
    // gesture.
    knob.mouseUp (editortest::mouseAt (knob, centre.translated (0.0f, -20.0f)));
    // Runs the message loop briefly so any notifications the knob posts asynchronously reach the
    // log before it is read.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);

    // At least three events are needed for the shape begin, one or more values, end; the joined
    // log is printed on failure.
    ASSERT_GE (log.events.size(), 3) << log.events.joinIntoString (",");
    EXPECT_EQ (log.events[0], "begin Stereo Width");
    EXPECT_EQ (log.events[log.events.size() - 1], "end Stereo Width");
    for (int i = 1; i < log.events.size() - 1; ++i)
        EXPECT_EQ (log.events[i], "value Stereo Width");
    EXPECT_GT (processor.params.stereoWidth->getValue(), startValue);

    // Host automation: the parameter moves without notification; one refresh moves knob and pad
    // and sends nothing back.
    log.events.clear();
    // `setValue` changes the parameter without telling listeners, which is how host automation
    // arrives, so the log must stay empty through the refresh.
    processor.params.stereoWidth->setValue (0.75f);
    refresh();
    // A single refresh moves both the knob and the pad's width to the automated value; if either
    // followed only through a notification, this would fail.
    EXPECT_NEAR (knob.getValue(), 0.75, 1.0e-6);
    EXPECT_NEAR (w->xyPad.getWidthValue(), 0.75f, 1.0e-6f);
    // The loop runs before the log is checked so that any echo posted for later would be caught.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    EXPECT_TRUE (log.events.isEmpty()) << log.events.joinIntoString (",");

    // A button click is a gesture of its own.
    w->softClipButton.setToggleState (! w->softClipButton.getToggleState(), juce::sendNotificationSync);
    EXPECT_EQ (log.events.joinIntoString (","), "begin Soft Clip,value Soft Clip,end Soft Clip");

    processor.removeListener (&log);
}

//==================================================================================================
TEST_F (WindowBehaviour, PresetsAreSteppedSavedAndDeletedSafely)
{
    ASSERT_NE (w, nullptr);
    // Both presets are saved into the window's own preset folder, so the box lists them and
    // deletion acts on real files.
    const auto folder = w->windowSettings.getPresetsFolder();
    ASSERT_TRUE (processor.savePreset (folder.getChildFile ("A.ovp")).wasOk());
    ASSERT_TRUE (processor.savePreset (folder.getChildFile ("B.ovp")).wasOk());
    // The list is rebuilt so A and B appear in the box before stepping through it.
    w->presetBox.refreshPresetList (false);
    // With Init shown, the delete button below has no user file to act on.
    w->presetBox.selectPresetByName ("Init", false, true);

    // Delete while Init is shown touches no file.
    w->topBarButtons[QuirvalePluginWindow::deleteButton].onClick();
    EXPECT_EQ (problems.size(), 1);
    EXPECT_TRUE (questions.isEmpty());
    EXPECT_TRUE (folder.getChildFile ("A.ovp").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("B.ovp").existsAsFile());

    // Next shows A; the confirmation fixes A even if the box moves on before OK.
    w->topBarButtons[QuirvalePluginWindow::nextButton].onClick();
    ASSERT_EQ (w->presetBox.getCurrentPresetName(), folder.getChildFile ("A.ovp").getFullPathName());
    w->topBarButtons[QuirvalePluginWindow::nextButton].onClick();
    EXPECT_EQ (w->presetBox.getCurrentPresetName(), folder.getChildFile ("B.ovp").getFullPathName());
    w->topBarButtons[QuirvalePluginWindow::previousButton].onClick();
    ASSERT_EQ (w->presetBox.getCurrentPresetName(), folder.getChildFile ("A.ovp").getFullPathName());
    // The question names A by its file name without the extension; the answer is stored in
    // `pendingConfirmation` for the test to run later.
    w->topBarButtons[QuirvalePluginWindow::deleteButton].onClick();
    ASSERT_EQ (questions.size(), 1);
    EXPECT_EQ (questions[0], "Are you sure you want to delete A?");
    w->topBarButtons[QuirvalePluginWindow::nextButton].onClick();   // now B

    // A failed move to the trash is reported and the file stays.
    w->trashMover = [] (const juce::File&) { return false; };
    // Running the stored answer while B is shown still targets A, because the file was fixed when
    // the question was asked. The trash mover reports failure here, so a problem naming A is added
    // and both files stay.
    pendingConfirmation();
    EXPECT_EQ (problems.size(), 2);
    EXPECT_TRUE (problems[1].contains ("A"));
    EXPECT_TRUE (folder.getChildFile ("A.ovp").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("B.ovp").existsAsFile());

    // With a trash that works, A (not B) goes.
    const auto trash = dataHome.getFolder().getChildFile ("trash");
    trash.createDirectory();
    // The same stored answer runs a second time with a trash mover that really moves the file,
    // which shows the confirmation can be answered again after a failure.
    w->trashMover = [&trash] (const juce::File& f) { return f.moveFileTo (trash.getChildFile (f.getFileName())); };
    pendingConfirmation();
    EXPECT_FALSE (folder.getChildFile ("A.ovp").exists());
    EXPECT_TRUE (folder.getChildFile ("B.ovp").existsAsFile());
    EXPECT_TRUE (trash.getChildFile ("A.ovp").existsAsFile());

    // Save: Init proposes the user's sub-folder; a user preset proposes its own file.
    w->presetBox.selectPresetByName ("Init", false, true);
    // For Init the proposed target is the User sub-folder itself, not a file name inside it.
    EXPECT_EQ (w->proposedPresetFile(), folder.getChildFile ("User"));
    // An empty file stands for a cancelled save dialog; the box is left showing no preset name.
    w->finishPresetSave ({});   // cancelled
    EXPECT_EQ (w->presetBox.getCurrentPresetName(), "");

    // Saved without an extension, the file gets ".ovp" appended, becomes the shown and current
    // preset, and is proposed again by the next save.
    w->finishPresetSave (folder.getChildFile ("User").getChildFile ("Mine"));
    const auto mine = folder.getChildFile ("User").getChildFile ("Mine.ovp");
    ASSERT_TRUE (mine.existsAsFile());
    EXPECT_EQ (w->presetBox.getCurrentPresetName(), mine.getFullPathName());
    EXPECT_EQ (processor.currentPresetPath, mine.getFullPathName());
    EXPECT_EQ (w->proposedPresetFile(), mine);

    // A failed save is reported and changes nothing.
    const auto blocker = folder.getChildFile ("blocker.ovp");
    blocker.replaceWithText ("x");
    const auto problemsBefore = problems.size();
    // The failed save adds exactly one problem and leaves the processor's current preset path on
    // Mine.
    w->finishPresetSave (blocker.getChildFile ("inside.ovp"));
    EXPECT_EQ (problems.size(), problemsBefore + 1);
    EXPECT_EQ (processor.currentPresetPath, mine.getFullPathName());

    // A confirmation answered after the window closed does nothing.
    w->presetBox.selectPresetByName (folder.getChildFile ("B.ovp").getFullPathName(), false, true);
    w->topBarButtons[QuirvalePluginWindow::deleteButton].onClick();
    // The pending answer is moved out before closing, so calling it later exercises a confirmation
    // that outlives its window. It must leave B in place.
    auto late = std::move (pendingConfirmation);
    close();
    late();
    EXPECT_TRUE (folder.getChildFile ("B.ovp").existsAsFile());
}

//==================================================================================================
namespace
{
// Searches recursively (the iterator's second argument), so an item is found inside any submenu,
// and the first match in that walk wins. The returned pointer points into the menu, so it is stale
// once `initMorePopupMenu` rebuilds the options menu; the tests fetch items again after each
// rebuild.
const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == text)
            return &it.getItem();
    return nullptr;
}

// Gives null both when no item has that text and when the item exists but has no submenu.
const juce::PopupMenu* findSubMenu (const juce::PopupMenu& menu, const juce::String& text)
{
    const auto* item = findItem (menu, text);
    return item != nullptr ? item->subMenu.get() : nullptr;
}

// Looks only at the menu's own level, not into its submenus, and gives an empty list for a null
// menu so callers need not check first.
juce::StringArray tickedIn (const juce::PopupMenu* menu)
{
    juce::StringArray ticked;
    if (menu != nullptr)
        for (juce::PopupMenu::MenuItemIterator it (*menu); it.next();)
            if (it.getItem().isTicked)
                ticked.add (it.getItem().text);
    return ticked;
}
} // namespace

TEST_F (WindowBehaviour, OptionsTickTheirStateAndActOnIt)
{
    ASSERT_NE (w, nullptr);
    // 0.12 is not one of the menu's brightness steps, so nothing in the Brightness submenu may be
    // ticked, while a contrast of exactly zero ticks "0%".
    processor.brightness = 0.12f;
    processor.contrast = 0.0f;
    processor.windowScale = 0.99;
    // The options menu is built from the processor's current values, so it has to be rebuilt after
    // they change before its ticks are read.
    w->initMorePopupMenu();

    const auto* pictures = findSubMenu (w->optionsMenu, "Pictures");
    ASSERT_NE (pictures, nullptr);
    EXPECT_TRUE (tickedIn (findSubMenu (*pictures, "Brightness")).isEmpty());
    EXPECT_EQ (tickedIn (findSubMenu (*pictures, "Contrast")), juce::StringArray ("0%"));
    EXPECT_EQ (tickedIn (findSubMenu (w->optionsMenu, "Window Size")), juce::StringArray ("Normal (100%)"));

    // Pins where the size ticks change: 1.01 and the earlier 0.99 tick Normal, 1.011 ticks Large,
    // 0.98 ticks Small, and 2.5 and 0.4 tick no entry at all.
    for (auto [scale, expected] : { std::pair<double, const char*> { 1.011, "Large (125%)" }, { 0.98, "Small (75%)" },
                                    { 1.01, "Normal (100%)" }, { 2.5, "" }, { 0.4, "" } })
    {
        processor.windowScale = scale;
        w->initMorePopupMenu();
        EXPECT_EQ (tickedIn (findSubMenu (w->optionsMenu, "Window Size")).joinIntoString (","), expected) << scale;
    }

    // Inverted room: flipped, stored, and handed to the audio thread's flag only.
    const bool inverted = processor.invertedRoom;
    // The toggle is checked in three places: the processor's flag, the atomic copy in the room
    // geometry, and the global settings file.
    findItem (w->optionsMenu, "Inverted Room Pan")->action();
    EXPECT_EQ (processor.invertedRoom, ! inverted);
    EXPECT_EQ (processor.roomGeometry.invertedRoom.load(), ! inverted);
    // Settings are loaded back from disk before they are read, so the check sees what was written
    // and not a value held in memory.
    processor.globalSettings.loadSettings (true);
    EXPECT_EQ (processor.globalSettings.getBool ("InvertedRoom", inverted), ! inverted);
    // The last scale set in the loop above was 0.4, and that is the scale this stored window size
    // follows.
    EXPECT_EQ (processor.globalSettings.getDouble ("WindowSize", 0.0), 0.5);   // 0.4 stored clamped

    // The maker-wide switches.
    w->initMorePopupMenu();
    // Notifications start ticked. The item fetched for the action belongs to the old menu, so the
    // menu is rebuilt before the changed tick is read.
    ASSERT_TRUE (findItem (w->optionsMenu, "Notifications")->isTicked);
    findItem (w->optionsMenu, "Notifications")->action();
    w->initMorePopupMenu();
    EXPECT_FALSE (findItem (w->optionsMenu, "Notifications")->isTicked);

    // Left-handed mode reaches the knobs and buttons but not the environment picture box, which
    // keeps its own setting.
    findItem (w->optionsMenu, "Left-Handed Mouse")->action();
    EXPECT_TRUE (processor.leftHandedMouse);
    EXPECT_TRUE (w->dryKnob.leftHandedMouse);
    EXPECT_TRUE (w->buttonList[1]->leftHandedMouse);
    EXPECT_FALSE (w->environmentPictureBox.leftHandedMouse);

    // Window size.
    w->initMorePopupMenu();
    // "Large (125%)" resizes the editor to 1250 by 625 pixels.
    findItem (*findSubMenu (w->optionsMenu, "Window Size"), "Large (125%)")->action();
    EXPECT_EQ (editor->getWidth(), 1250);
    EXPECT_EQ (editor->getHeight(), 625);

    // About.
    findItem (w->optionsMenu, "About Quirvale")->action();
    EXPECT_TRUE (w->aboutWindow.isVisible());
}

TEST_F (WindowBehaviour, SettingsGoThroughTheClipboardAndHostileTextChangesNothing)
{
    ASSERT_NE (w, nullptr);
    // The system clipboard on this platform needs a display server, so without DISPLAY the test
    // skips rather than fails.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "the clipboard needs a display (run under Xvfb)";

    w->initMorePopupMenu();
    const auto* clipboard = findSubMenu (w->optionsMenu, "Clipboard");
    ASSERT_NE (clipboard, nullptr);

    // Copy captures decay at 0.25; after decay moves to 0.75, paste must bring it back within the
    // state's rounding.
    processor.params.decay->setValueNotifyingHost (0.25f);
    findItem (*clipboard, "Copy Settings")->action();
    processor.params.decay->setValueNotifyingHost (0.75f);
    findItem (*clipboard, "Paste Settings")->action();
    EXPECT_NEAR (processor.params.decay->getValue(), 0.25f, 1.0e-4f);

    // Text that is not a state of this product is refused whole.
    juce::SystemClipboard::copyTextToClipboard ("<QUIRVALE Decay=\"&#99999999;\" " + juce::String::repeatedString ("<a>", 5000));
    findItem (*clipboard, "Paste Settings")->action();
    EXPECT_NEAR (processor.params.decay->getValue(), 0.25f, 1.0e-4f);
}

TEST_F (WindowBehaviour, ABrightnessStepShowsTheOverlayUntilTheNewPicturesAreIn)
{
    ASSERT_NE (w, nullptr);
    w->initMorePopupMenu();
    const auto* brightness = findSubMenu (*findSubMenu (w->optionsMenu, "Pictures"), "Brightness");
    ASSERT_NE (brightness, nullptr);

    // Two steps in a row: the overlay stays until both are served.
    findItem (*brightness, "+10%")->action();
    findItem (*brightness, "+20%")->action();
    EXPECT_TRUE (w->loadingOverlay.isVisible());
    // The second step replaces the first rather than adding to it: brightness ends at 0.2, not
    // 0.3.
    EXPECT_FLOAT_EQ (processor.brightness, 0.2f);

    // `runMessageLoopUntil` pumps messages until the condition holds and returns false if it never
    // does, so a render that never finishes fails here instead of hanging.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([this] { return ! w->loadingOverlay.isVisible(); }));
    EXPECT_GE (w->getGraphicsUpdateCount(), 1);
    // Once the pictures are rebuilt, the control lists keep their sizes and the bypass button
    // stays first, so no control is lost, duplicated or reordered by the rebuild.
    EXPECT_EQ (w->knobList.size(), 16);
    EXPECT_EQ (w->buttonList.size(), 6);
    EXPECT_EQ (w->boxList.size(), 3);
    EXPECT_EQ (w->buttonList[0], &w->topBarButtons[QuirvalePluginWindow::bypassButton]);

    w->initMorePopupMenu();
    const auto* pictures = findSubMenu (w->optionsMenu, "Pictures");
    EXPECT_EQ (tickedIn (findSubMenu (*pictures, "Brightness")), juce::StringArray ("+20%"));

    // `pictures` still points into the menu built before this action; it is fetched again after
    // the next rebuild.
    findItem (*pictures, "Reset")->action();
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([this] { return ! w->loadingOverlay.isVisible(); }));
    w->initMorePopupMenu();
    pictures = findSubMenu (w->optionsMenu, "Pictures");
    // Reset returns both brightness and contrast to their "0%" entries.
    EXPECT_EQ (tickedIn (findSubMenu (*pictures, "Brightness")), juce::StringArray ("0%"));
    EXPECT_EQ (tickedIn (findSubMenu (*pictures, "Contrast")), juce::StringArray ("0%"));
}

TEST_F (WindowBehaviour, ClosingTheEditorDuringARenderNeitherCrashesNorHangs)
{
    ASSERT_NE (w, nullptr);
    processor.contrast = 0.3f;
    // A render is started and the window is closed before any message loop runs, so its completion
    // can only arrive after the window is gone.
    w->updateGraphics();
    close();

    // The completion arrives for a window that is gone; another window opened meanwhile is
    // unaffected and its own request is served.
    open();
    ASSERT_NE (w, nullptr);
    processor.contrast = 0.1f;
    // The new window's own request is served, and its update count is exactly one, so the stale
    // completion from the closed window is not counted by it.
    w->updateGraphics();
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([this] { return ! w->loadingOverlay.isVisible(); }));
    EXPECT_EQ (w->getGraphicsUpdateCount(), 1);
}

//==================================================================================================
TEST_F (WindowBehaviour, LocksFollowTheMessagesAndSurviveReopeningAndRefreshes)
{
    ASSERT_NE (w, nullptr);
    // Messages are delivered by calling the action listener directly; "LockParameterAll" locks
    // every parameter except Position X, Position Y and LFO Phase.
    w->actionListenerCallback ("LockParameterAll");
    const auto all = lockedNames();
    for (auto* parameter : processor.getParameters())
    {
        const auto name = parameter->getName (50);
        const bool shown = name != "Position X" && name != "Position Y" && name != "LFO Phase";
        EXPECT_EQ (all.contains (name), shown) << name;
    }
    // The host's state holds the same names in the same order, joined with "|".
    EXPECT_EQ (stateLocks(), all.joinIntoString ("|"));

    w->actionListenerCallback ("unLockParameterAll");
    // Unlocking everything still leaves Bypass locked.
    EXPECT_EQ (lockedNames(), juce::StringArray ("Bypass"));
    EXPECT_EQ (stateLocks(), "Bypass");

    // One lock from a control's menu, then reopen and refresh the pictures.
    w->decayKnob.setLocked (true);
    w->actionListenerCallback ("LockParameterUpdate");
    EXPECT_EQ (lockedNames().joinIntoString ("|"), "Decay|Bypass");

    // Messages that are not lock commands leave the list untouched.
    w->actionListenerCallback ("midiLearning");
    w->actionListenerCallback ("LockRandomAll");
    EXPECT_EQ (lockedNames().joinIntoString ("|"), "Decay|Bypass");

    close();
    open();
    // The reopened window takes its lock marks from the processor's list, so only Decay is marked.
    EXPECT_TRUE (w->decayKnob.parameterLocked);
    EXPECT_FALSE (w->erKnob.parameterLocked);

    // A picture refresh rebuilds the controls, and the lock marks and the list must both come
    // through it.
    w->updateGraphics();
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([this] { return ! w->loadingOverlay.isVisible(); }));
    EXPECT_TRUE (w->decayKnob.parameterLocked);
    EXPECT_EQ (lockedNames().joinIntoString ("|"), "Decay|Bypass");

    // A host state with other locks: the marks follow at the next refresh.
    processor.lockedParameters = juce::StringArray ("Wet", "Bypass");
    processor.lockedParametersText = "Wet|Bypass";
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    // The list is changed back to Decay before loading, so only the loaded state can bring Wet
    // back.
    processor.lockedParameters = juce::StringArray ("Decay", "Bypass");
    processor.setStateInformation (block.getData(), (int) block.getSize());
    // The loaded locks appear on the controls only at the next refresh, which clears Decay's mark
    // and sets Wet's.
    refresh();
    EXPECT_FALSE (w->decayKnob.parameterLocked);
    EXPECT_TRUE (w->wetKnob.parameterLocked);
}

//==================================================================================================
TEST_F (WindowBehaviour, TheRandomizerChangesNothingLockedAndKeepsItsRanges)
{
    ASSERT_NE (w, nullptr);
    // A fixed seed makes the hundred randomizer runs repeat the same draws on every test run.
    w->getWindowRandom().setSeed (42);

    // Lock a knob, a button and the Environment through its text box only.
    w->morphKnob.setLocked (true);
    w->buttonList[1]->setLocked (true);
    // The Environment is locked through its text box alone, and the randomizer must still leave
    // the Environment parameter unchanged.
    w->environmentTextBox.setLocked (true);
    w->actionListenerCallback ("LockParameterUpdate");

    const auto morph = processor.params.morph->getValue();
    const auto second = w->buttonList[1]->parameter->getValue();
    const auto environment = processor.params.environment->getValue();
    const auto bypass = processor.params.bypass->getValue();
    // Tracks whether any run moved decay, so a randomizer that does nothing cannot pass the range
    // checks by standing still.
    bool somethingChanged = false;

    for (int run = 0; run < 100; ++run)
    {
        const auto before = processor.params.decay->getValue();
        w->randomizeParameters();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);   // knob changes arrive asynchronously

        ASSERT_EQ (processor.params.morph->getValue(), morph);
        ASSERT_EQ (w->buttonList[1]->parameter->getValue(), second);
        ASSERT_EQ (processor.params.environment->getValue(), environment);
        ASSERT_EQ (processor.params.bypass->getValue(), bypass);
        // Besides the locks, each run keeps dry at or below 0.49 and wet between 0.2 and 0.59,
        // with 1e-6 allowed for float rounding.
        ASSERT_LE (processor.params.dry->getValue(), 0.49f + 1.0e-6f);
        ASSERT_GE (processor.params.wet->getValue(), 0.2f - 1.0e-6f);
        ASSERT_LE (processor.params.wet->getValue(), 0.59f + 1.0e-6f);
        somethingChanged = somethingChanged || processor.params.decay->getValue() != before;
    }
    EXPECT_TRUE (somethingChanged);

    // Unlocked, the Environment stays among the real spaces; with no gesture files nothing breaks.
    w->actionListenerCallback ("unLockParameterAll");
    // With the gesture list emptied and the box refilled from it, randomizing must not fail, and
    // the Environment index stays below the processor's count of spaces.
    processor.gestureEntries.clear();
    w->fillGestureBox();
    for (int run = 0; run < 100; ++run)
    {
        w->randomizeParameters();
        ASSERT_LT (processor.params.environment->getIndex(), processor.environmentCount);
    }

    // Everything locked: a click changes nothing.
    w->actionListenerCallback ("LockParameterAll");
    // Pending asynchronous changes are flushed before the snapshot, so they are not mistaken for
    // changes made by the randomizer.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    juce::Array<float> values;
    for (auto* parameter : processor.getParameters())
        values.add (parameter->getValue());
    w->randomizeParameters();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    // Compared by index, in the same order the snapshot was taken; a failure names the parameter
    // that moved.
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ (processor.getParameters()[i]->getValue(), values[i]) << processor.getParameters()[i]->getName (50);
}

//==================================================================================================
TEST_F (WindowBehaviour, ADroppedFileIsCopiedIntoUserAndSelected)
{
    ASSERT_NE (w, nullptr);
    const auto desktop = dataHome.getFolder().getChildFile ("desktop");
    // The upper-case extension checks that the file filter accepts "WAV" as well as "wav".
    const auto dropped = desktop.getChildFile ("A.WAV");
    writeWav (dropped);
    // The overlay's bounds mark the gesture section, so its centre is a point inside the drop
    // area.
    const auto inside = w->dragOverlay.getBounds().getCentre();

    // Outside the gesture section nothing happens, and the overlay follows the pointer.
    const juce::StringArray files (dropped.getFullPathName());
    ASSERT_TRUE (w->isInterestedInFileDrag (files));
    w->fileDragEnter (files, inside.x, inside.y);
    EXPECT_TRUE (w->dragOverlay.isVisible());
    // (10, 10) lies outside the section, so moving there hides the overlay and a drop there copies
    // nothing.
    w->fileDragMove (files, 10, 10);
    EXPECT_FALSE (w->dragOverlay.isVisible());
    w->filesDropped (files, 10, 10);
    const auto user = w->windowSettings.getSamplesFolder().getChildFile ("User");
    EXPECT_FALSE (user.getChildFile ("A.WAV").exists());

    // A drop inside copies the file into Samples/User, hides the overlay, and selects the gesture
    // entry whose file is that copy.
    w->filesDropped (files, inside.x, inside.y);
    EXPECT_FALSE (w->dragOverlay.isVisible());
    const auto copy = user.getChildFile ("A.WAV");
    ASSERT_TRUE (copy.existsAsFile());
    const int index = processor.params.gestureType->getIndex();
    ASSERT_TRUE (juce::isPositiveAndBelow (index, processor.gestureEntries.size()));
    EXPECT_EQ (processor.gestureEntries[index].file, copy);

    // A second, different "A.WAV" keeps the first and is selected under its own new name.
    const auto other = desktop.getChildFile ("other").getChildFile ("A.WAV");
    writeWav (other);
    // Appending text makes the second file's bytes differ while keeping the same name, so it
    // cannot be treated as the first file again.
    other.appendText ("x");   // different content
    const auto firstContent = copy.loadFileAsString();
    w->filesDropped (juce::StringArray (other.getFullPathName()), inside.x, inside.y);
    // The first copy's content is unchanged, so the second file did not overwrite it; it was
    // selected under a different file in the same User folder.
    EXPECT_EQ (copy.loadFileAsString(), firstContent);
    const auto selected = processor.gestureEntries[processor.params.gestureType->getIndex()].file;
    EXPECT_NE (selected, copy);
    EXPECT_EQ (selected.getParentDirectory(), user);

    // What cannot be decoded is refused: mp3 and flac by name, a disguised file with a message.
    for (auto name : { "B.mp3", "C.flac" })
    {
        const auto file = desktop.getChildFile (name);
        file.replaceWithText ("not audio");
        EXPECT_FALSE (w->isInterestedInFileDrag (juce::StringArray (file.getFullPathName())));
        w->filesDropped (juce::StringArray (file.getFullPathName()), inside.x, inside.y);
        EXPECT_FALSE (user.getChildFile (name).exists());
    }
    EXPECT_TRUE (problems.isEmpty());

    const auto fake = desktop.getChildFile ("D.wav");
    // The name says WAV but the content does not, so the file is refused only after it is read,
    // and that refusal is reported as one problem.
    fake.replaceWithText ("ID3 an mp3 in disguise");
    w->filesDropped (juce::StringArray (fake.getFullPathName()), inside.x, inside.y);
    EXPECT_FALSE (user.getChildFile ("D.wav").exists());
    EXPECT_EQ (problems.size(), 1);
}

TEST_F (WindowBehaviour, ThePlayButtonAuditionsTheGestureUntilTheLoaderOrTheBoxEndsIt)
{
    ASSERT_NE (w, nullptr);
    auto& loader = processor.gestureLoader;
    // A non-zero start position makes the reset to zero on play visible.
    loader.previewPosition = 1234;

    // The toggle is set without notification and the handler is then called directly, so the
    // handler acts on the new toggle state exactly once.
    w->gesturePlayButton.setToggleState (true, juce::dontSendNotification);
    w->gesturePlayButton.onClick();
    EXPECT_TRUE (loader.previewing.load());
    EXPECT_EQ (loader.previewPosition.load(), 0);

    // The loader ends the audition: the button follows at the next refresh.
    loader.previewing = false;
    refresh();
    EXPECT_FALSE (w->gesturePlayButton.getToggleState());

    // Choosing a gesture ends a running audition.
    loader.previewing = true;
    // Calling the box's change handler directly, even without a new selection, stops a running
    // preview.
    w->comboBoxChanged (&w->gestureBox);
    EXPECT_FALSE (loader.previewing.load());
}

TEST_F (WindowBehaviour, OpeningTheNotificationsShowsTheNewsAndClearsTheUnreadMark)
{
    ASSERT_NE (w, nullptr);
    // The news cache lives under the fixture's temporary data folder, so the test never reads or
    // writes a real user's news.
    const auto cache = dataHome.getFolder().getChildFile ("Orvalis/Temp/News/Quirvale.ovn");
    ASSERT_TRUE (cache.getParentDirectory().createDirectory());
    ASSERT_TRUE (cache.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<OrvalisNews version=\"99.0.0\" kind=\"update\"/>\n"));
    processor.notifications.parseNewsFile();
    // The parsed file yields exactly one unread notification.
    ASSERT_EQ (processor.notifications.getUnreadCount(), 1);

    // The top bar takes the mark when it is built.
    close();
    open();
    ASSERT_NE (w, nullptr);
    EXPECT_EQ (w->notificationBadge.count, 1);

    // Showing the list fills it with every notification, marks them read, and clears the badge in
    // the same call.
    w->showNotifications();
    EXPECT_EQ (w->notificationWindow.getList().getNumEntries(), processor.notifications.getNumNotifications());
    EXPECT_EQ (processor.notifications.getUnreadCount(), 0);
    EXPECT_EQ (w->notificationBadge.count, 0);
}

//==================================================================================================
namespace
{
// Every control a user can lock, in the order of the window's lists (Bypass is always locked).
juce::Array<torvix::ControlProtocol*> lockableControls (QuirvalePluginWindow& w)
{
    // The order is knobs, then lock-enabled buttons, then boxes. Tests use an index into this list
    // to find the same control again after a reopen, which holds only while the window builds its
    // lists in the same order.
    juce::Array<torvix::ControlProtocol*> controls;
    for (auto* knob : w.knobList)
        controls.add (knob);
    // Buttons without lock support are left out; the count checked below allows five lockable
    // buttons of the window's six.
    for (auto* button : w.buttonList)
        if (button->parameterLockEnabled)
            controls.add (button);
    for (auto* box : w.boxList)
        controls.add (box);
    return controls;
}

juce::String nameOf (const torvix::ControlProtocol& control)
{
    // The name is cut to 50 characters, the same length used when lock names are compared.
    return control.parameter->getName (50);
}
} // namespace

TEST_F (WindowBehaviour, EveryLockComesBackWhenTheEditorReopensAndStaysThroughTheNextLockChange)
{
    ASSERT_NE (w, nullptr);
    const int count = lockableControls (*w).size();
    // 16 knobs, 5 lockable buttons and 3 boxes; if a control is added or removed this count
    // changes first.
    ASSERT_EQ (count, 16 + 5 + 3);

    // All at once.
    w->actionListenerCallback ("LockParameterAll");
    const auto all = lockedNames();
    close();
    open();
    for (auto* control : lockableControls (*w))
    {
        EXPECT_TRUE (control->parameterLocked) << nameOf (*control);
        // The badge must be visible after a reopen, not only the control's flag set.
        EXPECT_TRUE (control->lockIcon.isVisible()) << nameOf (*control);
    }
    EXPECT_EQ (lockedNames(), all);

    // One at a time: the reopened window shows the lock, and the next lock chosen in another
    // control keeps it in the processor's list (which presets, the host's state and the
    // randomizer follow).
    for (int i = 0; i < count; ++i)
    {
        // Each round starts with only Bypass locked, so the expected list contains the one new
        // lock.
        w->actionListenerCallback ("unLockParameterAll");
        auto* control = lockableControls (*w)[i];
        const auto name = nameOf (*control);
        control->setLocked (true);
        w->actionListenerCallback ("LockParameterUpdate");
        const auto expected = lockedNames();
        ASSERT_TRUE (expected.contains (name)) << name;

        close();
        open();
        // The control is looked up again by its index because the reopened window has new control
        // objects.
        control = lockableControls (*w)[i];
        EXPECT_TRUE (control->parameterLocked) << name;
        EXPECT_TRUE (control->lockIcon.isVisible()) << name;
        EXPECT_EQ (lockedNames(), expected) << name;

        // The second lock always goes to a different control: ER, or Decay when the control under
        // test is ER itself.
        auto& other = control == &w->erKnob ? w->decayKnob : w->erKnob;
        other.setLocked (true);
        w->actionListenerCallback ("LockParameterUpdate");
        // The second lock must add to the list and not replace it with the marks the new control
        // sees.
        EXPECT_TRUE (lockedNames().contains (name)) << name << ": " << lockedNames().joinIntoString ("|");
        EXPECT_TRUE (lockedNames().contains (nameOf (other))) << name;
    }
}

//==================================================================================================
TEST_F (WindowBehaviour, LockBadgesStayBehindThePanelsThatCoverTheWindow)
{
    ASSERT_NE (w, nullptr);
    // The panels are listed from bottom to top, so each must lie above the one before it in the
    // window's child order.
    const juce::Component* panels[] = { &w->aboutWindow, &w->notificationWindow, &w->infoPanel, &w->loadingOverlay };

    const auto expectBadgesBehindPanels = [&] (const char* after)
    {
        for (size_t i = 1; i < std::size (panels); ++i)
            EXPECT_LT (w->getIndexOfChildComponent (panels[i - 1]), w->getIndexOfChildComponent (panels[i])) << after;

        for (auto* control : lockableControls (*w))
        {
            // Only badges placed directly on the window share its child order with the panels; the
            // rest are skipped.
            if (control->lockIcon.getParentComponent() == w)
            {
                // Every such badge lies below About, the lowest panel, and so below all four
                // panels.
                EXPECT_LT (w->getIndexOfChildComponent (&control->lockIcon), w->getIndexOfChildComponent (panels[0]))
                    << after << ": " << nameOf (*control);
            }
        }
    };

    // From a control's menu, "Lock All", and a state load followed by the refresh.
    w->decayKnob.setLocked (true);
    w->actionListenerCallback ("LockParameterUpdate");
    expectBadgesBehindPanels ("a menu's lock");

    w->actionListenerCallback ("LockParameterAll");
    expectBadgesBehindPanels ("Lock All");

    w->actionListenerCallback ("unLockParameterAll");
    processor.lockedParameters = juce::StringArray ("Wet", "ER", "Bypass");
    // The locks are set in the processor's list without a message, so only the refresh puts their
    // badges on screen, and they must land behind the panels too.
    refresh();
    ASSERT_TRUE (w->wetKnob.parameterLocked);
    expectBadgesBehindPanels ("a state's locks");
}

//==================================================================================================
TEST_F (WindowBehaviour, TheRandomizersValuesReachTheParametersWhenARefreshRunsBeforeTheControlsReport)
{
    ASSERT_NE (w, nullptr);
    // Seed 7 is used for this test; the check below fails with a hint if a seed does not move the
    // Environment.
    w->getWindowRandom().setSeed (7);

    // Off the randomizer's hundredths (and free LFO rates, which are not stepped), so that every
    // knob's draw is a change.
    processor.params.lfoSync->setValueNotifyingHost (0.0f);
    for (auto* knob : w->knobList)
        knob->parameter->setValueNotifyingHost (0.555f);
    // The refresh brings every knob to 0.555 before the draw, so each knob's starting value equals
    // its parameter.
    refresh();

    std::map<torvix::TorvixKnob*, float> before;
    for (auto* knob : w->knobList)
        before[knob] = knob->parameter->getValue();
    const int environmentBefore = processor.params.environment->getIndex();

    w->randomizeParameters();

    // The knob values are read right after the draw, before the controls have reported to the
    // parameters, so they hold what the randomizer chose.
    std::map<torvix::TorvixKnob*, double> drawn;
    for (auto* knob : w->knobList)
        drawn[knob] = knob->getValue();
    const int environmentDrawn = w->environmentPictureBox.getSelectedItemIndex();
    ASSERT_NE (environmentDrawn, environmentBefore) << "pick a seed that moves the Environment";

    // The refresh tick comes first, then whatever the controls queued.
    refresh();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    refresh();

    for (auto* knob : w->knobList)
    {
        const auto name = knob->parameter->getName (50);
        EXPECT_NE (knob->parameter->getValue(), before[knob]) << name;
        // Each parameter ends both changed from 0.555 and equal to its knob's drawn value.
        EXPECT_NEAR (knob->parameter->getValue(), drawn[knob], 1.0e-6) << name;
    }
    EXPECT_EQ (processor.params.environment->getIndex(), environmentDrawn);
    EXPECT_EQ (w->environmentPictureBox.getSelectedItemIndex(), environmentDrawn);
}

//==================================================================================================
TEST_F (WindowBehaviour, TheDropOverlayLiesInFrontOfTheGestureSectionAfterAPictureRefresh)
{
    ASSERT_NE (w, nullptr);

    // Lock badges in the section: one before the refresh, one chosen after it.
    w->gestureMixKnob.setLocked (true);
    // One badge is placed before the picture refresh and one after it, so both badge creation
    // orders are checked.
    w->gestureEnableButton.setLocked (true);
    w->updateGraphics();
    // Waits until exactly one refresh has completed and the overlay is gone.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([this] { return w->getGraphicsUpdateCount() == 1 && ! w->loadingOverlay.isVisible(); }));
    w->gestureCompressorKnob.setLocked (true);

    // `fileDragEnter` only looks at the path, so this file does not have to exist.
    const auto files = juce::StringArray (dataHome.getFolder().getChildFile ("A.wav").getFullPathName());
    const auto inside = w->dragOverlay.getBounds().getCentre();
    w->fileDragEnter (files, inside.x, inside.y);
    ASSERT_TRUE (w->dragOverlay.isVisible());

    // The captions ("GESTURES", "MIX", "COMPRESSOR"), controls and badges all lie behind it.
    const int overlay = w->getIndexOfChildComponent (&w->dragOverlay);
    int behind = 0;
    for (auto* child : w->getChildren())
    {
        // Only visible children that overlap the overlay are checked; each must sit below it in
        // child order.
        if (child != &w->dragOverlay && child->isVisible() && child->getBounds().intersects (w->dragOverlay.getBounds()))
        {
            const auto* label = dynamic_cast<juce::Label*> (child);
            EXPECT_LT (w->getIndexOfChildComponent (child), overlay)
                << typeid (*child).name() << " " << (label != nullptr ? label->getText() : child->getBounds().toString());
            ++behind;
        }
    }
    // More than 15 overlapping children must be found, so the check cannot pass with nothing
    // tested.
    EXPECT_GT (behind, 15);
    w->fileDragExit (files);
}

//==================================================================================================
TEST_F (WindowBehaviour, APanelOverTheGestureSectionHidesTheDropOverlayAndTakesNoDrop)
{
    ASSERT_NE (w, nullptr);
    const auto dropped = dataHome.getFolder().getChildFile ("desktop").getChildFile ("Under.wav");
    writeWav (dropped);
    const juce::StringArray files (dropped.getFullPathName());
    const auto copy = w->windowSettings.getSamplesFolder().getChildFile ("User").getChildFile ("Under.wav");
    const auto inside = w->dragOverlay.getBounds().getCentre();
    // This badge is added to the window after the overlay was created, so it starts above the
    // overlay until the window reorders them.
    w->gestureMixKnob.setLocked (true);   // a badge in the section, raised after the overlay was made
    ASSERT_EQ (w->gestureMixKnob.lockIcon.getParentComponent(), w);

    struct Panel
    {
        const char* name;
        juce::Component* component;
        std::function<void()> open;
    };
    // Each panel is opened the way the user opens it, except loading, which is simply made
    // visible.
    const Panel panels[] = {
        { "About", &w->aboutWindow, [this] { w->aboutWindow.showWindow (1); } },
        { "notifications", &w->notificationWindow, [this] { w->showNotifications(); } },
        { "space information", &w->infoPanel, [this] { w->infoButton.onClick(); } },
        { "loading", &w->loadingOverlay, [this] { w->loadingOverlay.setVisible (true); } },
    };

    // Four panels, each opened before or during a drag, and each closed under either a move or a
    // straight drop: sixteen cases.
    for (const auto& panel : panels)
    {
        for (const bool dragFirst : { false, true })
        {
            for (const bool moveAfterClosing : { true, false })
            {
                SCOPED_TRACE (juce::String (panel.name) + (dragFirst ? ", opened during the drag" : ", opened before it")
                              + (moveAfterClosing ? ", moved after closing" : ", dropped at once after closing"));

                if (dragFirst)
                {
                    w->fileDragEnter (files, inside.x, inside.y);
                    ASSERT_TRUE (w->dragOverlay.isVisible());
                }

                panel.open();
                ASSERT_TRUE (panel.component->isVisible());
                // Opening a panel hides the overlay even when the drag started before the panel
                // opened.
                EXPECT_FALSE (w->dragOverlay.isVisible());

                if (! dragFirst)
                    w->fileDragEnter (files, inside.x, inside.y);
                w->fileDragMove (files, inside.x + 1, inside.y);
                EXPECT_FALSE (w->dragOverlay.isVisible());
                // With a panel over the section, neither the move nor the drop shows the overlay
                // or copies the file.
                w->filesDropped (files, inside.x, inside.y);
                EXPECT_FALSE (copy.exists());

                // The drop ended that drag; another one comes over the section under the panel.
                w->fileDragEnter (files, inside.x, inside.y);
                EXPECT_FALSE (w->dragOverlay.isVisible());

                // Closed under the drag, the section takes it again at once, as a drop would be
                // taken: in front of the badge, behind every panel.
                panel.component->setVisible (false);
                EXPECT_TRUE (w->dragOverlay.isVisible());
                if (moveAfterClosing)
                {
                    w->fileDragMove (files, inside.x, inside.y);
                    EXPECT_TRUE (w->dragOverlay.isVisible());
                }
                const int overlay = w->getIndexOfChildComponent (&w->dragOverlay);
                // The reshown overlay sits above the badge added late and below every panel.
                EXPECT_GT (overlay, w->getIndexOfChildComponent (&w->gestureMixKnob.lockIcon));
                for (const auto& each : panels)
                    EXPECT_LT (overlay, w->getIndexOfChildComponent (each.component)) << each.name;

                if (moveAfterClosing)
                {
                    w->fileDragExit (files);
                }
                else
                {
                    w->filesDropped (files, inside.x + 1, inside.y);
                    EXPECT_FALSE (w->dragOverlay.isVisible());
                    EXPECT_TRUE (copy.existsAsFile());
                    // The copy is deleted so that the next case's "no copy" check starts from a
                    // clean folder.
                    copy.deleteFile();
                }
            }
        }
    }

    // With every panel closed, the drop goes in as before.
    w->fileDragEnter (files, inside.x, inside.y);
    w->filesDropped (files, inside.x, inside.y);
    EXPECT_FALSE (w->dragOverlay.isVisible());
    EXPECT_TRUE (copy.existsAsFile());
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
}

//==================================================================================================
TEST_F (WindowBehaviour, DroppingTheSameFileAgainSelectsTheGestureItAlreadyHas)
{
    ASSERT_NE (w, nullptr);
    const auto desktop = dataHome.getFolder().getChildFile ("desktop");
    const auto user = w->windowSettings.getSamplesFolder().getChildFile ("User");
    const auto inside = w->dragOverlay.getBounds().getCentre();
    // Drops the file inside the section and returns the file of the gesture the drop selected.
    const auto drop = [&] (const juce::File& file)
    {
        w->filesDropped (juce::StringArray (file.getFullPathName()), inside.x, inside.y);
        return processor.gestureEntries[processor.params.gestureType->getIndex()].file;
    };

    const auto first = desktop.getChildFile ("Brush.wav");
    writeWav (first);
    const auto second = desktop.getChildFile ("other").getChildFile ("Brush.wav");   // same name, other sound
    writeWav (second);
    // Same name as the first file but different bytes, so the two drops need two different copies.
    second.appendText ("x");

    const auto firstCopy = drop (first);
    const auto secondCopy = drop (second);
    ASSERT_NE (firstCopy, secondCopy);
    const int entries = processor.gestureEntries.size();

    // Two rounds of alternate drops check that a repeat drop selects the existing copy whatever
    // was dropped just before.
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_EQ (drop (first), firstCopy) << round;
        EXPECT_EQ (drop (second), secondCopy) << round;
    }

    // Repeat drops add no file and no gesture entry: the User folder still holds just the two
    // copies.
    EXPECT_EQ (user.getNumberOfChildFiles (juce::File::findFiles), 2);
    EXPECT_EQ (processor.gestureEntries.size(), entries);
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
}

//==================================================================================================
TEST_F (WindowBehaviour, ClosingAnEditorClosesItsOwnMenusOnly)
{
    ASSERT_NE (w, nullptr);
    // A popup menu needs a real window, which needs a display server on this platform.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "a menu window needs a display (run under Xvfb)";

    // A second instance of the plug-in in the same process, with its editor open.
    QuirvaleProcessor otherProcessor;
    // A second processor and editor in the same process check that closing one editor does not
    // close menus that belong to the other.
    std::unique_ptr<QuirvaleEditor> otherEditor (dynamic_cast<QuirvaleEditor*> (otherProcessor.createEditor()));
    ASSERT_NE (otherEditor, nullptr);
    auto& other = *otherEditor->getPluginWindow();

    // No message loop runs until the checks: an open menu closes itself on its own timer when the
    // test process has no focus.
    const auto openMenu = [] (torvix::TorvixButton& button)
    {
        button.rebuildMenu();
        button.showMenu();
        // After `showMenu`, the modal component at index 0 is taken to be the menu just shown. A
        // SafePointer is used because the menu can be deleted, and it then reads as null.
        return juce::Component::SafePointer<juce::Component> (juce::Component::getCurrentlyModalComponent (0));
    };
    const auto mine = openMenu (w->softClipButton);
    const auto theirs = openMenu (other.softClipButton);
    ASSERT_NE (mine, nullptr);
    ASSERT_NE (theirs, nullptr);
    ASSERT_NE (mine.getComponent(), theirs.getComponent());
    // Each menu is a child of its own window, which is what lets closing one window find only its
    // own menus.
    ASSERT_TRUE (w->isParentOf (mine));
    ASSERT_TRUE (other.isParentOf (theirs));

    close();
    // The first window's menu is either already deleted or no longer modal; the other window's
    // menu stays open and visible.
    EXPECT_FALSE (mine != nullptr && mine->isCurrentlyModal (false));
    ASSERT_NE (theirs, nullptr);
    EXPECT_TRUE (theirs->isCurrentlyModal (false));
    EXPECT_TRUE (theirs->isVisible());

    otherEditor.reset();
    EXPECT_FALSE (theirs != nullptr && theirs->isCurrentlyModal (false));
    // Pumps messages until both menus are actually deleted, which confirms neither outlives its
    // editor.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return mine == nullptr && theirs == nullptr; }));
}

//==================================================================================================
TEST_F (WindowBehaviour, ThePadFollowsTheLfoModulatedPositionAndThePositionWithoutIt)
{
    ASSERT_NE (w, nullptr);
    auto& params = processor.params;
    params.positionX->setValueNotifyingHost (0.5f);
    params.positionY->setValueNotifyingHost (0.5f);
    params.lfoEnable->setValueNotifyingHost (1.0f);
    params.lfoX->setValueNotifyingHost (1.0f);
    params.lfoY->setValueNotifyingHost (1.0f);
    params.lfoXRate->setValueNotifyingHost (1.0f);
    params.lfoYRate->setValueNotifyingHost (0.7f);

    // Blocks are run on the test thread after `prepareToPlay`, so the LFO advances by exactly what
    // `processBlock` computes.
    processor.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    const auto run = [&] (int blocks)
    {
        for (int i = 0; i < blocks; ++i)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }
    };

    std::set<float> shown;
    for (int round = 0; round < 20; ++round)
    {
        // Two blocks of 512 samples move the LFO between refreshes, and each refresh must show the
        // processor's latest modulated X and Y.
        run (2);
        refresh();
        const float x = processor.modulatedX.load();
        const float y = processor.modulatedY.load();
        ASSERT_FLOAT_EQ (w->xyPad.getXValue(), x) << round;
        // The pad's Y runs up to `XYPadComponent::maximumY`, so the modulated value is scaled by
        // it.
        ASSERT_FLOAT_EQ (w->xyPad.getYValue(), y * XYPadComponent::maximumY) << round;
        shown.insert (w->xyPad.getXValue());
    }
    // More than five distinct X values over 20 rounds show that the dot actually follows the LFO
    // and does not stay still.
    EXPECT_GT (shown.size(), 5u) << "the dot moves with the LFO";

    // Without X depth the dot keeps the parameter's X; with the LFO off, both.
    params.lfoX->setValueNotifyingHost (0.0f);
    run (2);
    refresh();
    // With X depth at zero the pad shows the parameter's 0.5 while Y still follows the LFO.
    EXPECT_FLOAT_EQ (w->xyPad.getXValue(), 0.5f);
    EXPECT_FLOAT_EQ (w->xyPad.getYValue(), processor.modulatedY.load() * XYPadComponent::maximumY);

    params.lfoEnable->setValueNotifyingHost (0.0f);
    run (2);
    refresh();
    EXPECT_FLOAT_EQ (w->xyPad.getXValue(), 0.5f);
    EXPECT_FLOAT_EQ (w->xyPad.getYValue(), 0.5f * XYPadComponent::maximumY);
    // `releaseResources` pairs with the `prepareToPlay` above.
    processor.releaseResources();
}

//==================================================================================================
TEST_F (WindowBehaviour, ThePadShowsTheSavedPositionAndMorphWhileNoAudioFlows)
{
    // The window is not checked here because the test closes and reopens it before first use.
    auto& params = processor.params;

    // A session saved with the LFO on and moving every target of the pad.
    moveEveryPadTargetWithTheLfo();
    set (params.positionX, 0.61f);
    set (params.positionY, 0.70f);
    set (params.morph, 0.25f);
    set (params.stereoWidth, 0.4f);
    juce::MemoryBlock session;
    processor.getStateInformation (session);

    // Reopened: the host activates the plug-in, then restores the session; no block comes yet.
    close();
    // Loading the init preset first means only the restored session can bring back the saved
    // values.
    processor.loadInitPreset();
    // Following the host's order, the processor is prepared, then restored, then the editor opens,
    // and no block runs in between.
    processor.prepareToPlay (44100.0, 512);
    processor.setStateInformation (session.getData(), (int) session.getSize());
    open();
    ASSERT_NE (w, nullptr);

    // Refreshes and then compares exactly, so the pad must show each saved parameter with no LFO
    // offset applied.
    const auto showsSaved = [this, &params]
    {
        refresh();
        return w->xyPad.getXValue() == params.positionX->getValue()
            && w->xyPad.getYValue() == params.positionY->getValue() * XYPadComponent::maximumY
            && w->xyPad.getMorph() == params.morph->getValue()
            && w->xyPad.getWidthValue() == params.stereoWidth->getValue();
    };
    ASSERT_NEAR (params.positionX->getValue(), 0.61f, 1.0e-6f);
    EXPECT_TRUE (showsSaved());

    // Playing, the pad follows the LFO; stopped again, it comes back to the saved values.
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < 8; ++i)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
    }
    refresh();
    // After eight blocks the pad follows the LFO, showing the processor's modulated X and its
    // current morph.
    EXPECT_FLOAT_EQ (w->xyPad.getXValue(), processor.modulatedX.load());
    EXPECT_FLOAT_EQ (w->xyPad.getMorph(), processor.currentMorph.load());

    // Once blocks stop, the pad must come back to the saved values within the wait
    // `runMessageLoopUntil` allows.
    EXPECT_TRUE (testsupport::runMessageLoopUntil (showsSaved));
    processor.releaseResources();
}

//==================================================================================================
TEST_F (WindowBehaviour, ThePadShowsTheSavedPositionAndMorphWhileBypassedAsBlocksComeOn)
{
    ASSERT_NE (w, nullptr);
    auto& params = processor.params;

    moveEveryPadTargetWithTheLfo();
    set (params.lfoXRate, 1.0f);
    set (params.lfoYRate, 0.7f);
    set (params.positionX, 0.5f);
    set (params.positionY, 0.5f);
    set (params.morph, 0.25f);
    set (params.stereoWidth, 0.4f);

    processor.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // Runs the given number of blocks and then one refresh, so every check reads the pad right
    // after the latest audio.
    const auto runAndRefresh = [&] (int blocks)
    {
        for (int i = 0; i < blocks; ++i)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }
        refresh();
    };
    // Exact comparisons, because the pad copies the processor's modulated values directly.
    const auto showsModulated = [&]
    {
        return w->xyPad.getXValue() == processor.modulatedX.load()
            && w->xyPad.getMorph() == processor.currentMorph.load()
            && w->xyPad.getWidthValue() == processor.currentWidthModulation.load();
    };
    const auto expectSaved = [&] (const char* when)
    {
        SCOPED_TRACE (when);
        EXPECT_NEAR (w->xyPad.getXValue(), params.positionX->getValue(), 1.0e-5f);
        EXPECT_NEAR (w->xyPad.getYValue(), params.positionY->getValue() * XYPadComponent::maximumY, 1.0e-5f);
        EXPECT_FLOAT_EQ (w->xyPad.getMorph(), params.morph->getValue());
        EXPECT_FLOAT_EQ (w->xyPad.getWidthValue(), params.stereoWidth->getValue());
    };

    runAndRefresh (8);
    // Eight running blocks are enough for the pad to show the modulated values before the bypass
    // case starts.
    ASSERT_TRUE (showsModulated());

    // Bypassed, the chain stops before the LFOs while blocks still come: the LFOs' values freeze.
    set (params.bypass, 0.0f);
    runAndRefresh (8);
    // The bypass has fully taken effect before the check, so the frozen LFO state is what is under
    // test.
    ASSERT_TRUE (processor.bypassFinished);
    expectSaved ("bypassed");

    set (params.positionX, 0.2f);
    runAndRefresh (2);
    // While bypassed, a host change to Position X shows at once on the pad.
    expectSaved ("Position X set by the host");

    // A drag stays where it was let go instead of jumping back to the frozen place.
    w->xyPad.mouseDown (editortest::mouseAt (w->xyPad, { 0.7f * (float) w->xyPad.getWidth(), 0.5f * (float) w->xyPad.getHeight() }));
    ASSERT_NEAR (params.positionX->getValue(), 0.7f, 1.0e-2f);
    runAndRefresh (2);
    // After more bypassed blocks, the pad still shows the dragged position.
    expectSaved ("dragged");

    // Back on, the pad follows the LFOs again.
    set (params.bypass, 1.0f);
    runAndRefresh (8);
    EXPECT_TRUE (showsModulated());
    processor.releaseResources();
}

//==================================================================================================
TEST_F (WindowBehaviour, APresetChosenInTheBoxShowsOnEveryControlAtOnce)
{
    ASSERT_NE (w, nullptr);
    auto& params = processor.params;

    // A preset whose every value differs from what the window shows now.
    const auto setAll = [&] (float knobValue, bool buttonsOn, int environment)
    {
        for (auto* knob : w->knobList)
            knob->parameter->setValueNotifyingHost (knobValue);
        for (auto* button : w->buttonList)
            if (button->parameterLockEnabled)
                button->parameter->setValueNotifyingHost (buttonsOn ? 1.0f : 0.0f);
        // The Environment is set by index, turned into its normalised value before it is sent.
        params.environment->setValueNotifyingHost (params.environment->convertTo0to1 ((float) environment));
    };

    setAll (0.25f, true, 4);
    const auto preset = w->windowSettings.getPresetsFolder().getChildFile ("Wide Hall.ovp");
    ASSERT_TRUE (processor.savePreset (preset).wasOk());
    std::map<juce::AudioProcessorParameter*, float> saved;
    for (auto* parameter : processor.getParameters())
        saved[parameter] = parameter->getValue();

    // The second set of values differs from the saved one in every control, and the refresh makes
    // the window show them first.
    setAll (0.75f, false, 1);
    refresh();

    // The refresh tick is held, so only the load itself can move the controls.
    w->stopTimer (QuirvalePluginWindow::refreshTimerId);
    w->presetBox.refreshPresetList (false);
    ASSERT_EQ (w->presetBox.getItemCount(), 2);   // one preset, id 1
    w->presetBox.handleMenuResult (1);
    // Waits until the processor reports the preset as current, then checks the controls at once.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return processor.currentPresetPath == preset.getFullPathName(); }));

    for (auto* knob : w->knobList)
        EXPECT_NEAR (knob->getValue(), saved[knob->parameter], 1.0e-6) << knob->parameter->getName (50);
    for (auto* button : w->buttonList)
        EXPECT_EQ (button->getToggleState(), saved[button->parameter] >= 0.5f) << button->parameter->getName (50);
    EXPECT_EQ (w->environmentPictureBox.getSelectedItemIndex(), 4);
    EXPECT_EQ (w->environmentTextBox.getSelectedItemIndex(), 4);
    // The box shows the preset's name without its folder or extension.
    EXPECT_EQ (w->presetBox.getShownName(), "Wide Hall");
}

//==================================================================================================
namespace
{
// A 40 by 30 picture in one solid colour, so any pixel identifies which picture is shown.
juce::Image plainPicture (juce::Colour colour)
{
    juce::Image picture (juce::Image::RGB, 40, 30, false);
    picture.clear (picture.getBounds(), colour);
    return picture;
}

void writePicture (const juce::File& file, juce::Colour colour)
{
    // The PNG is written through a stream that closes at the end of the function, so the file is
    // complete when it returns.
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (plainPicture (colour), stream);
}
} // namespace

TEST_F (WindowBehaviour, TheGesturePictureFollowsTheChosenGestureAtTheNextRefresh)
{
    ASSERT_NE (w, nullptr);
    const auto samples = w->windowSettings.getSamplesFolder();
    ASSERT_TRUE (samples.createDirectory().wasOk());
    writeWav (samples.getChildFile ("Red_Brush.wav"));
    writePicture (samples.getChildFile ("Red.png"), juce::Colours::red);
    writeWav (samples.getChildFile ("Blue_Brush.wav"));
    writePicture (samples.getChildFile ("Blue.png"), juce::Colours::blue);
    // The scan finds the two WAV files, and the box is refilled from the new list before the index
    // is set.
    processor.scanGestureFiles (true);
    w->fillGestureBox();
    ASSERT_EQ (processor.gestureEntries.size(), 2);

    const auto centreOfPicture = [this]
    {
        const auto& picture = w->gesturePicture.getImage();
        // Reads the centre pixel, at (20, 15) for these pictures, and returns a default colour
        // when no picture is set.
        return picture.isValid() ? picture.getPixelAt (picture.getWidth() / 2, picture.getHeight() / 2) : juce::Colour();
    };

    auto* gestureType = processor.params.gestureType;
    // Going back to index 1 after 0 checks that the picture changes on every switch and not only
    // the first.
    for (int index : { 1, 0, 1 })
    {
        gestureType->setValueNotifyingHost (gestureType->convertTo0to1 ((float) index));
        refresh();
        EXPECT_EQ (w->gesturePictureIndex, index);
        EXPECT_EQ (w->gesturePicture.getImage(), processor.gestureEntries[index].picture) << index;
        // The expected colour is chosen by the entry's name, so the check holds whichever order
        // the scan lists the two files in.
        const bool blue = processor.gestureEntries[index].name.startsWith ("Blue");
        EXPECT_EQ (centreOfPicture(), blue ? juce::Colours::blue : juce::Colours::red) << index;
    }

    // An index past the scanned files shows the picture of the gesture the processor last loaded.
    processor.gesturePicture = plainPicture (juce::Colours::green);
    processor.gesturePictureChanged = true;
    // Index 5 is past the two scanned entries, so the window shows the processor's own picture and
    // clears its changed flag.
    gestureType->setValueNotifyingHost (gestureType->convertTo0to1 (5.0f));
    refresh();
    EXPECT_EQ (w->gesturePicture.getImage(), processor.gesturePicture);
    EXPECT_FALSE (processor.gesturePictureChanged);
}
