/*
 * Tests for how ReaperApiAccess reaches REAPER's functions, through a VST 2.4 host callback or a
 * VST3 host context, and what it does with them. ReaperApiAccess::connect runs the function
 * lookups and fills a ReaperApiTable that later records share. The fake_reaper namespace answers
 * those lookups and calls, and keeps the state each test reads back. RecordingCallback sits in
 * front of the fake and logs every VST2 call. Each test must set the fake's state, such as
 * functions to report missing, before connecting, because the lookups happen inside connect.
 */
#include "processor/ReaperApiAccess.h"

#include "tests/support/FakeReaper.h"

#include <gtest/gtest.h>

namespace
{
// One call the host callback received. text is filled only for lookup calls, where the pointer
// argument is a function name; other calls leave it empty.
struct Vst2Call
{
    juce::int32 opcode;
    juce::int32 index;
    juce::pointer_sized_int value;
    std::string text;
};

// A VST 2.4 host callback that answers like REAPER and remembers what it was asked.
struct RecordingCallback
{
    // The log is held by shared_ptr so the lambda from make() shares it. After the callback has
    // been handed to the access record, the test still reads the same entries.
    std::shared_ptr<std::vector<Vst2Call>> seen = std::make_shared<std::vector<Vst2Call>>();

    ReaperApiAccess::HostCallback make() const
    {
        auto log = seen;
        return [log] (juce::int32 opcode, juce::int32 index, juce::pointer_sized_int value, void* ptr, float)
        {
            // Only calls with this index and a non-null pointer have their pointer read as a C
            // string; reading the pointer of other calls as text could read a non-string.
            const bool isLookup = index == static_cast<juce::int32> (0xdeadf00d) && ptr != nullptr;
            log->push_back ({ opcode, index, value, isLookup ? static_cast<const char*> (ptr) : "" });
            // The answer comes from the fake, so names listed in its missing set come back
            // unresolved and the others resolve to fake functions.
            return fake_reaper::answerVst2 (opcode, index, value, ptr);
        };
    }
};

class ReaperApiAccessTest : public ::testing::Test
{
protected:
    // Clears missing names, lookups, calls and take or track settings left by an earlier test.
    void SetUp() override { fake_reaper::reset(); }

    // Every record made here logs into the fixture's callback.seen, because make() copies that
    // shared_ptr.
    ReaperApiAccessPtr connectVst2 (ReaperApiTable& table)
    {
        return ReaperApiAccess::connect (ReaperApiAccess::forVst2 (callback.make()), table);
    }

    RecordingCallback callback;
};

TEST_F (ReaperApiAccessTest, Vst2LookupsUseTheVendorOpcodeWithEachFunctionName)
{
    ReaperApiTable table;
    const auto access = connectVst2 (table);

    ASSERT_NE (access, nullptr);
    const std::vector<std::string> expected { "GetCursorPosition", "Audio_IsRunning",
                                              "GetTakeName",       "GetSetMediaTrackInfo_String",
                                              "OnPlayButton",      "OnStopButton",
                                              "CSurf_OnRecord",    "CSurf_OnStop",
                                              "CSurf_GoStart",     "SetEditCurPos" };
    // Exactly ten lookups are made, in this order, with nothing else sent during connect.
    ASSERT_EQ (callback.seen->size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ ((*callback.seen)[i].opcode, static_cast<juce::int32> (0xdeadbeef));
        EXPECT_EQ ((*callback.seen)[i].index, static_cast<juce::int32> (0xdeadf00d));
        EXPECT_EQ ((*callback.seen)[i].value, 0);
        EXPECT_EQ ((*callback.seen)[i].text, expected[i]);
    }

    // The table ends up holding the fake's own function pointer, not a wrapper.
    EXPECT_EQ (reinterpret_cast<void*> (table.setEditCurPos), reinterpret_cast<void*> (&fake_reaper::SetEditCurPos));
}

TEST_F (ReaperApiAccessTest, TableIsFilledOnlyByTheFirstRecord)
{
    ReaperApiTable table;
    const auto first = connectVst2 (table);
    const auto lookupsAfterFirst = fake_reaper::state().lookups.size();

    RecordingCallback second;
    // The table is already filled, so this connect makes no callback calls and no lookups, yet it
    // still returns a record.
    const auto secondAccess = ReaperApiAccess::connect (ReaperApiAccess::forVst2 (second.make()), table);

    EXPECT_NE (secondAccess, nullptr);
    EXPECT_TRUE (second.seen->empty());
    EXPECT_EQ (fake_reaper::state().lookups.size(), lookupsAfterFirst);
}

TEST_F (ReaperApiAccessTest, WithoutGetCursorPositionTheRecordIsDropped)
{
    fake_reaper::state().missing = { "GetCursorPosition" };
    ReaperApiTable table;

    // A missing GetCursorPosition, a null record and an empty callback each end in no record.
    EXPECT_EQ (connectVst2 (table), nullptr);
    EXPECT_EQ (ReaperApiAccess::connect (nullptr, table), nullptr);
    EXPECT_EQ (ReaperApiAccess::forVst2 ({}), nullptr);
}

TEST_F (ReaperApiAccessTest, NameComesFromTheTakeFirstThenFromTheTrack)
{
    struct Case
    {
        const char* what;
        bool hasTake;
        std::string takeName;
        std::set<std::string> missing;
        bool trackFound;
        juce::String expected;
    };
    // The take's name wins only when there is a take, GetTakeName resolved and the name is
    // non-empty; otherwise the track's name is used. The result is empty when the track name is
    // not found or both functions are missing.
    const Case cases[] = {
        { "take", true, "Lead", {}, true, "Lead" },
        { "no take", false, "Lead", {}, true, "Bass Track" },
        { "empty take name", true, "", {}, true, "Bass Track" },
        { "no GetTakeName", true, "Lead", { "GetTakeName" }, true, "Bass Track" },
        { "track name not found", false, "", {}, false, "" },
        { "neither function", true, "Lead", { "GetTakeName", "GetSetMediaTrackInfo_String" }, true, "" },
        // REAPER's texts are UTF-8; a byte that is not reads as U+FFFD.
        { "take name with a byte that is not UTF-8",
          true,
          "Caf\xe9",
          {},
          true,
          "Caf" + juce::String::charToString (0xfffd) },
    };

    for (const auto& c : cases)
    {
        // The fake is reset for each case because each connect looks up against that case's
        // missing set.
        fake_reaper::reset();
        fake_reaper::state().hasTake = c.hasTake;
        fake_reaper::state().takeName = c.takeName;
        fake_reaper::state().missing = c.missing;
        fake_reaper::state().trackNameFound = c.trackFound;
        ReaperApiTable table;
        const auto access = connectVst2 (table);

        ASSERT_NE (access, nullptr) << c.what;
        EXPECT_EQ (access->findTakeOrTrackName(), c.expected) << c.what;
    }
}

TEST_F (ReaperApiAccessTest, ParentQueriesCarryTheRequestAsValue)
{
    fake_reaper::state().hasTake = false;
    ReaperApiTable table;
    const auto access = connectVst2 (table);
    // Drops the ten connect lookups so that only the name query's calls remain.
    callback.seen->clear();

    access->findTakeOrTrackName();

    // With no take there are two queries on the same index: value 2 first, then 1.
    ASSERT_EQ (callback.seen->size(), 2u);
    EXPECT_EQ ((*callback.seen)[0].index, static_cast<juce::int32> (0xdeadf00e));
    EXPECT_EQ ((*callback.seen)[0].value, 2);
    EXPECT_EQ ((*callback.seen)[1].index, static_cast<juce::int32> (0xdeadf00e));
    EXPECT_EQ ((*callback.seen)[1].value, 1);
}

TEST_F (ReaperApiAccessTest, UnterminatedTrackNameIsCutAtTheBufferEnd)
{
    fake_reaper::state().hasTake = false;
    fake_reaper::state().fillWholeTrackBuffer = true;
    ReaperApiTable table;
    const auto access = connectVst2 (table);

    // The fake fills the track buffer with 'x' and no terminator; what comes back is exactly 2047
    // of them.
    EXPECT_EQ (access->findTakeOrTrackName(), juce::String::repeatedString ("x", 2047));
}

TEST_F (ReaperApiAccessTest, TransportNeedsBothFunctionsOfAPair)
{
    // With OnStopButton and CSurf_GoStart missing, both play calls and the rewind make no call.
    // Record(true) and record(false) still reach CSurf_OnRecord and CSurf_OnStop.
    fake_reaper::state().missing = { "OnStopButton", "CSurf_GoStart" };
    ReaperApiTable table;
    const auto access = connectVst2 (table);
    // Clears the calls made during connect so only the transport calls below are compared.
    fake_reaper::state().calls.clear();

    access->transportPlay (true);
    access->transportPlay (false);
    access->transportRewind();
    access->transportRecord (true);
    access->transportRecord (false);
    access->setEditPosition (12.25);

    const std::vector<std::string> expected { "CSurf_OnRecord", "CSurf_OnStop", "SetEditCurPos" };
    EXPECT_EQ (fake_reaper::calls(), expected);
    EXPECT_EQ (fake_reaper::state().editPosition, 12.25);
    // setEditPosition passes the position with both the move-view and seek-play flags set.
    EXPECT_TRUE (fake_reaper::state().editMoveView);
    EXPECT_TRUE (fake_reaper::state().editSeekPlay);
}

TEST_F (ReaperApiAccessTest, AudioRunningIsKnownOnlyWithTheFunction)
{
    ReaperApiTable table;
    const auto access = connectVst2 (table);

    // The fake's value is read on each call, not when connecting, so flipping it changes the next
    // answer.
    fake_reaper::state().audioRunning = 1;
    EXPECT_EQ (access->isAudioRunning(), std::optional<bool> (true));
    fake_reaper::state().audioRunning = 0;
    EXPECT_EQ (access->isAudioRunning(), std::optional<bool> (false));

    fake_reaper::state().missing = { "Audio_IsRunning" };
    // A fresh table is needed: the filled one would skip the lookups, and the missing
    // Audio_IsRunning would never be seen.
    ReaperApiTable without;
    const auto limited = connectVst2 (without);
    EXPECT_EQ (limited->isAudioRunning(), std::nullopt);
}

// A VST3 host context that offers no REAPER interface.
class PlainHostContext : public Steinberg::FUnknown
{
public:
    // Every query answers no interface, so forVst3 finds nothing to hold.
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** object) override
    {
        *object = nullptr;
        return Steinberg::kNoInterface;
    }
    // Fixed counts: the object lives on the stack and is never deleted through release.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

TEST_F (ReaperApiAccessTest, Vst3RecordHoldsTheInterfaceAndReleasesIt)
{
    fake_reaper::HostApplication host;
    ReaperApiTable table;

    {
        auto access = ReaperApiAccess::connect (ReaperApiAccess::forVst3 (&host), table);
        ASSERT_NE (access, nullptr);
        // While the record lives it holds one reference on top of the host's own, and drops it
        // when destroyed.
        EXPECT_EQ (host.references.load(), 2);
        EXPECT_EQ (fake_reaper::state().lookups.size(), 10u);
        EXPECT_EQ (access->findTakeOrTrackName(), "Lead");
        // When a take is found, the single query with value 2 is enough.
        EXPECT_EQ (fake_reaper::state().parentQueries, std::vector<int> { 2 });
    }

    EXPECT_EQ (host.references.load(), 1);
}

TEST_F (ReaperApiAccessTest, Vst3WithoutTheInterfaceGivesNoRecord)
{
    PlainHostContext plain;
    EXPECT_EQ (ReaperApiAccess::forVst3 (&plain), nullptr);
    EXPECT_EQ (ReaperApiAccess::forVst3 (nullptr), nullptr);
}

TEST_F (ReaperApiAccessTest, Vst3RecordDroppedWithoutGetCursorPositionReleasesTheInterface)
{
    fake_reaper::state().missing = { "GetCursorPosition" };
    fake_reaper::HostApplication host;
    ReaperApiTable table;

    EXPECT_EQ (ReaperApiAccess::connect (ReaperApiAccess::forVst3 (&host), table), nullptr);
    // A record dropped inside connect still gives its reference back.
    EXPECT_EQ (host.references.load(), 1);
}

TEST_F (ReaperApiAccessTest, HostCheckCanBeDecidedByTests)
{
    // The file name of this test binary contains "reaper", so by itself it counts as REAPER.
    ASSERT_TRUE (
        juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFileName().containsIgnoreCase ("reaper"));
    EXPECT_TRUE (ReaperApiAccess::isHostReaper());
    // false forces a non-REAPER answer; nullopt returns to detection by file name.
    ReaperApiAccess::overrideHostIsReaperForTesting (false);
    EXPECT_FALSE (ReaperApiAccess::isHostReaper());
    ReaperApiAccess::overrideHostIsReaperForTesting (std::nullopt);
    EXPECT_TRUE (ReaperApiAccess::isHostReaper());
}
}   // namespace
