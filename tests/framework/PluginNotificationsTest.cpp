/*
 * Tests the plugin notification service: how it compares versions, which documents it accepts, and
 * how refresh combines a cached notification file under the data home with a background fetch from
 * a local HTTP server. Each fixture test builds a service aimed at the test server, calls refresh,
 * then waits for the fetch thread to exit before it checks the cache file, the items and the
 * request count. A cache written 10 hours ago is read at once, while one written 40 hours ago is
 * ignored. Bad replies must leave both the cache and the items as they were. The tests also check
 * that the settings switch starts no thread, and that destruction ends within stopTimeoutMs even
 * when the server stalls.
 */
#include <gtest/gtest.h>

#include "GlobalSettings.h"
#include "PluginNotifications.h"
#include "TemporaryDataHome.h"
#include "TestHttpServer.h"

#include <sys/stat.h>

using torvix::PluginNotifications;

namespace
{
// The version and kind are pasted into the attributes without escaping, so a case can pass entity
// text such as "&lt;" straight through to the parser.
juce::String document (const juce::String& version, const juce::String& kind = "update")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvalisNews version=\"" + version + "\" kind=\"" + kind + "\"/>\n";
}

// Members are built dataHome first, then server. Each service is a local of a test body, so it is
// destroyed while the server is still listening.
class PluginNotificationsTest : public testing::Test
{
protected:
    // A fatal assertion here skips the test body when the server could not start listening.
    void SetUp() override { ASSERT_TRUE (server.isListening()); }

    std::unique_ptr<PluginNotifications> makeService()
    {
        // The name given here picks both the cache file name (see cacheFile) and the request path
        // checked in FreshCacheIsReadAtOnceAndTheFetchStillRuns.
        return std::make_unique<PluginNotifications> ("Quirvale", server.address());
    }

    juce::File cacheFile() const { return dataHome.getFolder().getChildFile ("Orvalis/Temp/News/Quirvale.ovn"); }

    // The modification time is moved back by ageHours, so the service's freshness check sees the
    // file as that old. The text is stored with CRLF line endings.
    void writeCache (const juce::String& text, double ageHours)
    {
        ASSERT_TRUE (cacheFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (cacheFile().replaceWithText (text, false, false, "\r\n"));
        cacheFile().setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (ageHours));
    }

    // Gives an empty title when there are no items, so a missing item shows up as a mismatched
    // string rather than a read of an empty array.
    static juce::String firstTitle (const PluginNotifications& service)
    {
        const auto items = service.getItems();
        return items.isEmpty() ? juce::String() : items.getFirst().title;
    }

    // Joins the fetch thread, waiting at most 10 s. Any check of the request count, the cache or
    // the final items must come after this, or it would race the background write.
    static void finishFetch (PluginNotifications& service) { ASSERT_TRUE (service.waitForThreadToExit (10000)); }

    TemporaryDataHome dataHome;
    TestHttpServer server;
};
} // namespace

TEST (PluginNotificationsVersion, ComparesDotSeparatedVersionsAgainstCurrent)
{
    const struct
    {
        const char* received;
        bool newer;
    } cases[] = {
        { "1.0.1", true }, { "1.1", true }, { "2", true }, { "1.0", false }, { "1.0.0", false },
        { "1.0.0.1", true }, { "0.9.9", false }, { "1.x.0", false }, { "", false }, { "10.0.0", true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PluginNotifications::isNewerVersion (c.received, "1.0.0"), c.newer) << c.received;
}

// parseDocument returns null for a rejected text. A version passes when it starts with a number
// and its parts are numbers, even with a trailing suffix or surrounding spaces. It fails with a
// leading letter or sign, an empty part, markup or a line break after entity decoding, 21 parts,
// or no version attribute at all. Any DOCTYPE is refused, and so is a text longer than
// maxReplyBytes.
TEST (PluginNotificationsDocument, AcceptsOnlyPlainNotificationDocuments)
{
    const struct
    {
        juce::String text;
        bool accepted;
    } cases[] = {
        { document ("1.2.0"), true },
        { "<orvalisnews version=\"2\"/>", true },   // the root tag is compared ignoring case
        { "<Other version=\"1.2.0\"/>", false },
        { "<OrvalisNews version=\"1.x.0\"/>", false },
        // Versions with a suffix or spaces around them are versions; the parts' numbers decide.
        { document ("1.2.0-beta"), true },
        { document ("2.0b"), true },
        { document ("1.2.0 "), true },
        { document (" 3 "), true },
        { document ("1.2.0-rc.1+build.7"), true },
        { document ("v1.2.0"), false },
        { document ("beta"), false },
        { document ("-1.0"), false },
        { document ("1..2"), false },
        { document ("1.2."), false },
        { document (".5"), false },
        { document ("1.2.0&lt;b&gt;"), false },
        { document ("1.2.0&#10;Click here"), false },
        { document (juce::String::repeatedString ("1.", 20) + "0"), false },
        { "<OrvalisNews kind=\"update\"/>", false },
        { "not xml at all", false },
        { "", false },
        { "<!DOCTYPE OrvalisNews [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]>"
          "<OrvalisNews version=\"1.2.0\" kind=\"&secret;\"/>", false },
        { "<!doctype OrvalisNews><OrvalisNews version=\"1.2.0\"/>", false },
        { "<OrvalisNews version=\"1.2.0\" kind=\"" + juce::String::repeatedString ("x", PluginNotifications::maxReplyBytes) + "\"/>", false },
    };

    // Only the first 80 characters are printed, because one case is longer than maxReplyBytes.
    for (const auto& c : cases)
        EXPECT_EQ (PluginNotifications::parseDocument (c.text) != nullptr, c.accepted) << c.text.substring (0, 80);
}

// A 10-hour-old cache is read inside refresh, before the fetch ends. The fetch's 404 then leaves
// that item in place, and an "update" item counts as unread.
TEST_F (PluginNotificationsTest, FreshCacheIsReadAtOnceAndTheFetchStillRuns)
{
    writeCache (document ("1.2.0"), 10.0);
    server.setReply ({ 404, "missing" });

    auto service = makeService();
    service->refresh();

    EXPECT_EQ (firstTitle (*service), "New Version Available: v.1.2.0");
    EXPECT_EQ (service->getUnreadCount(), 1);

    finishFetch (*service);
    // Exactly one request is made, for the path /news/<name>.ovn.
    EXPECT_EQ (server.getRequestCount(), 1);
    EXPECT_TRUE (server.getLastRequestLine().contains ("/news/Quirvale.ovn"));
    EXPECT_EQ (service->getNumNotifications(), 1);
}

// The 40-hour-old file gives no items, yet the fetch still goes out once.
TEST_F (PluginNotificationsTest, StaleCacheIsNotRead)
{
    writeCache (document ("1.2.0"), 40.0);
    server.setReply ({ 404, "missing" });

    auto service = makeService();
    service->refresh();
    finishFetch (*service);

    EXPECT_EQ (service->getNumNotifications(), 0);
    EXPECT_EQ (server.getRequestCount(), 1);
}

TEST_F (PluginNotificationsTest, FifoInPlaceOfTheCacheIsNotRead)
{
    // Opening it for reading would wait for a writer, inside the processor's constructor.
    ASSERT_TRUE (cacheFile().getParentDirectory().createDirectory());
    // A named pipe stands where the cache file goes. The test only finishes if refresh tells the
    // pipe apart from a regular file and does not open it.
    ASSERT_EQ (::mkfifo (cacheFile().getFullPathName().toRawUTF8(), 0644), 0);
    server.setReply ({ 404, "missing" });

    auto service = makeService();
    service->refresh();
    finishFetch (*service);

    EXPECT_EQ (service->getNumNotifications(), 0);
}

// Even after a 404, the fetch leaves an empty cache file behind.
TEST_F (PluginNotificationsTest, MissingCacheIsCreatedEmpty)
{
    server.setReply ({ 404, "missing" });

    auto service = makeService();
    service->refresh();
    finishFetch (*service);

    EXPECT_TRUE (cacheFile().existsAsFile());
    EXPECT_EQ (cacheFile().getSize(), 0);
    EXPECT_EQ (service->getNumNotifications(), 0);
}

// With the enabled setting stored as false, even a 1-hour-old cache is not read.
TEST_F (PluginNotificationsTest, SwitchedOffReadsNothingAndStartsNoThread)
{
    writeCache (document ("1.2.0"), 1.0);
    torvix::GlobalSettings ("Quirvale", "Orvalis").setGlobalBool (PluginNotifications::enabledSettingKey, false, true);

    auto service = makeService();
    service->refresh();

    EXPECT_FALSE (service->isThreadRunning());
    EXPECT_EQ (service->getNumNotifications(), 0);
    // The service is destroyed before the request count is read, so any thread it had started is
    // stopped first.
    service.reset();
    EXPECT_EQ (server.getRequestCount(), 0);
}

// Every reply replaces the cache, whatever its version. An item appears only for a version newer
// than the current one ("0.9" and "1.0.0" give none), and only kind "update" counts as unread;
// "news" gives an item with no unread count.
TEST_F (PluginNotificationsTest, NewerVersionReplaceCacheAndGivesOneItem)
{
    const struct
    {
        juce::String version;
        juce::String kind;
        int items;
        int unread;
    } cases[] = {
        { "1.2.0", "update", 1, 1 },
        { "1.2.0", "news", 1, 0 },
        { "1.2.0-beta", "update", 1, 1 },
        { "2.0b", "update", 1, 1 },
        { "0.9", "update", 0, 0 },
        { "1.0.0", "update", 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.version + " " + c.kind);
        // Deleting the cache means each round starts without cached items, so any item must come
        // from this round's reply.
        cacheFile().deleteFile();
        const auto reply = document (c.version, c.kind);
        server.setReply ({ 200, reply });

        auto service = makeService();
        service->refresh();
        finishFetch (*service);

        // The service writes the cache with CRLF line endings, so the expected text has its "\n"
        // replaced to match.
        EXPECT_EQ (cacheFile().loadFileAsString(), reply.replace ("\n", "\r\n"));
        ASSERT_EQ (service->getNumNotifications(), c.items);
        EXPECT_EQ (service->getUnreadCount(), c.unread);

        if (c.items == 1)
        {
            const auto item = service->getItems().getFirst();
            EXPECT_EQ (item.title, "New Version Available: v." + c.version);
            EXPECT_EQ (item.text, "Log in to your account to download the new version.");
            EXPECT_TRUE (item.link.endsWith ("/account/?source=pni"));
            EXPECT_EQ (item.kind, c.kind);
        }

        // clearUnread brings the count to 0 whether or not there is an item.
        service->clearUnread();
        EXPECT_EQ (service->getUnreadCount(), 0);
    }
}

// Each reply below must leave the 1-hour-old cache byte for byte and keep its 1.5.0 item. These
// are: a non-notification page, a kind of "ERROR", a non-200 status even with a valid body, an
// empty body, an oversized body, a DOCTYPE, a cut-off body and a wrong root element.
TEST_F (PluginNotificationsTest, BadRepliesKeepTheCacheAndItems)
{
    const auto good = document ("1.5.0");
    // "padding " is 8 bytes repeated maxReplyBytes / 8 + 16 times, so the comment alone is at
    // least 121 bytes longer than maxReplyBytes, even though the document is well formed and names
    // a newer version.
    const auto oversized = "<OrvalisNews version=\"3.0.0\" kind=\"update\"><!-- "
                           + juce::String::repeatedString ("padding ", PluginNotifications::maxReplyBytes / 8 + 16)
                           + "--></OrvalisNews>";

    const struct
    {
        const char* name;
        TestHttpServer::Reply reply;
    } cases[] = {
        { "error page", { 200, "<html><body>Internal Error</body></html>" } },
        { "error word in a document", { 200, document ("3.0.0", "ERROR") } },
        { "not found", { 404, document ("3.0.0") } },
        { "server error", { 500, document ("3.0.0") } },
        { "empty", { 200, "" } },
        { "oversized", { 200, oversized } },
        { "entity-bearing", { 200, "<!DOCTYPE OrvalisNews [<!ENTITY e SYSTEM \"file:///etc/hostname\">]>"
                                   "<OrvalisNews version=\"3.0.0\" kind=\"&e;\"/>" } },
        { "truncated", { 200, document ("3.0.0").substring (0, 30), false, 200 } },
        { "not a notification", { 200, "<Something version=\"3.0.0\"/>" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        writeCache (good, 1.0);
        // The cache is read back rather than compared with good, because writeCache changed its
        // line endings.
        const auto cached = cacheFile().loadFileAsString();
        server.setReply (c.reply);

        auto service = makeService();
        service->refresh();
        finishFetch (*service);

        EXPECT_EQ (cacheFile().loadFileAsString(), cached);
        EXPECT_EQ (firstTitle (*service), "New Version Available: v.1.5.0");
    }
}

// Destruction must finish within stopTimeoutMs in two cases: when the server never answers, and
// when it sends part of a body and keeps the connection open.
TEST_F (PluginNotificationsTest, StalledServerDoesNotHoldUpDestruction)
{
    TestHttpServer::Reply silent;
    silent.neverAnswer = true;

    TestHttpServer::Reply stalledBody { 200, document ("3.0.0").substring (0, 20), false, 200 };
    stalledBody.holdOpen = true;

    for (const auto& reply : { silent, stalledBody })
    {
        SCOPED_TRACE (reply.neverAnswer ? "no answer" : "stalled body");
        server.setReply (reply);
        const auto requestsBefore = server.getRequestCount();

        auto service = makeService();
        service->refresh();

        // Waits until the request has arrived, so the fetch thread is inside the network call when
        // the service is destroyed. Each wait fails after 5 s.
        while (server.getRequestCount() == requestsBefore)
            ASSERT_TRUE (server.waitForRequest (5000));

        const auto start = juce::Time::getMillisecondCounter();
        service.reset();
        // Both counter readings are unsigned 32-bit, so the difference stays right even if the
        // counter wraps between them.
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, (juce::uint32) PluginNotifications::stopTimeoutMs);
    }
}

TEST_F (PluginNotificationsTest, UnreachableServiceChangesNothing)
{
    writeCache (document ("1.5.0"), 1.0);

    // A port on which nothing listens: the connection is refused at once.
    juce::StreamingSocket probe;
    // Port 0 lets the system choose a free port. Closing the listener afterwards leaves that port
    // with nothing on it.
    ASSERT_TRUE (probe.createListener (0, "127.0.0.1"));
    const auto closedAddress = "http://127.0.0.1:" + juce::String (probe.getBoundPort()) + "/";
    probe.close();

    // The service is built directly rather than with makeService, because it needs the closed
    // address instead of the server's.
    PluginNotifications service ("Quirvale", closedAddress);
    service.refresh();
    finishFetch (service);

    EXPECT_EQ (firstTitle (service), "New Version Available: v.1.5.0");
}
