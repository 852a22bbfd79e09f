// The editor's update check against a responder on 127.0.0.1: what a reply stores,
// how often the server is asked and when the notice shows.
#include "editor/product/VennbrookTemplateAudioProcessorEditor.h"
#include "editor/update/UpdateCheck.h"
#include "params/settings/GlobalParamList.h"
#include "processor/VennbrookTemplateAudioProcessor.h"
#include "tests/editor/update/local_http_support.h"
#include "tests/editor/update/stalled_lookup_support.h"
#include "tests/gui/support/GuiTestSupport.h"
#include "tests/support/FreshHomeTest.h"

#include <gtest/gtest.h>

namespace
{
// One hour in milliseconds, used to place stored times 10 or 25 hours back, on either side of the
// once-a-day limit.
constexpr juce::int64 hourMs = 3600000;

// Each test gets a new processor on top of FreshHomeTest, so the "last_update_check" settings
// start from what that processor writes itself.
class EditorUpdate : public FreshHomeTest
{
protected:
    void SetUp() override
    {
        FreshHomeTest::SetUp();
        processor = std::make_unique<VennbrookTemplateAudioProcessor>();
    }

    void TearDown() override
    {
        // The editor is built from *processor in open, so it is destroyed first, before the
        // processor it was given.
        editor.reset();
        processor.reset();
        FreshHomeTest::TearDown();
    }

    void open (LocalHttpResponder& responder)
    {
        editor = std::make_unique<VennbrookTemplateAudioProcessorEditor> (*processor);
        // The tests then count frames themselves by calling timerCallback through runFrames, so
        // the 30th and 100th frames fall where they expect.
        editor->stopFrames();
        // The request goes to the responder's ephemeral port instead of the store server, and its
        // path must match the one key that replying sets up.
        editor->setUpdateServer ("http://127.0.0.1:" + juce::String (responder.getPort()));
    }

    void setPreference (int index, int value) { processor->getGlobalParams().getParam (index).setValue (value, true); }

    void store (const juce::String& key, const juce::String& value)
    {
        // The write goes through the processor's own controller. This is the path the editor
        // follows, in contrast to storeElsewhere.
        processor->getParamController().setSetting ("last_update_check", key, value);
    }

    // Written behind this process's back, as the editor of another host's process would.
    void storeElsewhere (const juce::String& key, juce::int64 value)
    {
        // The file on disk is parsed, one attribute is changed and the file is rewritten without
        // going through the controller. A failed ASSERT here leaves only this helper, not the
        // calling test.
        const auto file = processor->getParamController().getSettingsFile();
        const auto settings = juce::parseXML (file);
        ASSERT_NE (settings, nullptr);
        ASSERT_NE (settings->getChildByName ("last_update_check"), nullptr);
        settings->getChildByName ("last_update_check")->setAttribute (key, juce::String (value));
        ASSERT_TRUE (settings->writeTo (file));
    }

    juce::String stored (const juce::String& key)
    {
        juce::String value;
        // The value is read back with a reload, so values written by storeElsewhere or by the
        // editor's handling of a reply are seen.
        processor->getParamController().getSettingWithReload ("last_update_check", key, value);
        return value;
    }

    void runFrames (int count)
    {
        // Each call stands for one frame of the editor.
        for (int i = 0; i < count; ++i)
            editor->timerCallback();
    }

    // Waits for the requests to arrive and their replies to be handled.
    void settle (LocalHttpResponder& responder, int expectedRequests)
    {
        // The wait lasts up to 3000 ms for the count, then 400 ms more are pumped so a reply
        // handled on the message thread reaches the settings. When no request is expected, callers
        // still pass 1, so the full wait gives a stray request time to arrive.
        GuiTestSupport::pumpMessagesUntil ([&] { return responder.getRequestCount() >= expectedRequests; }, 3000);
        GuiTestSupport::pumpMessages (400);
    }

    static std::map<juce::String, HttpReply> replying (int status, const juce::String& body, bool cut = false)
    {
        // This is the only path answered; any other path gets the responder's 404. With cut set
        // (cutInBody), the headers announce 100 bytes more than the body, and then the connection
        // closes.
        return { { "/api/version.php?p=VBK%20KEL%20LustreEQ", HttpReply { status, body, {}, false, false, cut } } };
    }

    std::unique_ptr<VennbrookTemplateAudioProcessor> processor;
    std::unique_ptr<VennbrookTemplateAudioProcessorEditor> editor;
};
}   // namespace

TEST_F (EditorUpdate, RepliesStoreOnlyVersions)
{
    struct Case
    {
        int status;
        const char* body;
        const char* storedVersion;   // null: nothing stored
        bool available;
        const char* latest;
    };
    // Surrounding spaces, tabs and line ends are trimmed. A second line after the version, an
    // empty or text body, or a non-200 status leaves the version at the 1.3.8 stored beforehand,
    // and leaves the time empty.
    const Case table[] = {
        { 200, "1.4", "1.4", true, "1.4" },
        { 200, "1.3.8.1", "1.3.8.1", true, "1.3.8.1" },
        { 200, "1.3", "1.3", false, "1.3.8" },
        { 200, "1.3.7", "1.3.7", false, "1.3.7" },
        { 200, "1.3.9\n", "1.3.9", true, "1.3.9" },
        { 200, "1.3.9\r\n", "1.3.9", true, "1.3.9" },
        { 200, " \t1.4 \r\n\r\n", "1.4", true, "1.4" },
        { 200, "Unknown product\n", nullptr, false, "1.3.8" },
        { 200, "Unknown product", nullptr, false, "1.3.8" },
        { 200, "", nullptr, false, "1.3.8" },
        { 200, "\r\n", nullptr, false, "1.3.8" },
        { 200, "1.3.9\nextra", nullptr, false, "1.3.8" },
        { 500, "1.9", nullptr, false, "1.3.8" },
    };
    for (const auto& c : table)
    {
        SCOPED_TRACE (c.body);
        // Every row starts from the same version and an empty time, so a stored time shows that
        // the reply was accepted.
        store ("version", "1.3.8");
        store ("time", {});
        LocalHttpResponder responder (replying (c.status, c.body));
        // A new editor per row is reset at the end of the loop, before the responder leaves scope,
        // so nothing from one row's check carries into the next.
        open (responder);

        editor->startUpdateCheck();
        settle (responder, 1);

        EXPECT_EQ (responder.getRequestCount(), 1);
        EXPECT_EQ (stored ("version"), juce::String (c.storedVersion != nullptr ? c.storedVersion : "1.3.8"));
        EXPECT_EQ (stored ("time").isNotEmpty(), c.storedVersion != nullptr);
        EXPECT_EQ (editor->isUpdateAvailable(), c.available);
        EXPECT_EQ (editor->getLatestVersion(), juce::String (c.latest));
        editor.reset();
    }
}

TEST_F (EditorUpdate, AReplyBrokenOffStoresNothing)
{
    // "1.4" of a longer reply: the server closed before the body was whole.
    store ("version", "1.3.8");
    store ("time", {});
    // Content-Length promises 103 bytes (3 + 100), but the connection closes after 3. A body that
    // falls short must count as a failed reply.
    LocalHttpResponder responder (replying (200, "1.4", true));
    open (responder);

    editor->startUpdateCheck();
    settle (responder, 1);

    EXPECT_EQ (responder.getRequestCount(), 1);
    EXPECT_EQ (stored ("version"), "1.3.8");
    EXPECT_TRUE (stored ("time").isEmpty());
    EXPECT_FALSE (editor->isUpdateAvailable());
}

TEST_F (EditorUpdate, ClosingDuringAStalledNameLookupLeavesItBehind)
{
    store ("version", "1.3.8");
    store ("time", {});
    // This is opened by hand because there is no responder. Any host name ending in "stalled.test"
    // is held by the test's getaddrinfo for up to 15 s.
    editor = std::make_unique<VennbrookTemplateAudioProcessorEditor> (*processor);
    editor->stopFrames();
    editor->setUpdateServer ("http://store.stalled.test");
    editor->startUpdateCheck();
    // The wait ends only once the lookup sits inside the hold, so the reset below lands
    // mid-lookup.
    ASSERT_TRUE (GuiTestSupport::pumpMessagesUntil ([] { return StalledLookup::held.load() > 0; }, 5000));

    // The host's close returns while the name server has still not answered.
    editor.reset();
    EXPECT_GT (StalledLookup::held.load(), 0) << "the editor's close waited for the name lookup";
    // The held getaddrinfo returns EAI_AGAIN, failing the fetch. The event resets manually, so
    // later lookups of such names in this program pass at once.
    StalledLookup::release();

    // The pump lets any late handler of the abandoned check run. The settings must still show
    // nothing stored.
    GuiTestSupport::pumpMessages (200);
    EXPECT_EQ (stored ("version"), "1.3.8");
    EXPECT_TRUE (stored ("time").isEmpty());
}

TEST_F (EditorUpdate, TwoQuickChecksSendOneRequest)
{
    LocalHttpResponder responder (replying (200, "1.4"));
    open (responder);
    editor->startUpdateCheck();
    // The second start comes before any reply and must not open another connection.
    editor->startUpdateCheck();
    settle (responder, 1);
    // The extra 300 ms give a second request time to arrive and be counted.
    GuiTestSupport::pumpMessages (300);
    EXPECT_EQ (responder.getRequestCount(), 1);
}

TEST_F (EditorUpdate, AutomaticCheckFollowsThePreferenceAndOnceADay)
{
    const auto now = juce::Time::currentTimeMillis();
    struct Case
    {
        const char* what;
        int preference;
        juce::String lastCheck;
        int requests;
    };
    // A time 10 hours old suppresses the check. A time 25 hours old, the largest int64, or text
    // that is not a number all let it run.
    const Case table[] = {
        { "preference off", 0, {}, 0 },
        { "never checked", 1, {}, 1 },
        { "checked 10 hours ago", 1, juce::String (now - 10 * hourMs), 0 },
        { "checked 25 hours ago", 1, juce::String (now - 25 * hourMs), 1 },
        { "garbled time, the largest number", 1, "9223372036854775807", 1 },
        { "garbled time, not a number", 1, "yesterday", 1 },
    };
    for (const auto& c : table)
    {
        SCOPED_TRACE (c.what);
        setPreference (GlobalParamList::checkForUpdate, c.preference);
        store ("time", c.lastCheck);
        LocalHttpResponder responder (replying (200, "1.3.8"));
        open (responder);
        // 31 frames run one past the 30th, the frame on which the automatic check comes.
        runFrames (31);
        settle (responder, juce::jmax (1, c.requests));
        EXPECT_EQ (responder.getRequestCount(), c.requests);
        editor.reset();
    }
}

TEST_F (EditorUpdate, NoticeOnceAfterADayNoneWithinIt)
{
    const auto now = juce::Time::currentTimeMillis();
    setPreference (GlobalParamList::showUpdateNotifications, 1);
    struct Case
    {
        const char* what;
        juce::int64 lastShownAgo;
        bool shown;
    };
    const Case table[] = { { "25 hours", 25 * hourMs, true }, { "10 hours", 10 * hourMs, false } };
    for (const auto& c : table)
    {
        SCOPED_TRACE (c.what);
        LocalHttpResponder responder (replying (200, "1.4"));
        open (responder);   // a fresh HOME: the version bookkeeping runs first
        // These values are written after open, so they are not overwritten by the bookkeeping done
        // there.
        store ("version", "1.4");
        store ("last_popup_time", juce::String (now - c.lastShownAgo));
        // The availability is recomputed from the stored version 1.4 without a fetch.
        editor->refreshUpdateAvailability();
        ASSERT_TRUE (editor->isUpdateAvailable());

        runFrames (100);
        EXPECT_EQ (editor->getBanner() != nullptr, c.shown);
        // A shown notice stores a time at or after now. A suppressed one leaves the older value,
        // 10 hours before now.
        EXPECT_EQ (stored ("last_popup_time").getLargeIntValue() >= now, c.shown);

        // Closed, the notice does not come back in this editor.
        editor->closeBanner();
        // 200 more frames cover the point where the notice would otherwise come again.
        runFrames (200);
        EXPECT_EQ (editor->getBanner(), nullptr);
        editor.reset();
    }
}

TEST_F (EditorUpdate, ACheckOrNoticeOfAnotherProcessTodayIsNotRepeatedHere)
{
    const auto now = juce::Time::currentTimeMillis();
    setPreference (GlobalParamList::checkForUpdate, 1);
    setPreference (GlobalParamList::showUpdateNotifications, 1);
    LocalHttpResponder responder (replying (200, "1.4"));
    open (responder);
    store ("version", "1.4");
    // Both times are 25 hours old, so without the other process both the check and the notice
    // would be due.
    store ("time", juce::String (now - 25 * hourMs));
    store ("last_popup_time", juce::String (now - 25 * hourMs));
    editor->refreshUpdateAvailability();
    ASSERT_TRUE (editor->isUpdateAvailable());
    // These five frames run before the file changes under the editor.
    runFrames (5);   // the editor follows this process's own writes

    // Another host's process, open side by side, checked and showed the notice an hour
    // ago, after this process had read the file.
    storeElsewhere ("time", now - hourMs);
    storeElsewhere ("last_popup_time", now - hourMs);

    // 5 + 95 makes 100 frames, which passes both the 30th and the 100th.
    runFrames (95);   // the automatic check comes with the 30th frame, the notice with the 100th
    // No request is expected, so this waits the full 3 s for one that should not come.
    settle (responder, 1);
    EXPECT_EQ (responder.getRequestCount(), 0);
    EXPECT_EQ (editor->getBanner(), nullptr);
}
