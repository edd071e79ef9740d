#include <gtest/gtest.h>

#include "NotificationEntry.h"
#include "NotificationWindow.h"
#include "PanelTestSupport.h"

using torvix::NotificationList;
using torvix::NotificationWindow;
using Entry = torvix::NotificationList::NotificationEntry;

namespace
{
class NotificationWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // hold adds the window as a hidden child covering the whole stage, so a test must open it
        // before it is visible.
        editor.hold (window);
        window.setAnchor (913, 15);
    }

    // Each row gets a "#" link, which counts as no link, and the "news" icon.
    void addRows (int count)
    {
        for (int i = 0; i < count; ++i)
            list().addEntry ("Title " + juce::String (i + 1), "Text of row " + juce::String (i + 1), "#", "news");
    }

    NotificationList& list() { return window.getList(); }

    panel_test::OverlayStage editor;
    NotificationWindow window { 300 };
};
} // namespace

// Each row is 64 px tall. One row gives a 65 px panel and two give 129; from three rows the height
// stays at 129 and a scroll bar appears, widening the panel from 289 to 299 px while the list
// stays 282 px wide.
TEST_F (NotificationWindowTest, PanelSizeFollowsTheRowCount)
{
    const struct
    {
        int rows;
        int drawnWidth, drawnHeight;
        bool scrollBar;
    } cases[] = {
        { 1, 289, 65, false },
        { 2, 289, 129, false },
        { 3, 299, 129, true },
        { 5, 299, 129, true },
    };

    for (const auto& c : cases)
    {
        list().clear();
        addRows (c.rows);
        window.updateHeightForCount (1);

        const auto panel = window.getPanelBounds();
        // With a scroll bar the right edge is 912, one left of the anchor; without one it moves 10
        // px further in, to 902.
        EXPECT_EQ (panel.getRight() + 1 + (c.scrollBar ? 0 : 10), 913) << c.rows;   // right edge at the anchor
        // The panel's top is 24 px below the anchor's y of 15.
        EXPECT_EQ (panel.getY(), 15 + 24) << c.rows;
        EXPECT_EQ (panel.getWidth(), c.drawnWidth) << c.rows;
        EXPECT_EQ (panel.getHeight(), c.drawnHeight) << c.rows;

        auto& viewport = window.getViewport();
        EXPECT_EQ (viewport.isVerticalScrollBarShown(), c.scrollBar) << c.rows;
        EXPECT_FALSE (viewport.isHorizontalScrollBarShown()) << c.rows;
        EXPECT_EQ (viewport.getScrollBarThickness(), 12);
        EXPECT_EQ (list().getHeight(), 64 * c.rows) << c.rows;
        EXPECT_EQ (list().getWidth(), 282) << c.rows;
        if (c.scrollBar)
        {
            EXPECT_TRUE (viewport.canScrollVertically()) << c.rows;
        }

        for (int i = 0; i < c.rows; ++i)
        {
            auto* entry = list().getEntry (i);
            EXPECT_EQ (entry->getBounds(), juce::Rectangle<int> (0, 64 * i, 282, 64)) << c.rows;
            EXPECT_EQ (entry->isLastEntry(), i == c.rows - 1) << c.rows << " row " << i;   // no separator under the last
        }
    }
}

// The icon follows the item's kind regardless of case ("UPDATE" gives download). The link counts
// only when it is neither "#" nor empty, and only linked rows get the pointing-hand cursor.
TEST_F (NotificationWindowTest, RowsTakeTheirIconsAndLinksFromTheItem)
{
    list().addEntry ("New Version Available: v.1.2.0", "Log in to your account to download the new version.",
                     "https://www.orvalis.com/account/?source=pni", "UPDATE");
    list().addEntry ("No notifications", "You are up to date.", "#", "empty");
    list().addEntry ("News", "Something happened.", "", "news");
    window.updateHeightForCount (1);

    const struct
    {
        Entry::Icon icon;
        bool hasLink;
    } expected[] = { { Entry::Icon::download, true }, { Entry::Icon::placeholder, false }, { Entry::Icon::news, false } };

    for (int i = 0; i < 3; ++i)
    {
        auto* entry = list().getEntry (i);
        juce::Array<juce::URL> opened;
        // Replacing openLink records the URL instead of opening it, so the test can count opened
        // links without a browser.
        entry->openLink = [&] (const juce::URL& url) { opened.add (url); };

        EXPECT_EQ (entry->getIcon(), expected[i].icon) << i;
        ASSERT_NE (entry->getIconDrawable(), nullptr);
        EXPECT_TRUE (entry->getIconDrawable()->isVisible());
        const auto iconBounds = entry->getIconDrawable()->getDrawableBounds()
                                    .transformedBy (entry->getIconDrawable()->getTransform());
        // The icon's drawn bounds must lie inside a 15 px box at (5, 5), with a small tolerance,
        // and fill more than 14 px of it on the longer side.
        EXPECT_TRUE (juce::Rectangle<float> (4.99f, 4.99f, 15.02f, 15.02f).contains (iconBounds)) << i;
        EXPECT_GT (juce::jmax (iconBounds.getWidth(), iconBounds.getHeight()), 14.0f) << i;

        const auto cursor = entry->getMouseCursor();
        EXPECT_EQ (cursor == juce::MouseCursor (juce::MouseCursor::PointingHandCursor), expected[i].hasLink) << i;

        entry->mouseDown (panel_test::mouseEventAt (*entry, { 100, 30 }));
        EXPECT_EQ (opened.size(), expected[i].hasLink ? 1 : 0) << i;
        EXPECT_TRUE (window.isVisible());   // a click on a row does not close the panel
    }

    // The text is the bold title over the plain text.
    const auto& text = list().getEntry (0)->getText();
    // Title and body are two attributed runs, each ending in a newline; only the title is bold,
    // using the look-and-feel's bold typeface.
    ASSERT_EQ (text.getNumAttributes(), 2);
    EXPECT_EQ (text.getText(), "New Version Available: v.1.2.0\nLog in to your account to download the new version.\n");
    EXPECT_TRUE (text.getAttribute (0).font.isBold());
    EXPECT_FALSE (text.getAttribute (1).font.isBold());
    EXPECT_EQ (text.getAttribute (0).font.getTypefacePtr(), torvix::TorvixLookAndFeel::getBoldTypeface());

    // A "#" link in any case is no link.
    auto* entry = list().getEntry (1);
    entry->setContent ("t", "x", "#", "news");
    EXPECT_FALSE (entry->hasLink());
    entry->setContent ("t", "x", "https://www.orvalis.com", "news");
    EXPECT_TRUE (entry->hasLink());
}

// A click at (100, 300) falls outside the rows, so it counts as a click outside.
TEST_F (NotificationWindowTest, ClickOutsideTheRowsCloses)
{
    addRows (1);
    window.updateHeightForCount (1);
    EXPECT_TRUE (window.isVisible());
    EXPECT_TRUE (window.isAlwaysOnTop());

    window.mouseDown (panel_test::mouseEventAt (window, { 100, 300 }));
    EXPECT_FALSE (window.isVisible());

    // With more clicks to close, the count starts again at every opening.
    window.updateHeightForCount (2);
    window.mouseDown (panel_test::mouseEventAt (window, { 100, 300 }));
    EXPECT_TRUE (window.isVisible());
    window.updateHeightForCount (2);
    window.mouseDown (panel_test::mouseEventAt (window, { 100, 300 }));
    EXPECT_TRUE (window.isVisible());
    window.mouseDown (panel_test::mouseEventAt (window, { 100, 300 }));
    EXPECT_FALSE (window.isVisible());
}

// clear deletes the row components, as the SafePointer going null shows, so no pointer to an old
// row may be kept.
TEST_F (NotificationWindowTest, ClearReplacesTheRows)
{
    addRows (3);
    juce::Component::SafePointer<Entry> old (list().getEntry (0));

    list().clear();
    EXPECT_EQ (old.getComponent(), nullptr);
    EXPECT_EQ (list().getNumEntries(), 0);
    EXPECT_EQ (list().getNumChildComponents(), 0);

    addRows (1);
    window.updateHeightForCount (1);
    EXPECT_EQ (list().getNumEntries(), 1);
    EXPECT_EQ (list().getHeight(), 64);
    EXPECT_TRUE (list().getEntry (0)->isLastEntry());
}

TEST_F (NotificationWindowTest, HoverHighlightsARow)
{
    addRows (2);
    auto* entry = list().getEntry (0);
    entry->mouseEnter (panel_test::mouseEventAt (*entry, { 10, 10 }));
    EXPECT_TRUE (entry->isHovered());
    entry->mouseExit (panel_test::mouseEventAt (*entry, { 10, 10 }));
    EXPECT_FALSE (entry->isHovered());
}

TEST_F (NotificationWindowTest, Snapshots)
{
    list().addEntry ("New Version Available: v.1.2.0", "Log in to your account to download the new version.",
                     "https://www.orvalis.com/account/?source=pni", "update");
    window.updateHeightForCount (1);
    // Snapshots must wait until the fade-in reaches full alpha, or the pixels would be partly
    // blended.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return window.getAlpha() == 1.0f; }));

    const auto one = editor.snapshot();
    panel_test::saveSnapshot (one, "notification_panel_1");

    // The overlay dims the window; the panel is light.
    EXPECT_LT (one.getPixelAt (2 * 100, 2 * 460).getBrightness(), 0.08f);
    EXPECT_GT (one.getPixelAt (2 * 850, 2 * 50).getBrightness(), 0.7f);

    list().addEntry ("No notifications", "You are all caught up.", "#", "empty");
    list().addEntry ("Quirvale 1.1 preview", "Three new spaces are on their way.", "", "news");
    window.updateHeightForCount (1);
    // The message loop runs for 100 ms after the hover, so the highlight appears in the second
    // snapshot.
    list().getEntry (1)->mouseEnter (panel_test::mouseEventAt (*list().getEntry (1), { 10, 10 }));
    panel_test::runMessageLoop (100);
    panel_test::saveSnapshot (editor.snapshot(), "notification_panel_3");
}
