#include "PluginNotifications.h"

#include "SafeFiles.h"
#include "XmlText.h"

namespace torvix
{

namespace
{
// The leading digits of a version part, 0 when there are none. Capped so that long digit runs
// cannot overflow.
juce::int64 leadingNumber (const juce::String& part)
{
    juce::int64 value = 0;
    int digits = 0;

    for (auto c : part)
    {
        if (! juce::CharacterFunctions::isDigit (c) || ++digits > 18)
            break;

        value = value * 10 + (c - '0');
    }

    return value;
}

// A version as the service sends it: dot-separated numbers, the last of them possibly followed by
// a suffix such as "-beta", "b" or "+build.7", and surrounding spaces. Each part is later read by
// its leading digits. Anything else (no leading number, an empty part, markup or control
// characters) is not a version.
bool isWellFormedVersion (const juce::String& text)
{
    const auto version = text.trim();

    if (version.isEmpty() || version.length() > 32)
        return false;

    const auto numbers = version.initialSectionContainingOnly ("0123456789.");
    const auto suffix = version.substring (numbers.length());

    if (! juce::CharacterFunctions::isDigit (numbers[0]) || numbers.endsWithChar ('.') || numbers.contains (".."))
        return false;

    return suffix.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-+_ ");
}

} // namespace

//==============================================================================
PluginNotifications::PluginNotifications (const juce::String& productOnService, const juce::String& address)
    : juce::Thread ("OrvalisPN"),
      serviceProductName (productOnService),
      settings (juce::String ("Quirvale").removeCharacters (" "), juce::String ("Orvalis").removeCharacters (" ")),
      serviceAddress (address),
      cacheFile (settings.getNewsFile())
{
}

PluginNotifications::~PluginNotifications()
{
    // Every wait of the fetch is bounded by the connection time-out and followed by a look at the
    // exit flag, so the thread ends within the bound. It is never killed by force: only a stalled
    // name lookup or a connect to an unreachable host could outlast the bound, and those end with
    // the system's own time-outs.
    signalThreadShouldExit();

    if (! waitForThreadToExit (stopTimeoutMs))
        stopThread (-1);
}

//==============================================================================
void PluginNotifications::refresh()
{
    {
        const juce::ScopedLock sl (itemsLock);
        items.clear();
    }

    settings.loadGlobalSettings (true);
    settings.loadSettings (true);

    if (! settings.getGlobalBool (enabledSettingKey, true))
        return;

    if (cacheFile.existsAsFile())
    {
        const auto age = juce::Time::getCurrentTime() - cacheFile.getLastModificationTime();

        if (age <= juce::RelativeTime::hours (36.0))
            parseNewsFile();
    }
    else
    {
        cacheFile.create();
    }

    startThread();
}

void PluginNotifications::run()
{
    const auto reply = fetchReply();

    if (reply.isEmpty() || threadShouldExit())
        return;

    // A server error page is not a notification document; keep the last good cache.
    if (reply.containsIgnoreCase ("error") || parseDocument (reply) == nullptr)
        return;

    if (cacheFile.replaceWithText (reply, false, false, "\r\n"))
        parseNewsFile();
}

juce::String PluginNotifications::fetchReply()
{
    juce::WebInputStream stream (juce::URL (serviceAddress + serviceProductName + ".ovn"), true);
    stream.withConnectionTimeout (connectionTimeoutMs);

    if (threadShouldExit() || ! stream.connect (nullptr) || threadShouldExit() || stream.getStatusCode() != 200)
        return {};

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) fetchDeadlineMs;
    const auto expectedLength = stream.getTotalLength();   // -1 when the server gives none

    if (expectedLength > maxReplyBytes)
        return {};

    juce::MemoryOutputStream reply;
    auto isComplete = [&] { return expectedLength >= 0 ? (juce::int64) reply.getDataSize() == expectedLength
                                                       : stream.isExhausted(); };

    // One byte per read: the client waits for a whole request before it returns, so larger reads
    // could stall on a server that stops sending; each single-byte wait is bounded.
    while (! isComplete() && ! stream.isExhausted())
    {
        if (threadShouldExit() || juce::Time::getMillisecondCounter() > deadline)
            return {};

        char byte = 0;

        if (stream.read (&byte, 1) != 1)
            break;

        reply.writeByte (byte);

        if (reply.getDataSize() > (size_t) maxReplyBytes)
            return {};
    }

    // A read that stopped before the end of the reply (time-out, cut connection) is not used.
    if (! isComplete())
        return {};

    juce::String text;
    return XmlText::toText (reply.getData(), reply.getDataSize(), text) ? text : juce::String();
}

//==============================================================================
std::unique_ptr<juce::XmlElement> PluginNotifications::parseDocument (const juce::String& text)
{
    if (text.getNumBytesAsUTF8() > (size_t) maxReplyBytes)
        return nullptr;

    // Entity declarations are never needed here and could pull in other files or expand hugely.
    if (text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY"))
        return nullptr;

    auto root = XmlText::parseText (text);

    if (root == nullptr || ! root->getTagName().equalsIgnoreCase (rootTag))
        return nullptr;

    if (! isWellFormedVersion (root->getStringAttribute (versionAttribute)))
        return nullptr;

    return root;
}

void PluginNotifications::parseNewsFile()
{
    juce::Array<NotificationItem> parsed;
    bool needsAttention = false;

    // Only a regular file is read: a FIFO in its place would block the processor's construction.
    if (juce::MemoryBlock bytes; SafeFiles::readRegularFile (cacheFile, bytes, (size_t) maxReplyBytes))
    {
        juce::String text;

        if (const auto root = XmlText::toText (bytes.getData(), bytes.getSize(), text) ? parseDocument (text) : nullptr)
        {
            const auto version = root->getStringAttribute (versionAttribute).trim();
            const auto kind = root->getStringAttribute (kindAttribute);

            if (isNewerVersion (version, currentVersion))
            {
                parsed.add ({ "New Version Available: v." + version,
                              "Log in to your account to download the new version.",
                              "https://orvalis.example/account/?source=pni",
                              kind });
                needsAttention = kind.contains (attentionMarker);
            }
        }
    }

    {
        const juce::ScopedLock sl (itemsLock);
        items.swapWith (parsed);
    }

    if (needsAttention)
        unreadCount = 1;
}

bool PluginNotifications::isNewerVersion (const juce::String& received, const juce::String& current)
{
    juce::StringArray receivedParts, currentParts;
    receivedParts.addTokens (received, ".", {});
    currentParts.addTokens (current, ".", {});

    while (receivedParts.size() < currentParts.size())
        receivedParts.add ("0");

    while (currentParts.size() < receivedParts.size())
        currentParts.add ("0");

    for (int i = 0; i < receivedParts.size(); ++i)
    {
        const auto a = leadingNumber (receivedParts[i]);
        const auto b = leadingNumber (currentParts[i]);

        if (a != b)
            return a > b;
    }

    return false;
}

//==============================================================================
int PluginNotifications::getNumNotifications() const
{
    const juce::ScopedLock sl (itemsLock);
    return items.size();
}

juce::Array<NotificationItem> PluginNotifications::getItems() const
{
    const juce::ScopedLock sl (itemsLock);
    return items;
}

int PluginNotifications::getUnreadCount() const noexcept { return unreadCount.load(); }

void PluginNotifications::clearUnread() noexcept { unreadCount = 0; }

} // namespace torvix
