#include "editor/update/AsyncUrl.h"
#include "tests/editor/update/local_http_support.h"
#include "tests/editor/update/stalled_lookup_support.h"
#include "tests/gui/support/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

namespace
{
struct Report
{
    bool loaded;
    juce::String text;
};

struct RecordingListener : AsyncUrl::Listener
{
    explicit RecordingListener (std::vector<juce::String>* orderToUse = nullptr, juce::String nameToUse = {})
        : order (orderToUse), name (std::move (nameToUse))
    {
    }

    void urlLoaded (AsyncUrl*, const juce::String& text) override { record ({ true, text }); }
    void urlFailed (AsyncUrl*, const juce::String& status) override { record ({ false, status }); }

    void record (Report report)
    {
        EXPECT_TRUE (juce::MessageManager::existsAndIsLockedByCurrentThread());
        reports.push_back (std::move (report));

        if (order != nullptr)
            order->push_back (name);
    }

    std::vector<Report> reports;
    std::vector<juce::String>* order;
    juce::String name;
};

int countThreads() { return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories); }

std::map<juce::String, HttpReply> replies()
{
    // "." written in two bytes: an over-long form, which JUCE's UTF-8 check lets through.
    const auto overlong = juce::String::fromUTF8 ("1.4\xc0\xae"
                                                  "5");
    return {
        { "/version", { 200, "1.4", {}, false, false } },
        { "/missing", { 404, "not found here", {}, false, false } },
        { "/broken", { 500, "server fault", {}, false, false } },
        { "/empty", { 200, "", {}, false, false } },
        { "/moved", { 302, "", "Location: /version\r\n", false, false } },
        { "/stall", { 200, "", {}, true, false } },
        { "/slow", { 200, "1.", {}, false, true } },
        { "/cut", { 200, "1.4", {}, false, false, true } },
        { "/long", { 200, "1.4" + juce::String::repeatedString (" ", 9000), {}, false, false } },
        { "/overlong", { 200, overlong, {}, false, false } },
        { "/mark", { 200, juce::String (juce::CharPointer_UTF8 ("\xef\xbb\xbf")), {}, false, false } },
    };
}

class AsyncUrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The responder lives on the loopback address; no proxy may stand between.
        setenv ("NO_PROXY", "127.0.0.1,localhost", 1);
        setenv ("no_proxy", "127.0.0.1,localhost", 1);
    }

    // Each fetch of the outcome table takes one connection, the redirect two.
    LocalHttpResponder responder { replies(), 11 };
};

TEST_F (AsyncUrlTest, ReportsEachOutcomeWithItsStatus)
{
    const auto closedPort = LocalHttpResponder::findClosedPort();

    struct Case
    {
        juce::URL url;
        bool loaded;
        juce::String text;
        int status;
    };

    // One fetcher for the whole table: a failure after a success is still a failure.
    const Case cases[] = {
        { responder.urlFor ("/version"), true, "1.4", 200 },
        { responder.urlFor ("/missing"), false, "404", 404 },
        { responder.urlFor ("/broken"), false, "500", 500 },
        { responder.urlFor ("/empty"), false, "200", 200 },
        { juce::URL ("http://127.0.0.1:" + juce::String (closedPort) + "/version"), false, "0", 0 },
        { responder.urlFor ("/moved"), true, "1.4", 200 },
        // The connection closed before the body was whole: what came is no reply.
        { responder.urlFor ("/cut"), false, "200", 200 },
        // A whole body longer than anyone reads is cut here, not refused.
        { responder.urlFor ("/long"), true, "1.4" + juce::String::repeatedString (" ", 4093), 200 },
        // Bytes that are not UTF-8 read as U+FFFD.
        { responder.urlFor ("/overlong"), true,
          "1.4" + juce::String::repeatedString (juce::String::charToString (0xfffd), 2) + "5", 200 },
        // A UTF-8 byte-order mark alone is an empty body.
        { responder.urlFor ("/mark"), false, "200", 200 },
        { juce::URL (juce::File ("/etc/hostname")), false, "0", 0 },
    };

    AsyncUrl fetcher;
    RecordingListener listener;
    fetcher.addListener (&listener);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.url.toString (true).toStdString());
        listener.reports.clear();
        fetcher.fetchText (c.url);
        EXPECT_EQ (fetcher.getStatusCode() <= 0, true);

        ASSERT_TRUE (GuiTestSupport::pumpMessagesUntil (
            [&] { return ! listener.reports.empty() && ! fetcher.isThreadRunning(); }, 5000));
        ASSERT_EQ (listener.reports.size(), 1u);
        EXPECT_EQ (listener.reports[0].loaded, c.loaded);
        EXPECT_EQ (listener.reports[0].text, c.text);
        EXPECT_EQ (fetcher.getStatusCode(), c.status);
    }

    // The redirect was followed to the version page.
    EXPECT_EQ (responder.getRequestedPaths().joinIntoString (" "),
               "/version /missing /broken /empty /moved /version /cut /long /overlong /mark");
}

TEST_F (AsyncUrlTest, SecondFetchWhileRunningIsDropped)
{
    AsyncUrl fetcher;
    RecordingListener listener;
    fetcher.addListener (&listener);

    fetcher.fetchText (responder.urlFor ("/version"));
    fetcher.fetchText (responder.urlFor ("/missing"));

    ASSERT_TRUE (GuiTestSupport::pumpMessagesUntil ([&] { return ! fetcher.isThreadRunning(); }, 5000));
    GuiTestSupport::pumpMessages (200);
    ASSERT_EQ (listener.reports.size(), 1u);
    EXPECT_EQ (listener.reports[0].text, "1.4");
    EXPECT_EQ (responder.getRequestCount(), 1);
}

TEST_F (AsyncUrlTest, EachListenerToldOnceLastAddedFirst)
{
    std::vector<juce::String> order;
    RecordingListener first (&order, "first"), second (&order, "second");

    AsyncUrl fetcher;
    fetcher.addListener (&first);
    fetcher.addListener (&second);
    fetcher.addListener (&first);
    fetcher.addListener (nullptr);

    fetcher.fetchText (responder.urlFor ("/version"));
    ASSERT_TRUE (GuiTestSupport::pumpMessagesUntil ([&] { return ! fetcher.isThreadRunning(); }, 5000));
    GuiTestSupport::pumpMessages (100);

    EXPECT_EQ (order, (std::vector<juce::String> { "second", "first" }));
}

TEST_F (AsyncUrlTest, DestroyingDuringStalledFetchReturnsPromptlyAndTellsNobody)
{
    const int threadsBefore = countThreads();

    int expectedRequests = 0;

    for (const auto* path : { "/stall", "/slow" })
    {
        SCOPED_TRACE (path);
        RecordingListener listener;
        auto fetcher = std::make_unique<AsyncUrl>();
        fetcher->addListener (&listener);
        fetcher->fetchText (responder.urlFor (path));

        // Destroyed while the fetch waits for the server. The wait is woken at
        // once and the thread returns, well within a second.
        ++expectedRequests;
        ASSERT_TRUE (
            GuiTestSupport::pumpMessagesUntil ([&] { return responder.getRequestCount() == expectedRequests; }, 5000));

        const auto start = juce::Time::getMillisecondCounterHiRes();
        fetcher.reset();
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

        EXPECT_LT (elapsed, 1000.0);
        GuiTestSupport::pumpMessages (200);
        EXPECT_TRUE (listener.reports.empty());
        // JUCE's threads are detached: one that has stopped (the fetcher's, or one
        // an earlier test joined) leaves the process's list a moment later, so the
        // count may still fall, never stay above where it began.
        EXPECT_TRUE (GuiTestSupport::pumpMessagesUntil ([&] { return countThreads() <= threadsBefore; }, 2000))
            << countThreads() << " threads against " << threadsBefore;
    }
}
TEST_F (AsyncUrlTest, DestroyingDuringStalledNameLookupReturnsAndTellsNobody)
{
    RecordingListener listener;
    auto fetcher = std::make_unique<AsyncUrl>();
    fetcher->addListener (&listener);
    fetcher->fetchText (juce::URL ("http://store.stalled.test/version"));
    ASSERT_TRUE (GuiTestSupport::pumpMessagesUntil ([] { return StalledLookup::held.load() > 0; }, 5000));

    // The lookup is left to end by itself: it may take as long as the name server does.
    fetcher.reset();
    EXPECT_GT (StalledLookup::held.load(), 0) << "the fetcher waited for the name lookup";
    StalledLookup::release();

    GuiTestSupport::pumpMessages (200);
    EXPECT_TRUE (listener.reports.empty());

    // A fetch after it goes ahead as usual.
    AsyncUrl next;
    next.addListener (&listener);
    next.fetchText (responder.urlFor ("/version"));
    ASSERT_TRUE (GuiTestSupport::pumpMessagesUntil (
        [&] { return ! listener.reports.empty() && ! next.isThreadRunning(); }, 5000));
    EXPECT_EQ (listener.reports[0].text, "1.4");
}
}   // namespace
