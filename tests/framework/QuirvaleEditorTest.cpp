/*
 * Tests how the editor scales its window and saves its settings. The editor takes its size from
 * the processor's windowScale, keeps the plugin window at its 1000×500 base bounds under a scale
 * transform, and writes the settings file after a delay timer or when it closes. Each test gets a
 * fresh data home and processor. The tests call timerCallback directly to run the delayed save
 * without waiting for the timer.
 */
#include <gtest/gtest.h>

#include "QuirvaleProcessor.h"

#include "QuirvaleEditor.h"
#include "TemporaryDataHome.h"

namespace
{
class QuirvaleEditorTest : public testing::Test
{
protected:
    std::unique_ptr<QuirvaleEditor> openEditor()
    {
        // The dynamic_cast gives null if createEditor returns another type; each test checks this
        // before use.
        return std::unique_ptr<QuirvaleEditor> (dynamic_cast<QuirvaleEditor*> (processor.createEditor()));
    }

    juce::File settingsFile() { return juce::File (processor.globalSettings.getSettingsFile()); }

    // A mouse event at the origin of the component with the given click count. Its event time and
    // press time are the same moment.
    juce::MouseEvent clickOn (juce::Component& component, int clicks)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &component, &component, now, {}, now, clicks, false };
    }

    TemporaryDataHome dataHome;
    QuirvaleProcessor processor;
};
} // namespace

// At scale 0.75 the editor is 750×375, while the window keeps its 1000×500 bounds and is shrunk by
// a 0.75 transform.
TEST_F (QuirvaleEditorTest, OpensAtTheStoredScaleWithTheWindowAtBaseSize)
{
    processor.windowScale = 0.75;
    auto editor = openEditor();
    ASSERT_NE (editor, nullptr);

    EXPECT_EQ (editor->getWidth(), 750);
    EXPECT_EQ (editor->getHeight(), 375);

    auto* window = editor->getPluginWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (0, 0, 1000, 500));
    EXPECT_EQ (window->getTransform().mat00, 0.75f);
    EXPECT_EQ (window->getTransform().mat11, 0.75f);
    EXPECT_EQ (&window->getLookAndFeel(), processor.lookAndFeel.get());

    EXPECT_TRUE (window->isTimerRunning (QuirvalePluginWindow::refreshTimerId));
    EXPECT_EQ (window->getTimerInterval (QuirvalePluginWindow::refreshTimerId), processor.editorRefreshInterval);

    // Opening arms the delayed save.
    EXPECT_TRUE (editor->isTimerRunning());
    EXPECT_EQ (editor->getTimerInterval(), QuirvaleEditor::resizeSaveDelayMs);
}

// The scale is width / 1000, kept within 0.5 to 2.0: 1600 gives 1.6, 400 gives 0.5, and 3000 gives
// 2.0. The window transform follows each change.
TEST_F (QuirvaleEditorTest, ResizeStoresTheClampedScale)
{
    auto editor = openEditor();
    ASSERT_NE (editor, nullptr);

    const struct
    {
        int width;
        double scale;
    } cases[] = { { 1600, 1.6 }, { 1250, 1.25 }, { 400, 0.5 }, { 3000, 2.0 } };

    for (const auto& c : cases)
    {
        editor->setSize (c.width, c.width / 2);
        EXPECT_DOUBLE_EQ (processor.windowScale, c.scale) << c.width;
        EXPECT_FLOAT_EQ (editor->getPluginWindow()->getTransform().mat00, (float) c.scale) << c.width;
    }

    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getFixedAspectRatio(), 2.0);
    EXPECT_EQ (constrainer->getMaximumWidth(), 2000);
    EXPECT_EQ (constrainer->getMinimumHeight(), 250);
}

// timerCallback writes every editor setting and stops the timer. Bools are stored as "1" or "0".
TEST_F (QuirvaleEditorTest, DelayedSaveWritesTheEditorSettings)
{
    processor.brightness = 0.25f;
    processor.contrast = -0.1f;
    processor.invertedRoom = false;
    processor.loadIrInAudioThread = true;

    auto editor = openEditor();
    ASSERT_NE (editor, nullptr);
    editor->setSize (1500, 750);
    editor->timerCallback();

    EXPECT_FALSE (editor->isTimerRunning());

    const auto saved = juce::XmlDocument::parse (settingsFile());
    ASSERT_NE (saved, nullptr);
    EXPECT_DOUBLE_EQ (saved->getDoubleAttribute ("WindowSize"), 1.5);
    EXPECT_NEAR (saved->getDoubleAttribute ("Brightness"), 0.25, 1.0e-6);
    EXPECT_NEAR (saved->getDoubleAttribute ("Contrast"), -0.1, 1.0e-6);
    EXPECT_EQ (saved->getStringAttribute ("LoadIRinAudioThread"), "1");
    EXPECT_EQ (saved->getStringAttribute ("InvertedRoom"), "0");
}

// Closing the first editor with a save still pending writes the new size.
TEST_F (QuirvaleEditorTest, ClosingBeforeTheDelayedSaveStillSavesTheNewSize)
{
    {
        auto editor = openEditor();
        ASSERT_NE (editor, nullptr);
        editor->setSize (1500, 750);
    }

    EXPECT_DOUBLE_EQ (processor.windowScale, 1.5);
    const auto saved = juce::XmlDocument::parse (settingsFile());
    ASSERT_NE (saved, nullptr);
    EXPECT_DOUBLE_EQ (saved->getDoubleAttribute ("WindowSize"), 1.5);

    // With no save pending, closing writes nothing.
    {
        auto editor = openEditor();
        ASSERT_NE (editor, nullptr);
        // Running the save now leaves nothing pending. The brightness change made afterwards is
        // then not written, so the file keeps the 0.0 saved by the first editor.
        editor->timerCallback();
        processor.brightness = 0.3f;
    }

    const auto unchanged = juce::XmlDocument::parse (settingsFile());
    ASSERT_NE (unchanged, nullptr);
    EXPECT_NEAR (unchanged->getDoubleAttribute ("Brightness"), 0.0, 1.0e-6);
}

// Only a double click on the resizable corner resets the size. The reset gives 1000×500 and scale
// 1.0, and arms the save with resetSaveDelayMs.
TEST_F (QuirvaleEditorTest, DoubleClickOnTheCornerRestoresTheBaseSize)
{
    auto editor = openEditor();
    ASSERT_NE (editor, nullptr);
    ASSERT_NE (editor->resizableCorner, nullptr);

    editor->setSize (1500, 750);
    editor->mouseDown (clickOn (*editor->getPluginWindow(), 2));   // elsewhere: nothing
    EXPECT_EQ (editor->getWidth(), 1500);

    editor->mouseDown (clickOn (*editor->resizableCorner, 1));     // single click: nothing
    EXPECT_EQ (editor->getWidth(), 1500);

    editor->mouseDown (clickOn (*editor->resizableCorner, 2));
    EXPECT_EQ (editor->getWidth(), 1000);
    EXPECT_EQ (editor->getHeight(), 500);
    EXPECT_DOUBLE_EQ (processor.windowScale, 1.0);
    EXPECT_EQ (editor->getTimerInterval(), QuirvaleEditor::resetSaveDelayMs);

    editor->timerCallback();
    const auto saved = juce::XmlDocument::parse (settingsFile());
    ASSERT_NE (saved, nullptr);
    EXPECT_DOUBLE_EQ (saved->getDoubleAttribute ("WindowSize"), 1.0);
}

// The callback outlives the editor; calling it after the window is destroyed must have no effect.
TEST_F (QuirvaleEditorTest, PictureCallbackRunsOnlyWhileTheWindowExists)
{
    auto editor = openEditor();
    ASSERT_NE (editor, nullptr);

    auto callback = editor->getPluginWindow()->makeUpdateGraphicsCallback();
    callback();
    EXPECT_EQ (editor->getPluginWindow()->getGraphicsUpdateCount(), 1);

    editor.reset();
    callback();   // the window is gone: must do nothing
}
