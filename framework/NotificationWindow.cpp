/*
 * Dims the window area and draws a rounded panel below and to the left of an anchor point, with
 * the notification list in a viewport inside. updateHeightForCount sizes the panel for the current
 * row count, shows a scroll bar past two rows, scrolls back to the top, fades the window in and
 * resets the click count. mouseDown fades the window out once enough clicks have arrived.
 */
#include "NotificationWindow.h"

namespace torvix
{

namespace
{
const juce::Colour panelColour (0xffd2d2d2);
constexpr float cornerSize = 9.0f;
constexpr int panelOffsetBelowAnchor = 24;
} // namespace

NotificationWindow::NotificationWindow (int width)
    : panelWidth (width)
{
    setAlwaysOnTop (true);
    // false means the viewport does not own the list, which is a member; the destructor detaches
    // it.
    viewport.setViewedComponent (&list, false);
    viewport.setScrollBarThickness (scrollBarThickness);
    viewport.setScrollBarsShown (false, false);
    addAndMakeVisible (viewport);
}

NotificationWindow::~NotificationWindow()
{
    // Running fades are stopped before the window goes away.
    animator.cancelAllAnimations (false);
    viewport.setViewedComponent (nullptr, false);
}

void NotificationWindow::setAnchor (int x, int y)
{
    anchor = { x, y };
    resized();
}

void NotificationWindow::resized()
{
    // The panel's right edge sits at the anchor x and its top 24 pixels below the anchor y. Anchor
    // (800, 40) with width 300 puts the panel at (500, 64).
    panelX = anchor.x - panelWidth;
    panelY = anchor.y + panelOffsetBelowAnchor;

    viewport.setVisible (true);
    // The viewport sits 4 pixels inside the panel.
    viewport.setBounds (panelX + 4, panelY + 4, panelWidth - 6, panelHeight - 8);
    viewport.setScrollBarThickness (scrollBarThickness);

    // The viewport places the list; only its size is ours.
    list.setSize (panelWidth - 18, NotificationList::rowHeight * list.getNumEntries());

    if (viewport.getViewedComponent() != &list)
        viewport.setViewedComponent (&list, false);
}

void NotificationWindow::updateHeightForCount (int clicks)
{
    const auto rows = list.getNumEntries();

    // With more than two rows, the panel keeps the two-row height and the list scrolls.
    if (rows > 2)
    {
        panelHeight = twoRowPanelHeight;
        panelWidthAdjust = 0;
        viewport.setScrollBarsShown (true, false);
    }
    else
    {
        panelHeight = rows == 2 ? twoRowPanelHeight : oneRowPanelHeight;
        // Without a scroll bar, the drawn panel is 10 pixels narrower.
        panelWidthAdjust = -10;
        viewport.setScrollBarsShown (false, false);
    }

    resized();
    viewport.setViewPosition (0, 0);
    repaint();
    animator.fadeIn (this, fadeMs);
    clicksToClose = clicks;
    clickCount = 0;
}

juce::Rectangle<int> NotificationWindow::getPanelBounds() const noexcept
{
    return { panelX, panelY, panelWidth + panelWidthAdjust - 1, panelHeight - 1 };
}

void NotificationWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.45f));

    const auto panel = getPanelBounds().toFloat().translated (0.5f, 0.5f);
    g.setColour (panelColour.withAlpha (0.95f));
    g.fillRoundedRectangle (panel, cornerSize);
    g.setColour (panelColour.darker (0.4f).withAlpha (0.45f));
    g.drawRoundedRectangle (panel, cornerSize, 1.0f);
}

void NotificationWindow::mouseDown (const juce::MouseEvent&)
{
    // Every click counts. The window fades out once the count reaches clicksToClose, and only
    // while visible, so a limit of 0 or 1 closes it on the first click.
    if (++clickCount >= clicksToClose && isShown())
        animator.fadeOut (this, fadeMs);
}

bool NotificationWindow::isShown() const noexcept
{
    return isVisible();
}

} // namespace torvix
