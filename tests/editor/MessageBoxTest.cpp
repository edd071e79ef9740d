// The top bar's message boxes as the window really shows them: the delete confirmation (also for
// a name too long for a line), a preset not deleted and a preset not saved, with the editor at 1x
// and at 2x. Each is drawn into a PNG beside the editor's screenshots ("message-box-*-1x.png",
// "-2x.png") and checked as a buyer would look at it: a light grey card like the editor's menus
// and panels, title and message in the product's typefaces, the text inside the card's margins
// and clear of the buttons, as much space below the buttons as above the text, and an icon wholly
// inside its column of the box (a notice draws none). Needs a display (an alert window is a
// desktop window).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "QuirvaleProcessor.h"

#include "EditorTestSupport.h"
#include "QuirvaleEditor.h"
#include "TemporaryDataHome.h"
#include "TorvixLookAndFeel.h"

namespace
{
// The light grey of the editor's menus, About window and notifications panel.
const juce::Colour panelGrey (0xffd2d2d2);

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

juce::Colour mostCommonColour (const juce::Image& picture)
{
    std::map<juce::uint32, int> counts;

    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            ++counts[picture.getPixelAt (x, y).getARGB()];

    return juce::Colour (std::max_element (counts.begin(), counts.end(),
                                           [] (auto& a, auto& b) { return a.second < b.second; })->first);
}

// Ink: whatever stands out from the box's background (text, icon, button outlines).
struct Ink
{
    const juce::Image& picture;
    juce::Colour background;

    bool at (int x, int y) const
    {
        const auto c = picture.getPixelAt (x, y);
        return std::abs (c.getRed() - background.getRed()) + std::abs (c.getGreen() - background.getGreen())
             + std::abs (c.getBlue() - background.getBlue()) >= 150;
    }
};

juce::Rectangle<int> inkBounds (const Ink& ink, juce::Rectangle<int> area)
{
    juce::Rectangle<int> found;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (ink.at (x, y))
                found = found.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : found.getUnion ({ x, y, 1, 1 });

    return found;
}

// The first run of rows with ink in the area: one line of text when the area holds only text.
juce::Rectangle<int> firstLine (const Ink& ink, juce::Rectangle<int> area)
{
    const auto top = inkBounds (ink, area).getY();
    int bottom = top;

    while (bottom < area.getBottom() && ! inkBounds (ink, area.withY (bottom).withHeight (1)).isEmpty())
        ++bottom;

    return inkBounds (ink, area.withY (top).withBottom (bottom));
}

// Every line of text in the area, top to bottom.
std::vector<juce::Rectangle<int>> allLines (const Ink& ink, juce::Rectangle<int> area)
{
    std::vector<juce::Rectangle<int>> lines;

    for (; ! inkBounds (ink, area).isEmpty(); area.setTop (lines.back().getBottom()))
        lines.push_back (firstLine (ink, area));

    return lines;
}

// The width of the text's outlines in a typeface, at the height the box asks for.
float inkWidth (const juce::Typeface::Ptr& typeface, const juce::Font& asked, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (juce::Font (typeface).withHeight (asked.getHeight()), text, 0.0f, 0.0f);
    juce::Path outlines;
    glyphs.createPath (outlines);
    return outlines.getBounds().getWidth();
}

juce::Button* findButton (juce::AlertWindow& alert, const juce::String& text)
{
    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;

    return nullptr;
}

struct ExpectedBox
{
    const char* name;
    bool hasIcon;
    juce::String title;
    juce::String messageLine;   // the message's first line, when the test knows where it wraps
    juce::String wrappedWord {};   // a word too long for a line, to be shown whole on the lines after it
};

// Saves the picture of the box now shown, at the scale the screen shows it, and checks it.
void checkBox (const ExpectedBox& expected, const char* suffix)
{
    auto* alert = modalAlert();
    ASSERT_NE (alert, nullptr) << expected.name;
    EXPECT_EQ (alert->getName(), expected.title);
    const auto where = juce::String (expected.name) + suffix;

    const auto scale = juce::Component::getApproximateScaleFactorForComponent (alert);
    const auto picture = alert->createComponentSnapshot (alert->getLocalBounds(), true, scale);
    const auto file = juce::File (QUIRVALE_SCREENSHOT_DIR).getChildFile ("message-box-" + where + ".png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (picture, stream);

    const auto logical = [scale] (int pixels) { return (float) pixels / scale; };
    const auto physical = [scale] (int units) { return juce::roundToInt ((float) units * scale); };

    const Ink ink { picture, mostCommonColour (picture) };
    EXPECT_EQ (ink.background.toString(), panelGrey.toString()) << where;

    // Inside the one-pixel outline.
    const auto inside = picture.getBounds().reduced (juce::roundToInt (scale) + 1);
    const auto content = inkBounds (ink, inside);
    const auto topMargin = logical (content.getY());
    const auto bottomMargin = logical (picture.getHeight() - content.getBottom());
    EXPECT_GE (topMargin, 14.0f) << where;
    EXPECT_NEAR (bottomMargin, topMargin, 3.0f) << where;

    // Title and message in the product's typefaces: drawn in JUCE's default sans they are some
    // ten per cent wider.
    auto& lf = alert->getLookAndFeel();
    const auto textColumn = expected.hasIcon ? inside.withLeft (juce::roundToInt (80 * scale)) : inside;
    const auto title = firstLine (ink, textColumn);
    EXPECT_NEAR (logical (title.getWidth()),
                 inkWidth (torvix::TorvixLookAndFeel::getBoldTypeface(), lf.getAlertWindowTitleFont(), expected.title), 2.5f)
        << where;

    if (expected.messageLine.isNotEmpty())
    {
        const auto message = firstLine (ink, textColumn.withTop (title.getBottom()));
        EXPECT_NEAR (logical (message.getWidth()),
                     inkWidth (torvix::TorvixLookAndFeel::getRegularTypeface(), lf.getAlertWindowMessageFont(),
                               expected.messageLine), 2.5f)
            << where;
    }

    // The text keeps the margin on the right as the icon and the title keep it on the left and
    // top, and it ends above the buttons, however long the message; the buttons stay centred
    // when the screen makes the box narrower than it asked for.
    juce::Rectangle<int> buttons;

    for (auto* child : alert->getChildren())
        if (dynamic_cast<juce::Button*> (child) != nullptr)
            buttons = buttons.isEmpty() ? child->getBounds() : buttons.getUnion (child->getBounds());

    ASSERT_FALSE (buttons.isEmpty()) << where;
    EXPECT_NEAR (buttons.getX(), alert->getWidth() - buttons.getRight(), 1) << where << ": the buttons are centred";

    if (auto* ok = findButton (*alert, "OK"), *cancel = findButton (*alert, "Cancel"); ok != nullptr && cancel != nullptr)
    {
        EXPECT_LT (ok->getX(), cancel->getX()) << where << ": OK comes first, as in JUCE's boxes";
    }

    const auto text = inkBounds (ink, textColumn.withBottom (physical (buttons.getY())));
    EXPECT_GE (logical (picture.getWidth() - text.getRight()), topMargin - 1.0f) << where << ": " << text.toString();
    EXPECT_GE (logical (physical (buttons.getY()) - text.getBottom()), topMargin) << where << ": " << text.toString();

    if (expected.wrappedWord.isNotEmpty())
    {
        // Below the title and the message's first line, the word fills the lines it is broken over.
        const auto lines = allLines (ink, textColumn.withTop (title.getBottom()).withBottom (physical (buttons.getY())));
        ASSERT_GE (lines.size(), 3u) << where;
        float wordWidth = 0.0f;

        for (size_t i = 1; i < lines.size(); ++i)
            wordWidth += logical (lines[i].getWidth());

        const auto wholeWord = inkWidth (torvix::TorvixLookAndFeel::getRegularTypeface(), lf.getAlertWindowMessageFont(),
                                         expected.wrappedWord);
        EXPECT_NEAR (wordWidth, wholeWord, 2.0f * (float) lines.size()) << where;
    }

    const auto icon = iconPixels (picture);

    if (! expected.hasIcon)
    {
        EXPECT_TRUE (icon.isEmpty()) << where << ": " << icon.toString();
        return;
    }

    // Inside the box, as far from its left edge as from its top, left of the text (which starts
    // 80 pixels in) and above the buttons.
    ASSERT_FALSE (icon.isEmpty()) << where;
    EXPECT_NEAR (logical (icon.getX()), topMargin, 3.0f) << where << ": " << icon.toString();
    EXPECT_NEAR (logical (icon.getY()), topMargin, 3.0f) << where << ": " << icon.toString();
    EXPECT_LE (logical (icon.getRight()), 80.0f) << where << ": " << icon.toString();
    EXPECT_GE (logical (icon.getWidth()), 24.0f) << where << ": " << icon.toString();

    for (auto* child : alert->getChildren())
    {
        if (dynamic_cast<juce::Button*> (child) != nullptr)
        {
            EXPECT_LT (logical (icon.getBottom()), (float) child->getY()) << where << ": " << icon.toString();
        }
    }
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

TEST (MessageBoxes, PresetBoxesLookLikeTheEditorAtOneAndTwoTimes)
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

    // A name without a space, as long as a file name allows.
    juce::String longName;
    while (longName.length() < 198)
        longName << "CathedralShimmerWash";
    longName = longName.substring (0, 198);
    const auto longPreset = w.windowSettings.getPresetsFolder().getChildFile (longName + ".ovp");
    ASSERT_TRUE (processor.savePreset (longPreset).wasOk());

    for (const int scale : { 1, 2 })
    {
        SCOPED_TRACE (scale);
        editor->setSize (1000 * scale, 500 * scale);
        const auto suffix = scale == 1 ? "-1x" : "-2x";

        // The confirmation (question icon); OK then fails to move the file: a notice without icon.
        w.topBarButtons[QuirvalePluginWindow::deleteButton].onClick();
        checkBox ({ "delete-confirmation", true, "Delete Preset", "Are you sure you want to delete Random One?" }, suffix);
        press ("OK");
        ASSERT_TRUE (testsupport::runMessageLoopUntil ([] { return modalAlert() != nullptr; }));   // shown by OK's callback
        checkBox ({ "preset-not-deleted", false, "Preset Not Deleted", {} }, suffix);
        press ("OK");
        EXPECT_TRUE (preset.existsAsFile());

        // A save into a path that cannot be a folder.
        const auto blocker = w.windowSettings.getPresetsFolder().getChildFile ("blocker.ovp");
        ASSERT_TRUE (blocker.replaceWithText ("x"));
        w.finishPresetSave (blocker.getChildFile ("inside.ovp"));
        checkBox ({ "preset-not-saved", false, "Preset Not Saved", {} }, suffix);
        press ("OK");

        // The same drawing keeps a warning icon inside a box too.
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Preset Not Deleted",
                                                "\"Random One\" could not be moved to the trash.", {}, &w);
        checkBox ({ "warning", true, "Preset Not Deleted", "\"Random One\" could not be moved to the trash." }, suffix);
        press ("OK");

        // A name far wider than the box is broken over as many lines as it takes.
        w.presetBox.selectPresetByName (longPreset.getFullPathName(), false, true);
        w.topBarButtons[QuirvalePluginWindow::deleteButton].onClick();
        checkBox ({ "delete-confirmation-long-name", true, "Delete Preset", "Are you sure you want to delete",
                    longName + "?" },
                  suffix);
        press ("Cancel");
        w.presetBox.selectPresetByName (preset.getFullPathName(), false, true);
    }

    editor.reset();
}
