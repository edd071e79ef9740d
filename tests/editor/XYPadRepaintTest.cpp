// The pad repaints only when something it draws changes: the refresh timer mirrors the parameters
// into it 18 times a second and the pointer sends it every motion event.
#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "XYPadComponent.h"

using editortest::mouseAt;

namespace
{
// Counts the repaints requested of the component it is attached to.
struct RepaintCounter : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++count; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { ++count; return true; }
    void releaseResources() override {}

    int count = 0;
};

class XYPadRepaintTest : public testing::Test
{
protected:
    XYPadRepaintTest()
    {
        pad.setBounds (0, 0, 200, 120);
        pad.setVisible (true);
        pad.setPosition (0.5f, 0.5f);   // the dot at (100, 60)
        pad.setMorph (0.5f);
        pad.setWidth (0.5f);
        pad.setCachedComponentImage (counter);   // the pad owns it from here
    }

    int repaintsAfter (const std::function<void()>& action)
    {
        const int before = counter->count;
        action();
        return counter->count - before;
    }

    XYPadComponent pad;
    RepaintCounter* counter = new RepaintCounter();
};
} // namespace

TEST_F (XYPadRepaintTest, MirroredValuesRepaintOnlyWhenTheyChange)
{
    EXPECT_EQ (repaintsAfter ([this] { pad.setPosition (0.5f, 0.5f); pad.setMorph (0.5f); pad.setWidth (0.5f); }), 0);
    EXPECT_EQ (repaintsAfter ([this] { pad.setPosition (0.5f, 0.9f); }), 1);
    EXPECT_EQ (repaintsAfter ([this] { pad.setPosition (0.5f, 1.5f); }), 0);   // clamped to the same 2/3
    EXPECT_EQ (repaintsAfter ([this] { pad.setPosition (0.5f, 0.5f); }), 1);
    EXPECT_EQ (repaintsAfter ([this] { pad.setPosition (0.25f, 0.5f); }), 1);
    EXPECT_EQ (repaintsAfter ([this] { pad.setMorph (0.75f); }), 1);
    EXPECT_EQ (repaintsAfter ([this] { pad.setWidth (0.0f); }), 1);
}

TEST_F (XYPadRepaintTest, PointerRepaintsOnlyWhenTheHaloAppearsOrGoes)
{
    const auto move = [this] (float x, float y) { return repaintsAfter ([&] { pad.mouseMove (mouseAt (pad, { x, y })); }); };

    EXPECT_EQ (repaintsAfter ([this] { pad.mouseEnter (mouseAt (pad, { 10.0f, 10.0f })); }), 0);
    EXPECT_EQ (move (20.0f, 10.0f), 0);
    EXPECT_EQ (move (150.0f, 100.0f), 0);
    EXPECT_EQ (move (107.0f, 53.0f), 1);   // onto the dot's hover square
    EXPECT_TRUE (pad.isHovered());
    EXPECT_EQ (move (100.0f, 60.0f), 0);   // still on it
    EXPECT_EQ (move (108.0f, 60.0f), 1);   // off it
    EXPECT_EQ (repaintsAfter ([this] { pad.mouseExit (mouseAt (pad, { 300.0f, 60.0f })); }), 0);
    EXPECT_EQ (move (100.0f, 60.0f), 1);
    EXPECT_EQ (repaintsAfter ([this] { pad.mouseExit (mouseAt (pad, { 300.0f, 60.0f })); }), 1);
    EXPECT_FALSE (pad.isHovered());
}
