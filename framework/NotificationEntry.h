// NotificationList::NotificationEntry: one row of the notification panel: an icon chosen by the
// item's kind, a bold title over a plain text, an optional link opened in the web browser on a
// click, a hover highlight and, under every row but the last, a separator line.
//
// Threads: message thread only.
// Ownership: owned by its NotificationList; owns its icon.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

#include "NotificationList.h"

namespace torvix
{

class NotificationList::NotificationEntry : public juce::Component
{
public:
    // Kind texts that select the row's icon (compared ignoring case): a kind holding the first
    // shows "download.svg", one holding the second "meh-blank.svg", any other "newspaper.svg".
    // The notification service gives a newer version the kind "update"; the editor's placeholder
    // row uses "empty".
    static constexpr const char* downloadKindMarker = "update";
    static constexpr const char* placeholderKindMarker = "empty";

    enum class Icon { none, download, placeholder, news };

    NotificationEntry();
    ~NotificationEntry() override;

    void setContent (const juce::String& title, const juce::String& text, const juce::String& link,
                     const juce::String& kind);

    void setLast (bool last);
    bool isLastEntry() const noexcept { return isLast; }
    bool isHovered() const noexcept { return hovered; }
    bool hasLink() const;
    const juce::String& getLink() const noexcept { return link; }
    const juce::AttributedString& getText() const noexcept { return attributedText; }
    Icon getIcon() const noexcept { return iconKind; }
    juce::Drawable* getIconDrawable() const noexcept { return icon.get(); }

    /** Opens a link; launches the default web browser unless replaced. */
    std::function<void (const juce::URL&)> openLink;

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;

private:
    void buildText();

    bool isLast = true;
    bool hovered = false;
    juce::String title, text;
    juce::AttributedString attributedText;
    std::unique_ptr<juce::Drawable> icon;
    Icon iconKind = Icon::none;
    juce::String link;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationEntry)
};

} // namespace torvix
