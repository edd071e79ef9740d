// The top bar's preset actions against a presets folder that changes under the window: a preset
// chosen from a list that is no longer true, and a save over an existing file named without its
// extension.
#include "OpenWindowTest.h"

namespace
{
class PresetActions : public OpenWindowTest
{
protected:
    // Saves a preset whose Stereo Width tells it apart from the others.
    juce::File savePreset (const juce::String& fileName, float width)
    {
        const auto file = folder().getChildFile (fileName);
        processor.params.stereoWidth->setValueNotifyingHost (width);
        EXPECT_TRUE (processor.savePreset (file).wasOk());
        return file;
    }

    juce::File folder() const { return w->windowSettings.getPresetsFolder(); }

    void dispatchChanges() { w->presetBox.dispatchPendingMessages(); }
};
} // namespace

TEST_F (PresetActions, PresetDeletedOutsideTheEditorLoadsNothingAndIsReported)
{
    ASSERT_NE (w, nullptr);
    const auto a = savePreset ("a.ovp", 0.1f);
    const auto b = savePreset ("b.ovp", 0.2f);
    const auto c = savePreset ("c.ovp", 0.3f);
    w->presetBox.refreshPresetList (false);

    w->presetBox.handleMenuResult (1);
    dispatchChanges();
    ASSERT_EQ (processor.currentPresetPath, a.getFullPathName());
    ASSERT_NEAR (processor.params.stereoWidth->getValue(), 0.1f, 1.0e-6f);

    // b goes while the menu that lists it is open; choosing it loads neither b nor c.
    ASSERT_TRUE (b.deleteFile());
    w->presetBox.handleMenuResult (2);
    dispatchChanges();
    EXPECT_EQ (processor.currentPresetPath, a.getFullPathName());
    EXPECT_NEAR (processor.params.stereoWidth->getValue(), 0.1f, 1.0e-6f);
    ASSERT_EQ (problems.size(), 1);
    EXPECT_TRUE (problems[0].startsWith ("Preset Not Found")) << problems[0];
    EXPECT_TRUE (problems[0].contains ("\"b\"")) << problems[0];
    EXPECT_EQ (w->presetBox.getShownName(), "a");

    // Delete asks about what is shown and loaded, not about c.
    w->topBarButtons[QuirvalePluginWindow::deleteButton].onClick();
    ASSERT_EQ (questions.size(), 1);
    EXPECT_TRUE (questions[0].endsWith ("Are you sure you want to delete a?")) << questions[0];

    // Next walks the new list: c.
    w->topBarButtons[QuirvalePluginWindow::nextButton].onClick();
    dispatchChanges();
    EXPECT_EQ (processor.currentPresetPath, c.getFullPathName());
    EXPECT_NEAR (processor.params.stereoWidth->getValue(), 0.3f, 1.0e-6f);
}

TEST_F (PresetActions, NameTypedWithoutTheExtensionAsksBeforeOverwriting)
{
    ASSERT_NE (w, nullptr);
    const auto existing = savePreset ("A.ovp", 0.1f);
    const auto before = existing.loadFileAsString();
    processor.params.stereoWidth->setValueNotifyingHost (0.9f);

    // "A" typed where A.ovp exists: asked first, the file unchanged until the answer.
    w->finishPresetSave (folder().getChildFile ("A"));
    ASSERT_EQ (questions.size(), 1);
    EXPECT_TRUE (questions[0].contains (existing.getFullPathName())) << questions[0];
    EXPECT_EQ (existing.loadFileAsString(), before);
    EXPECT_NE (processor.currentPresetPath, existing.getFullPathName());

    pendingConfirmation();
    EXPECT_NE (existing.loadFileAsString(), before);
    EXPECT_EQ (processor.currentPresetPath, existing.getFullPathName());
    EXPECT_EQ (w->presetBox.getCurrentPresetName(), existing.getFullPathName());
    EXPECT_EQ (questions.size(), 1);

    // The full name was asked about by the chooser; a new name needs no question. A dot in the
    // name is part of it, not an extension to replace.
    w->finishPresetSave (existing);
    w->finishPresetSave (folder().getChildFile ("Warm v1.2"));
    EXPECT_EQ (questions.size(), 1);
    EXPECT_TRUE (folder().getChildFile ("Warm v1.2.ovp").existsAsFile());
    EXPECT_FALSE (folder().getChildFile ("Warm v1.ovp").exists());

    // An answer that comes after the window closed saves nothing.
    const auto other = savePreset ("B.ovp", 0.2f);
    const auto otherBefore = other.loadFileAsString();
    processor.params.stereoWidth->setValueNotifyingHost (0.7f);
    w->finishPresetSave (folder().getChildFile ("B"));
    ASSERT_EQ (questions.size(), 2);
    auto late = std::move (pendingConfirmation);
    editor.reset();
    late();
    EXPECT_EQ (other.loadFileAsString(), otherBefore);
}

TEST_F (PresetActions, AfterADeleteTheBoxDeleteAndSaveAgree)
{
    ASSERT_NE (w, nullptr);
    const auto warm = savePreset ("Warm v1.2.ovp", 0.1f);
    const auto x = savePreset ("x.ovp", 0.2f);
    const auto y = savePreset ("y.ovp", 0.3f);
    w->presetBox.refreshPresetList (false);
    w->presetBox.handleMenuResult (1);
    dispatchChanges();
    ASSERT_EQ (processor.currentPresetPath, warm.getFullPathName());

    // Delete, OK: the file is in the desktop trash (of the test's data home), the list has lost
    // it at once, and the box, the saved state, Delete and Save all name no preset file.
    w->topBarButtons[QuirvalePluginWindow::deleteButton].onClick();
    ASSERT_EQ (questions.size(), 1);
    EXPECT_EQ (questions[0], "Are you sure you want to delete Warm v1.2?");
    pendingConfirmation();
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
    EXPECT_FALSE (warm.exists());
    EXPECT_TRUE (dataHome.getFolder().getChildFile ("Trash/files/Warm v1.2.ovp").existsAsFile());

    EXPECT_EQ (w->presetBox.getPresetPaths(), juce::StringArray (x.getFullPathName(), y.getFullPathName()));
    EXPECT_FALSE (w->presetBox.isTimerRunning());
    EXPECT_EQ (w->presetBox.getShownName(), "Init");
    EXPECT_EQ (w->presetBox.getCurrentPresetName(), "");
    EXPECT_EQ (processor.currentPresetPath, "Init");
    EXPECT_EQ (w->proposedPresetFile(), folder().getChildFile ("User"));

    w->topBarButtons[QuirvalePluginWindow::deleteButton].onClick();
    ASSERT_EQ (problems.size(), 1);
    EXPECT_EQ (problems[0], "Delete Preset: \"Init\" is not a preset file and cannot be deleted.");
    EXPECT_EQ (questions.size(), 1);

    // Id 1 of a menu opened now is x, the first preset left: no preset is missing.
    w->presetBox.handleMenuResult (1);
    dispatchChanges();
    EXPECT_EQ (processor.currentPresetPath, x.getFullPathName());
    EXPECT_EQ (problems.size(), 1);

    // Deleted while the box had moved on: the box stays on its preset, at that preset's new id.
    w->topBarButtons[QuirvalePluginWindow::deleteButton].onClick();
    ASSERT_EQ (questions.size(), 2);
    w->topBarButtons[QuirvalePluginWindow::nextButton].onClick();
    dispatchChanges();
    ASSERT_EQ (w->presetBox.getCurrentIndex(), 2);
    pendingConfirmation();
    EXPECT_FALSE (x.exists());
    EXPECT_EQ (w->presetBox.getShownName(), "y");
    EXPECT_EQ (w->presetBox.getCurrentIndex(), 1);
    EXPECT_EQ (w->presetBox.getCurrentPresetName(), y.getFullPathName());
    EXPECT_EQ (processor.currentPresetPath, y.getFullPathName());
}

TEST_F (PresetActions, APresetGoneBeforeTheWindowOpenedIsNamedAndSaidToBeGone)
{
    ASSERT_NE (w, nullptr);
    const auto cold = savePreset ("Cold.ovp", 0.1f);
    processor.currentPresetPath = cold.getFullPathName();
    close();
    ASSERT_TRUE (cold.deleteFile());
    open();
    ASSERT_NE (w, nullptr);

    // The session's preset is named as the box shows it: Delete says it is gone, Save proposes
    // its name among the user's presets.
    EXPECT_EQ (w->presetBox.getShownName(), "Cold");
    EXPECT_EQ (w->presetBox.getCurrentPresetName(), cold.getFullPathName());
    w->topBarButtons[QuirvalePluginWindow::deleteButton].onClick();
    EXPECT_TRUE (questions.isEmpty());
    ASSERT_EQ (problems.size(), 1);
    EXPECT_EQ (problems[0], "Delete Preset: The preset \"Cold\" no longer exists, so there is nothing to delete.");
    EXPECT_EQ (w->proposedPresetFile(), folder().getChildFile ("User/Cold.ovp"));

    // Gone between the question and OK: the failure says so, and nothing else changes.
    const auto warm = savePreset ("Warm.ovp", 0.2f);
    w->presetBox.selectPresetByName (warm.getFullPathName(), false, true);
    w->topBarButtons[QuirvalePluginWindow::deleteButton].onClick();
    ASSERT_EQ (questions.size(), 1);
    ASSERT_TRUE (warm.deleteFile());
    pendingConfirmation();
    ASSERT_EQ (problems.size(), 2);
    EXPECT_EQ (problems[1], "Preset Not Deleted: The preset \"Warm\" no longer exists, so there is nothing to delete.");
    EXPECT_EQ (w->presetBox.getCurrentPresetName(), warm.getFullPathName());
}
