// The top bar's message boxes as the window really shows them: the delete confirmation, a preset
// not deleted and a preset not saved. Each is drawn into a PNG beside the editor's screenshots
// ("message-box-*.png") and checked: an icon lies wholly inside its column of the box, a notice
// draws none. Needs a display (an alert window is a desktop window).
#include <gtest/gtest.h>

#include "QuirvaleProcessor.h"

#include "EditorTestSupport.h"
#include "QuirvaleEditor.h"
#include "TemporaryDataHome.h"

namespace
{
juce::AlertWindow* modalAlert()
{
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}

// The box's coloured pixels: the icon is the only saturated thing in a box of greys.
juce::Rectangle<int> iconPixels (const juce::Image& picture)
{
    juce::Rectangle<int> found;

    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            const auto c = picture.getPixelAt (x, y);
            const auto high = juce::jmax (c.getRed(), c.getGreen(), c.getBlue());
            const auto low = juce::jmin (c.getRed(), c.getGreen(), c.getBlue());

            if (high - low >= 48)
                found = found.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : found.getUnion ({ x, y, 1, 1 });
        }

    return found;
}

int buttonsTop (juce::AlertWindow& alert)
{
    int top = alert.getHeight();

    for (auto* child : alert.getChildren())
        if (dynamic_cast<juce::Button*> (child) != nullptr)
            top = juce::jmin (top, child->getY());

    return top;
}

juce::Button* findButton (juce::AlertWindow& alert, const juce::String& text)
{
    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;

    return nullptr;
}

// Saves the picture of the box now shown and checks where its icon lies.
void checkBox (const juce::String& name, bool hasIcon)
{
    auto* alert = modalAlert();
    ASSERT_NE (alert, nullptr) << name;

    const auto picture = alert->createComponentSnapshot (alert->getLocalBounds());
    const auto file = juce::File (QUIRVALE_SCREENSHOT_DIR).getChildFile ("message-box-" + name + ".png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (picture, stream);

    const auto icon = iconPixels (picture);

    if (! hasIcon)
    {
        EXPECT_TRUE (icon.isEmpty()) << name << ": " << icon.toString();
        return;
    }

    // Inside the box with a margin, left of the text (which starts 80 pixels in) and above the buttons.
    ASSERT_FALSE (icon.isEmpty()) << name;
    EXPECT_TRUE (alert->getLocalBounds().reduced (4).contains (icon)) << name << ": " << icon.toString();
    EXPECT_LE (icon.getRight(), 80) << name << ": " << icon.toString();
    EXPECT_LT (icon.getBottom(), buttonsTop (*alert)) << name << ": " << icon.toString();
    EXPECT_GE (icon.getWidth(), 24) << name << ": " << icon.toString();
}

void press (const juce::String& buttonText)
{
    auto* alert = modalAlert();
    ASSERT_NE (alert, nullptr);
    auto* button = findButton (*alert, buttonText);
    ASSERT_NE (button, nullptr) << buttonText;
    button->triggerClick();
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([alert] { return modalAlert() != alert; }));
}
} // namespace

TEST (MessageBoxes, PresetBoxesDrawTheirIconInsideTheBox)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "an alert window needs a display";

    TemporaryDataHome dataHome;
    QuirvaleProcessor processor;
    std::unique_ptr<QuirvaleEditor> editor (dynamic_cast<QuirvaleEditor*> (processor.createEditor()));
    ASSERT_NE (editor, nullptr);
    auto& w = *editor->getPluginWindow();

    const auto preset = w.windowSettings.getPresetsFolder().getChildFile ("Random One.ovp");
    ASSERT_TRUE (processor.savePreset (preset).wasOk());
    w.presetBox.selectPresetByName (preset.getFullPathName(), false, true);
    w.trashMover = [] (const juce::File&) { return false; };

    // The confirmation (question icon); OK then fails to move the file: a notice without icon.
    w.topBarButtons[QuirvalePluginWindow::deleteButton].onClick();
    checkBox ("delete-confirmation", true);
    press ("OK");
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([] { return modalAlert() != nullptr; }));   // shown by OK's callback
    EXPECT_EQ (modalAlert()->getName(), "Preset Not Deleted");
    checkBox ("preset-not-deleted", false);
    press ("OK");
    EXPECT_TRUE (preset.existsAsFile());

    // A save into a path that cannot be a folder.
    const auto blocker = w.windowSettings.getPresetsFolder().getChildFile ("blocker.ovp");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    w.finishPresetSave (blocker.getChildFile ("inside.ovp"));
    ASSERT_NE (modalAlert(), nullptr);
    EXPECT_EQ (modalAlert()->getName(), "Preset Not Saved");
    checkBox ("preset-not-saved", false);
    press ("OK");

    // The same drawing keeps a warning icon inside a box too.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Preset Not Deleted",
                                            "\"Random One\" could not be moved to the trash.", {}, &w);
    checkBox ("warning", true);
    press ("OK");

    editor.reset();
}
