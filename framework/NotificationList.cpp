/*
 * Keeps its rows in an owned array and stacks them at 64-pixel steps, growing its own height to
 * fit every row. Each new row marks the previous one as no longer last.
 */
#include "NotificationList.h"

#include "NotificationEntry.h"

namespace torvix
{

NotificationList::NotificationList() = default;

NotificationList::~NotificationList()
{
    clear();
}

void NotificationList::clear()
{
    // Removing from the end keeps the remaining indices valid; the owned array deletes each row.
    for (int i = entries.size(); --i >= 0;)
        entries.remove (i);
}

void NotificationList::addEntry (const juce::String& title, const juce::String& text, const juce::String& link,
                                 const juce::String& kind)
{
    auto* entry = entries.add (std::make_unique<NotificationEntry>());
    const auto count = entries.size();

    addAndMakeVisible (entry);
    // The nth row (counting from 1) sits at y 64 × (n - 1); for example, the third row is at 128.
    entry->setBounds (0, rowHeight * (count - 1), getWidth(), rowHeight);
    entry->setContent (title, text, link, kind);
    setBounds (getX(), getY(), getWidth(), rowHeight * count);

    // Only the newest row stays last and therefore has no separator.
    if (count > 1)
        entries[count - 2]->setLast (false);
}

int NotificationList::getNumEntries() const noexcept
{
    return entries.size();
}

NotificationList::NotificationEntry* NotificationList::getEntry (int index) const noexcept
{
    // The owned array's operator[] returns null for an index out of range.
    return entries[index];
}

void NotificationList::resized()
{
    for (int i = 0; i < entries.size(); ++i)
        entries.getUnchecked (i)->setBounds (0, rowHeight * i, getWidth(), rowHeight);
}

} // namespace torvix
