#include <gtest/gtest.h>

#include "QuirvaleProcessor.h"

#include "EditorTestSupport.h"
#include "QuirvaleEditor.h"
#include "TemporaryDataHome.h"

namespace
{
class QuirvalePluginWindowTest : public testing::Test
{
protected:
    QuirvalePluginWindowTest()
    {
        editor.reset (dynamic_cast<QuirvaleEditor*> (processor.createEditor()));
        window = editor != nullptr ? editor->getPluginWindow() : nullptr;
    }

    ~QuirvalePluginWindowTest() override { editor.reset(); }

    void saveScreenshot (const juce::String& name)
    {
        const juce::File folder (QUIRVALE_SCREENSHOT_DIR);
        folder.createDirectory();
        const auto file = folder.getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk());
        juce::PNGImageFormat png;
        ASSERT_TRUE (png.writeImageToStream (editor->createComponentSnapshot (editor->getLocalBounds()), stream));
    }

    TemporaryDataHome dataHome;
    QuirvaleProcessor processor;
    std::unique_ptr<QuirvaleEditor> editor;
    QuirvalePluginWindow* window = nullptr;
};
} // namespace

TEST_F (QuirvalePluginWindowTest, WritesScreenshotsAtOneAndTwoTimes)
{
    ASSERT_NE (window, nullptr);
    editor->setSize (1000, 500);
    saveScreenshot ("editor-1x.png");
    editor->setSize (2000, 1000);
    saveScreenshot ("editor-2x.png");
}
