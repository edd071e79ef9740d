// NotificationWindow: the notification drop-down of the top bar: a dimmed overlay over the whole
// editor window with a rounded light panel whose right edge is at the anchor and whose top is 24
// pixels below it. The panel shows a NotificationList in a viewport: one row gives a panel 66
// high, two rows 130, more rows 130 with a vertical scroll bar. A click outside the rows fades the
// window out.
//
// Threads: message thread only.
// Ownership: a child of the editor window, as large as the window; owns its viewport and list.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "NotificationList.h"

namespace torvix
{

class NotificationWindow : public juce::Component
{
public:
    static constexpr int fadeMs = 35;
    static constexpr int scrollBarThickness = 12;
    static constexpr int oneRowPanelHeight = 66;
    static constexpr int twoRowPanelHeight = 130;

    explicit NotificationWindow (int panelWidth);
    ~NotificationWindow() override;

    /** The point the panel hangs from: its right edge is at x, its top 24 pixels below y. */
    void setAnchor (int x, int y);

    /** Sizes the panel for the list's rows and fades the window in; clicksToClose clicks outside
        the rows close it again. */
    void updateHeightForCount (int clicksToClose);

    NotificationList& getList() noexcept { return list; }
    juce::Viewport& getViewport() noexcept { return viewport; }

    /** The panel as drawn, before the half-pixel inset of its outline. */
    juce::Rectangle<int> getPanelBounds() const noexcept;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    bool isShown() const noexcept;

    juce::ComponentAnimator animator;
    juce::Viewport viewport;
    NotificationList list;
    int panelWidth;
    int panelHeight = 72;
    int panelWidthAdjust = 0;    // -10 while there is no scroll bar
    int panelX = 1, panelY = 1;  // the panel's top-left corner
    int clickCount = 0;
    int clicksToClose = 1;
    juce::Point<int> anchor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationWindow)
};

} // namespace torvix
