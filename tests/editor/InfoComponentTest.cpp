/*
 * Tests InfoComponent, the panel that shows a space's record with three photos, a title, a place
 * label on a map and a description. A fixture places the panel as a hidden child of a 1000 by 500
 * parent at fixed bounds, so its layout yields the exact rectangles checked here. The tests cover
 * how showRecord fills the labels and arranges the photos for each space's layout, where the text
 * and map sit, which clicks close the panel, and the map's hover alpha. finishFade pumps the
 * message loop until the panel's fade has settled.
 */
#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "InfoComponent.h"
#include "SharedData.h"

namespace
{
class InfoComponentTest : public testing::Test
{
protected:
    InfoComponentTest()
    {
        parent.setBounds (0, 0, 1000, 500);
        parent.addChildComponent (panel);
        // Fixed bounds make the child layout the same on every run, which the pixel rectangles
        // below depend on.
        panel.setBounds (30, 46, 940, 451);
    }

    void finishFade()
    {
        // The fade has ended once the panel is either hidden or fully opaque.
        testsupport::runMessageLoopUntil ([this] { return ! panel.isVisible() || panel.getAlpha() == 1.0f; });
    }

    // The shared instance supplies the space records the panel shows.
    std::shared_ptr<SharedData> shared = SharedData::getInstance();
    juce::Component parent;
    InfoComponent panel;
};
} // namespace

TEST_F (InfoComponentTest, PlacesThePhotosForEachSpacesLayout)
{
    // The two arrangements mirror each other: the tall photo on the left with two stacked on the
    // right, or the reverse.
    const juce::Rectangle<int> tallLeft[] = { { 10, 11, 286, 430 }, { 306, 11, 280, 210 }, { 306, 230, 280, 210 } };
    const juce::Rectangle<int> tallRight[] = { { 10, 11, 280, 210 }, { 10, 230, 280, 210 }, { 300, 11, 286, 430 } };

    // Environments 4 and 5 are the Cisternone, the one space with its tall photo on the right;
    // switching back and forth re-places all three photos.
    for (int space : { 2, 0, 2, 1 })
    {
        const auto& record = shared->spaces[(size_t) space];
        panel.showRecord (record);
        EXPECT_EQ (panel.title.getText(), record.name);
        EXPECT_EQ (panel.place.getText(), record.place);
        EXPECT_EQ (panel.text.getText(), record.description);
        EXPECT_TRUE (panel.isVisible());

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (panel.photos[i].getBounds(), space == 2 ? tallRight[i] : tallLeft[i]) << space << " " << i;
    }

    // Record 2 is the only one shown here with layout 1, which selects the tall-right arrangement.
    EXPECT_EQ (shared->spaces[2].layout, 1);
    EXPECT_TRUE (shared->spaces[2].name.containsIgnoreCase ("Cisternone"));
}

TEST_F (InfoComponentTest, TheMapAndTextFitInsideThePanel)
{
    EXPECT_EQ (panel.title.getBounds(), juce::Rectangle<int> (597, 10, 332, 24));
    EXPECT_EQ (panel.text.getBounds(), juce::Rectangle<int> (597, 32, 332, 228));
    EXPECT_TRUE (panel.getLocalBounds().contains (panel.map.getBounds()));
    EXPECT_EQ (panel.map.getX(), 630);
    EXPECT_EQ (panel.map.getY(), 237);
    EXPECT_TRUE (panel.map.getBounds().contains (panel.place.getBounds().getCentre()));
}

TEST_F (InfoComponentTest, AClickOnAPhotoClosesAndAClickInTheTextDoesNot)
{
    panel.showRecord (shared->spaces[0]);
    finishFade();
    ASSERT_EQ (panel.getAlpha(), 1.0f);

    // Clicks in the description and on the place name stay with those children.
    EXPECT_EQ (panel.getComponentAt (panel.text.getBounds().getCentre()), &panel.text);
    EXPECT_EQ (panel.getComponentAt (panel.place.getBounds().getCentre()), &panel.place);

    // Photos and the title pass their clicks to the panel, which fades out.
    const auto onPhoto = panel.photos[0].getBounds().getCentre();
    ASSERT_EQ (panel.getComponentAt (onPhoto), &panel);
    EXPECT_EQ (panel.getComponentAt (panel.title.getBounds().getCentre()), &panel);
    panel.mouseDown (editortest::mouseAt (panel, onPhoto.toFloat()));
    // Checked straight after mouseDown without pumping the message loop, so the panel is hidden
    // synchronously.
    EXPECT_FALSE (panel.isVisible());
}

TEST_F (InfoComponentTest, MapLightsUpUnderTheMouse)
{
    // The map rests at 0.6 alpha, goes to full under the mouse and settles at 0.85 after it
    // leaves; the tolerance is one 8-bit alpha step.
    EXPECT_NEAR (panel.map.getAlpha(), 0.6f, 1.0f / 255.0f);
    const auto event = editortest::mouseAt (panel.map, { 1.0f, 1.0f });
    panel.map.mouseEnter (event);
    EXPECT_FLOAT_EQ (panel.map.getAlpha(), 1.0f);
    panel.map.mouseExit (event);
    EXPECT_NEAR (panel.map.getAlpha(), 0.85f, 1.0f / 255.0f);
}
