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
    ASSERT_EQ (processor.currentPresetName, a.getFullPathName());
    ASSERT_NEAR (processor.params.stereoWidth->getValue(), 0.1f, 1.0e-6f);

    // b goes while the menu that lists it is open; choosing it loads neither b nor c.
    ASSERT_TRUE (b.deleteFile());
    w->presetBox.handleMenuResult (2);
    dispatchChanges();
    EXPECT_EQ (processor.currentPresetName, a.getFullPathName());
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
    EXPECT_EQ (processor.currentPresetName, c.getFullPathName());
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
    EXPECT_NE (processor.currentPresetName, existing.getFullPathName());

    pendingConfirmation();
    EXPECT_NE (existing.loadFileAsString(), before);
    EXPECT_EQ (processor.currentPresetName, existing.getFullPathName());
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
