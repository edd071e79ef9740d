// PluginNotifications: fetches the maker's notification document for this product on its own
// thread ("OrvalisPN"), keeps the last good reply in the cache file "<data>/Temp/News/<product>.ovn"
// and turns it into at most one NotificationItem (a newer version) plus an unread mark.
//
// Threads: the processor constructs the service and calls refresh() once on the message thread;
// run() fetches on the service's thread; the editor reads the items and the unread count on the
// message thread. The items are guarded by a lock and the unread count is atomic, so every getter
// is safe from any thread.
// Ownership: owned by the processor; its destructor asks the thread to exit and waits a bounded
// time for it: every wait of the fetch is limited by connectionTimeoutMs.
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

#include "GlobalSettings.h"

namespace torvix
{

/** One notification: title, text, link (empty or "#" for none) and kind (selects the panel's icon
    and the unread mark). */
struct NotificationItem
{
    juce::String title;
    juce::String text;
    juce::String link;
    juce::String kind;
};

class PluginNotifications : public juce::Thread
{
public:
    /** serviceProductName is the name under which the service knows this product; serviceAddress
        (ending in "/") is where the document "<serviceProductName>.ovn" is fetched from. [message] */
    explicit PluginNotifications (const juce::String& serviceProductName,
                                  const juce::String& serviceAddress = defaultServiceAddress);

    /** Asks a fetch in progress to stop and waits for the thread, normally well within
        stopTimeoutMs. [message] */
    ~PluginNotifications() override;

    /** Clears the items, reloads the settings and, when notifications are enabled, parses a cache
        at most 36 hours old and starts the fetch. [message] */
    void refresh();

    /** Rebuilds the items from the cache file; an unreadable, oversized or invalid cache gives no
        items. [any] */
    void parseNewsFile();

    int getNumNotifications() const;                    // [any]
    juce::Array<NotificationItem> getItems() const;     // [any] a copy of the current items
    int getUnreadCount() const noexcept;                // [any]
    void clearUnread() noexcept;                        // [any]

    /** True when the dot-separated version `received` is newer than `current`: missing parts count
        as 0 and each part is read as its leading digits. [any] */
    static bool isNewerVersion (const juce::String& received, const juce::String& current);

    /** The reply as a notification document, or null when it is not one: DOCTYPE or ENTITY
        declarations, a root other than rootTag, or a version that is not dot-separated numbers
        (the last may carry a suffix such as "-beta"). [any] */
    static std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text);

    static constexpr const char* defaultServiceAddress = "https://orvalis.example/notifications/";
    static constexpr const char* enabledSettingKey = "OV-pn1";      // maker-wide switch, default on
    static constexpr const char* rootTag = "OrvalisNews";
    static constexpr const char* versionAttribute = "version";
    static constexpr const char* kindAttribute = "kind";
    static constexpr const char* attentionMarker = "update";        // a kind holding it raises the unread mark
    static constexpr const char* currentVersion = "1.0.0";

    static constexpr int maxReplyBytes = 64 * 1024;
    static constexpr int connectionTimeoutMs = 2000;    // the reply's headers, and each later wait for data
    static constexpr int fetchDeadlineMs = 15000;       // whole fetch, however slowly the reply drips in
    static constexpr int stopTimeoutMs = 5000;          // covers the longest single wait of the fetch

private:
    void run() override;    // [worker]
    juce::String fetchReply();  // [worker] empty when the fetch failed or was cancelled

    const juce::String serviceProductName;
    GlobalSettings settings;
    const juce::String serviceAddress;
    const juce::File cacheFile;   // the cached reply, "<data>/Temp/News/<product>.ovn"

    mutable juce::CriticalSection itemsLock;
    juce::Array<NotificationItem> items;
    std::atomic<int> unreadCount { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginNotifications)
};

} // namespace torvix
