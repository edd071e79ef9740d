// TorvixLookAndFeel: colours, fonts and drawing of every window and control of the plug-in.
//
// One instance per plug-in instance: the processor creates and owns it; the editor installs it
// on itself so that every child inherits it, and controls hand it to their popup menus. It is
// never installed as JUCE's process-wide default. The two Open Sans typefaces are process-wide,
// created once on first use (thread-safe) and kept until the process exits.
//
// Threads: construction may happen on whichever thread the host creates the plug-in on; all
// drawing and font requests come on the message thread [message].
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvix
{

class TorvixLookAndFeel : public juce::LookAndFeel_V4
{
public:
    TorvixLookAndFeel();
    ~TorvixLookAndFeel() override = default;

    /** The embedded Open Sans faces shared by every instance [any]. */
    static juce::Typeface::Ptr getRegularTypeface();
    static juce::Typeface::Ptr getBoldTypeface();

    // juce::ScrollBar::LookAndFeelMethods
    int getMinimumScrollbarThumbSize (juce::ScrollBar&) override;

    // juce::LookAndFeel
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    // juce::Button::LookAndFeelMethods
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool drawAsHighlighted, bool drawAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool drawAsHighlighted, bool drawAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool drawAsHighlighted, bool drawAsDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled, bool drawAsHighlighted, bool drawAsDown) override;

    // juce::PopupMenu::LookAndFeelMethods
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuUpDownArrow (juce::Graphics&, int width, int height, bool isScrollUpArrow) override;
    int getDefaultMenuBarHeight() override;
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;
    int getPopupMenuBorderSize() override;

    // juce::ComboBox::LookAndFeelMethods
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    // juce::Label::LookAndFeelMethods
    juce::Font getLabelFont (juce::Label&) override;

    // juce::Slider::LookAndFeelMethods
    juce::Font getSliderPopupFont (juce::Slider&) override;

    // juce::ResizableWindow::LookAndFeelMethods
    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    void drawResizableFrame (juce::Graphics&, int w, int h, const juce::BorderSize<int>&) override;

    // juce::AlertWindow::LookAndFeelMethods
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    // juce::TooltipWindow::LookAndFeelMethods
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    const float highlightDarkening = 0.06f;  // darkening of the highlighted menu item
    const float popupOpacity = 1.0f;         // alpha of menu fills; also the shortcut text's horizontal scale
    const float tickOffsetY = 0.0f;          // vertical offset in pixels of a ticked menu item's dot

private:
    juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvixLookAndFeel)
};

} // namespace torvix
