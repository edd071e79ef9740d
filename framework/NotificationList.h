// NotificationList: the scrolled content of the notification panel, a column of 64-pixel rows
// (NotificationList::NotificationEntry) in the order they were added. It paints nothing itself.
//
// Threads: message thread only.
// Ownership: owned by NotificationWindow; owns its rows.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvix
{

class NotificationList : public juce::Component
{
public:
    class NotificationEntry;

    static constexpr int rowHeight = 64;

    NotificationList();
    ~NotificationList() override;

    /** Deletes every row, the last first. */
    void clear();

    /** Appends a row; link is a web address, or empty or "#" for none; kind selects the icon. */
    void addEntry (const juce::String& title, const juce::String& text, const juce::String& link,
                   const juce::String& kind);

    int getNumEntries() const noexcept;
    NotificationEntry* getEntry (int index) const noexcept;

    /** Keeps every row as wide as the list. */
    void resized() override;

private:
    juce::OwnedArray<NotificationEntry> entries;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationList)
};

} // namespace torvix
