/*
 * Tests DataInterface through RecordingDataInterface, which counts local reads in reads and keeps
 * the last index and value set. Indices asked for with requestDataValue are answered in one of two
 * ways. With no RemoteConnection, pollReplies reads them locally. With a connection, sendRequests
 * sends them as a req0 message and pollReplies takes in the rep0 answers. Either way, answers are
 * cached with a changed flag that the next sendRequests clears. handleMessage is checked against
 * its protocol table, and FakeConnection captures what is sent and hands out one queued incoming
 * message.
 */
#include "tests/processor/data_interface_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace
{
// Remote side for the tests: send records the last code and payload, and receive delivers the
// queued message only once.
struct FakeConnection : RemoteConnection
{
    bool send (int code, const juce::var& payload) override
    {
        // Counted before the refuse check, so refused sends still show up in sendAttempts.
        ++sendAttempts;
        if (refuse)
            return false;
        sentCode = code;
        sentPayload = payload;
        return true;
    }

    bool receive (int& code, juce::var& payload) override
    {
        if (! hasIncoming)
            return false;
        // Cleared before copying out, so a second receive reports nothing until the test queues
        // another message.
        hasIncoming = false;
        code = incomingCode;
        payload = incomingPayload;
        return true;
    }

    // When true, send fails without touching sentCode or sentPayload.
    bool refuse = false;
    int sendAttempts = 0;
    int sentCode = 0;
    juce::var sentPayload;
    bool hasIncoming = false;
    int incomingCode = 0;
    juce::var incomingPayload;
};

// Builds a juce::var holding an array of the given items, so payloads can be written inline.
juce::var array (std::initializer_list<juce::var> items) { return juce::var (juce::Array<juce::var> (items)); }
}   // namespace

TEST (DataInterface, MessageCodesAreFourCharactersFirstInTheHighByte)
{
    // Each code packs four characters with the first in the top byte; for example, 'c' shifted
    // left by 24 fills bits 24 to 31 of controlCode.
    EXPECT_EQ (DataInterface::controlCode, ('c' << 24) | ('t' << 16) | ('r' << 8) | '0');
    EXPECT_EQ (DataInterface::requestCode, ('r' << 24) | ('e' << 16) | ('q' << 8) | '0');
    EXPECT_EQ (DataInterface::replyCode, ('r' << 24) | ('e' << 16) | ('p' << 8) | '0');
}

TEST (DataInterface, PollWithoutRequestsNeverTouchesTheCallbackLock)
{
    juce::CriticalSection lock;
    RecordingDataInterface data (lock);

    // locked tells the test the holder owns the callback lock, and release lets the holder give it
    // up.
    std::promise<void> locked, release;
    std::thread holder (
        [&]
        {
            const juce::ScopedLock hold (lock);
            locked.set_value();
            release.get_future().wait();
        });
    locked.get_future().wait();

    // Run on its own thread so that a poll blocked on the held lock shows up as a timeout instead
    // of hanging the test.
    auto poll = std::async (std::launch::async, [&] { return data.pollReplies(); });
    const bool returned = poll.wait_for (std::chrono::seconds (5)) == std::future_status::ready;
    // The release and join come before the ASSERT. A failing ASSERT returns early, and destroying
    // a joinable std::thread calls std::terminate.
    release.set_value();
    holder.join();

    ASSERT_TRUE (returned);
    EXPECT_TRUE (poll.get());
    EXPECT_EQ (data.reads.load(), 0);
}

TEST (DataInterface, IdleHostAnswersOnTheSameCallExactlyOnce)
{
    juce::CriticalSection lock;
    RecordingDataInterface data (lock);

    // The first request returns 0 and a repeat for the same index returns 1. Index 2 is still read
    // only once, so reads ends at 2 for indices 2 and 4.
    EXPECT_EQ (data.requestDataValue (2), 0);
    EXPECT_EQ (data.requestDataValue (2), 1);   // asking again changes nothing
    data.requestDataValue (4);
    // On an idle host the answer arrives within this same poll, with no sendRequests first.
    EXPECT_TRUE (data.pollReplies());

    EXPECT_TRUE (data.isValueChanged (2));
    EXPECT_TRUE (data.isValueChanged (4));
    EXPECT_FALSE (data.isValueChanged (0));
    EXPECT_EQ ((int) data.getCachedValue (2), 20);
    EXPECT_EQ ((int) data.getCachedValue (4), 40);
    EXPECT_EQ (data.reads.load(), 2);

    data.pollReplies();   // no request left: nothing read again
    EXPECT_EQ (data.reads.load(), 2);

    // sendRequests clears the changed flags but keeps the cached values.
    data.sendRequests();
    EXPECT_FALSE (data.isValueChanged (2));
    EXPECT_EQ ((int) data.getCachedValue (2), 20);
}

TEST (DataInterface, VoidAnswerKeepsTheCachedTextSoAMessageArrivesOnce)
{
    juce::CriticalSection lock;
    RecordingDataInterface data (lock);
    bool pending = true;
    // std::exchange makes the first call return the text and every later call return void.
    data.valueFor = [&] (int) { return std::exchange (pending, false) ? juce::var ("parse error: x") : juce::var(); };

    data.requestDataValue (5);
    data.pollReplies();
    EXPECT_TRUE (data.isValueChanged (5));
    EXPECT_EQ (data.getCachedValue (5).toString(), "parse error: x");

    data.sendRequests();
    // The second answer is void, so the cache keeps the text and the flag stays false, and the
    // message reaches the reader only once.
    data.requestDataValue (5);
    data.pollReplies();
    EXPECT_FALSE (data.isValueChanged (5));
    EXPECT_EQ (data.getCachedValue (5).toString(), "parse error: x");
}

TEST (DataInterface, SendDataValueSetsValueZeroUnderTheCallbackLock)
{
    juce::CriticalSection lock;
    RecordingDataInterface data (lock);
    data.sendDataValue (juce::var());
    EXPECT_EQ (data.lastSetIndex, 0);
    EXPECT_TRUE (data.lastSetValue.isVoid());
}

TEST (DataInterface, HandleMessageFollowsTheProtocolTable)
{
    juce::CriticalSection lock;
    RecordingDataInterface data (lock);
    // Index 5 answers void; any other index i answers i + 0.5.
    data.valueFor = [] (int i) { return i == 5 ? juce::var() : juce::var (i + 0.5); };

    struct Case
    {
        const char* name;
        int code;
        juce::var payload;
        bool result;
        int codeAfter;
    };
    // Each failing case must return false and leave code unchanged. The empty request succeeds and
    // turns the code into replyCode.
    const Case cases[] = {
        { "ctr0 with a double index", DataInterface::controlCode, array ({ 0.0, 1 }), false,
          DataInterface::controlCode },
        { "ctr0 with three elements", DataInterface::controlCode, array ({ 0, 1, 2 }), false,
          DataInterface::controlCode },
        { "ctr0 not an array", DataInterface::controlCode, juce::var (3), false, DataInterface::controlCode },
        { "req0 not an array", DataInterface::requestCode, juce::var ("x"), false, DataInterface::requestCode },
        { "unknown code", DataInterface::replyCode, array ({ 0 }), false, DataInterface::replyCode },
        { "empty request", DataInterface::requestCode, array ({}), true, DataInterface::replyCode },
    };

    for (const auto& c : cases)
    {
        int code = c.code;
        juce::var payload = c.payload;
        EXPECT_EQ (data.handleMessage (code, payload), c.result) << c.name;
        EXPECT_EQ (code, c.codeAfter) << c.name;
    }
    // Still -1, so no failed control message set a value.
    EXPECT_EQ (data.lastSetIndex, -1);

    int code = DataInterface::controlCode;
    juce::var payload = array ({ 0, "x" });
    // A well-formed control message is a two-element array with an integer index. On success, code
    // becomes 0, payload becomes void and value 0 is set.
    EXPECT_TRUE (data.handleMessage (code, payload));
    EXPECT_EQ (code, 0);
    EXPECT_TRUE (payload.isVoid());
    EXPECT_EQ (data.lastSetIndex, 0);

    code = DataInterface::requestCode;
    // The reply keeps index/value pairs. "a" is not an integer, so it is dropped, which gives [2,
    // 2.5, 5, void]: 2 maps to 2 + 0.5, and 5 maps to its void answer.
    payload = array ({ 2, "a", 5 });
    EXPECT_TRUE (data.handleMessage (code, payload));
    EXPECT_EQ (code, DataInterface::replyCode);
    ASSERT_EQ (payload.size(), 4);
    EXPECT_EQ ((int) payload[0], 2);
    EXPECT_EQ ((double) payload[1], 2.5);
    EXPECT_EQ ((int) payload[2], 5);
    EXPECT_TRUE (payload[3].isVoid());
}

TEST (DataInterface, RemotePathSendsRequestsAndStoresRepliesOnce)
{
    juce::CriticalSection lock;
    RecordingDataInterface data (lock);
    FakeConnection connection;
    data.setRemoteConnection (&connection);
    ASSERT_TRUE (data.hasRemoteConnection());

    EXPECT_FALSE (data.pollReplies());   // nothing waiting

    // Asked for as 3 then 1, but sent sorted as [1, 3].
    data.requestDataValue (3);
    data.requestDataValue (1);
    EXPECT_TRUE (data.sendRequests());
    EXPECT_EQ (connection.sentCode, DataInterface::requestCode);
    ASSERT_EQ (connection.sentPayload.size(), 2);
    EXPECT_EQ ((int) connection.sentPayload[0], 1);
    EXPECT_EQ ((int) connection.sentPayload[1], 3);

    // A reply for 3, a malformed pair, an unrequested 4 and a trailing odd element.
    connection.hasIncoming = true;
    connection.incomingCode = DataInterface::replyCode;
    // Read as pairs: (3, 0.75) is stored, ("x", 1) has a non-integer index, (4, 9.0) was never
    // requested, and the trailing 1 has no partner.
    connection.incomingPayload = array ({ 3, 0.75, "x", 1, 4, 9.0, 1 });
    EXPECT_TRUE (data.pollReplies());
    EXPECT_TRUE (data.isValueChanged (3));
    EXPECT_EQ ((double) data.getCachedValue (3), 0.75);
    EXPECT_FALSE (data.isValueChanged (4));
    EXPECT_FALSE (data.isValueChanged (1));   // still waiting for its answer
    EXPECT_EQ (data.reads.load(), 0);   // never read locally on the remote path

    connection.refuse = true;
    data.sendDataValue (juce::var (1));
    // One earlier send carried the requests, and the refused control send accounts for the other
    // 100 attempts.
    EXPECT_EQ (connection.sendAttempts, 1 + 100);

    connection.refuse = false;
    data.sendDataValue (juce::var (1));
    EXPECT_EQ (connection.sentCode, DataInterface::controlCode);
    EXPECT_EQ ((int) connection.sentPayload[0], 0);
}

TEST (DataInterface, OnlyNamedSlotsOfKindZeroAreKept)
{
    juce::CriticalSection lock;
    // The middle entry has 1 in its first field and is dropped, so slot 1 is "c" and slot 2 is
    // past the end, which gives an empty name.
    DataInterface data (lock, { { 0, "a", 0, 0 }, { 1, "b", 0, 0 }, { 0, "c", 1, 2 } });
    EXPECT_EQ (data.getNumDataSlots(), 2);
    EXPECT_EQ (data.getDataSlotName (1), "c");
    EXPECT_EQ (data.getDataSlotName (2), "");
    EXPECT_EQ (data.getSizeHint(), 8192);
    EXPECT_TRUE (data.getDataValue (0).isVoid());
}
