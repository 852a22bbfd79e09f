// The processor's host hooks as the format wrappers call them: REAPER hookup
// through the VST 2.4 host callback and the VST3 host context, naming after the
// take or track, the play head with REAPER's transport, the vendor calls and the
// AAX description of the product.
#include "processor/AaxOptions.h"
#include "processor/ReaperApiAccess.h"
#include "processor/VennbrookAudioPlayHead.h"

#include "processor_test_support.h"
#include "tests/support/FakeReaper.h"

#include <thread>

using namespace processor_test;

namespace
{
// Forwards the VST 2.4 host callback to the fake REAPER and ignores the final float argument.
juce::pointer_sized_int reaperCallback (juce::int32 opcode, juce::int32 index, juce::pointer_sized_int value, void* ptr,
                                        float)
{
    return fake_reaper::answerVst2 (opcode, index, value, ptr);
}

// A host play head with a fixed position.
struct FixedPlayHead : juce::AudioPlayHead
{
    // The position is set once in the constructor and returned by every getPosition call.
    explicit FixedPlayHead (juce::int64 samples) { position.setTimeInSamples (samples); }
    juce::Optional<PositionInfo> getPosition() const override { return position; }
    PositionInfo position;
};

class HostHooksTest : public ProcessorTest
{
protected:
    // Each test starts from a reset fake and forces the host to count as REAPER.
    void SetUp() override
    {
        ProcessorTest::SetUp();
        fake_reaper::reset();
        ReaperApiAccess::overrideHostIsReaperForTesting (true);
    }

    void TearDown() override
    {
        // Passing std::nullopt removes the override, so later tests use the normal host detection.
        ReaperApiAccess::overrideHostIsReaperForTesting (std::nullopt);
        ProcessorTest::TearDown();
    }

    // A processor that has received the fake host callback, as the VST 2.4 wrapper gives it.
    std::unique_ptr<VennbrookTemplateAudioProcessor> makeVst2InReaper()
    {
        auto processor = makeProcessor();
        processor->handleVstHostCallbackAvailable (&reaperCallback);
        return processor;
    }

    static VennbrookAudioProcessor::VennbrookAudioPlayHead& playHeadOf (VennbrookAudioProcessor& processor)
    {
        // The reference dynamic_cast throws std::bad_cast if the play head is not the processor's
        // own wrapper.
        return dynamic_cast<VennbrookAudioProcessor::VennbrookAudioPlayHead&> (*processor.getPlayHead());
    }
};

TEST_F (HostHooksTest, InstancesAreNumberedAndAFreedNumberIsReused)
{
    auto first = makeProcessor();
    auto second = makeProcessor();
    auto third = makeProcessor();
    EXPECT_EQ (third->getInstanceName(), "VBK KEL LustreEQ (3)");

    // Freeing the second instance frees number 2, and the next instance takes it instead of 4.
    second.reset();
    auto fourth = makeProcessor();
    EXPECT_EQ (fourth->getInstanceName(), "VBK KEL LustreEQ (2)");
}

TEST_F (HostHooksTest, Vst2InReaperNamesTheInstanceAfterItsTakeOnce)
{
    auto other = makeProcessor();
    auto processor = makeVst2InReaper();
    // Before prepare, the automatic name uses the global count, where the other instance holds 1.
    EXPECT_EQ (processor->getInstanceName(), "VBK KEL LustreEQ (2)");

    processor->prepareToPlay (48000.0, 512);
    // Preparing asks REAPER for the take. Under the take's name the count starts again at (1), and
    // the name stops being automatic.
    EXPECT_EQ (processor->getInstanceName(), "VBK KEL LustreEQ \"Lead\" (1)");
    EXPECT_FALSE (processor->isInstanceNameAutomatic());

    fake_reaper::state().takeName = "Pad";
    // Once the name is no longer automatic, a renamed take is not picked up.
    processor->prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor->getInstanceName(), "VBK KEL LustreEQ \"Lead\" (1)");
}

TEST_F (HostHooksTest, ARenamedInstanceKeepsItsName)
{
    auto processor = makeVst2InReaper();
    // A name given by the user blocks the query, so REAPER is never asked for a parent.
    processor->setInstanceName ("Vocal EQ", false);
    processor->prepareToPlay (48000.0, 512);

    EXPECT_EQ (processor->getInstanceName(), "Vocal EQ");
    EXPECT_TRUE (fake_reaper::state().parentQueries.empty());
}

// A name given on another thread while REAPER is being asked for the take's or
// the track's name (the user's rename, a state the host restores) stands, whether
// the host prepares the instance or saves its state.
TEST_F (HostHooksTest, ANameGivenWhileReaperIsAskedStands)
{
    juce::MemoryBlock restored;
    {
        auto donor = makeProcessor();
        donor->setInstanceName ("Restored EQ", false);
        donor->getStateInformation (restored);
    }

    using Processor = VennbrookTemplateAudioProcessor;
    const auto rename = [] (Processor& p) { p.setInstanceName ("Vocal EQ", false); };
    const auto restore = [&restored] (Processor& p)
    { p.setStateInformation (restored.getData(), (int) restored.getSize()); };
    const auto prepare = [] (Processor& p) { p.prepareToPlay (48000.0, 512); };
    const auto save = [] (Processor& p)
    {
        juce::MemoryBlock state;
        p.getStateInformation (state);
    };
    const struct
    {
        const char* what;
        bool hasTake;
        std::function<void (Processor&)> give, askReaper;
        juce::String expected;
    } cases[] = {
        { "rename, take, prepare", true, rename, prepare, "Vocal EQ" },
        { "rename, track, prepare", false, rename, prepare, "Vocal EQ" },
        { "rename, take, save", true, rename, save, "Vocal EQ" },
        { "state restore, prepare", true, restore, prepare, "Restored EQ" },
    };

    for (const auto& c : cases)
    {
        fake_reaper::state().hasTake = c.hasTake;
        auto processor = makeVst2InReaper();
        // The hook runs while REAPER is being asked for a name, and it gives the name on a
        // separate thread that is joined before the query returns.
        fake_reaper::state().whileNameAsked = [&] { std::thread ([&] { c.give (*processor); }).join(); };

        c.askReaper (*processor);

        // The name given during the query must win over the take's or track's name.
        EXPECT_EQ (processor->getInstanceName(), c.expected) << c.what;
        EXPECT_FALSE (processor->isInstanceNameAutomatic()) << c.what;
    }
}

TEST_F (HostHooksTest, Vst2OutsideReaperCreatesNoAccess)
{
    // The override says the host is not REAPER, so the callback must create no API access: no
    // lookups, no transport control, and an unchanged automatic name.
    ReaperApiAccess::overrideHostIsReaperForTesting (false);
    auto processor = makeVst2InReaper();
    processor->setPlayHead (nullptr);
    processor->prepareToPlay (48000.0, 512);

    EXPECT_EQ (processor->getInstanceName(), "VBK KEL LustreEQ (1)");
    EXPECT_FALSE (playHeadOf (*processor).canControlTransport());
    EXPECT_TRUE (fake_reaper::state().lookups.empty());
}

TEST_F (HostHooksTest, Vst3HostContextWithReapersInterfaceNamesAfterTheTrack)
{
    fake_reaper::state().hasTake = false;
    fake_reaper::HostApplication reaperHost;

    {
        auto processor = makeProcessor();
        // The VST3 host context offers REAPER's interface, and with no take the instance is named
        // after the track.
        processor->setIHostApplication (&reaperHost);
        processor->prepareToPlay (44100.0, 256);
        EXPECT_EQ (processor->getInstanceName(), "VBK KEL LustreEQ \"Bass Track\" (1)");
    }

    // Checked after the processor has been destroyed, so any reference it took on the host context
    // must have been released by then.
    EXPECT_EQ (reaperHost.references.load(), 1);
}

TEST_F (HostHooksTest, PlayHeadDrivesReapersTransport)
{
    auto processor = makeVst2InReaper();
    processor->setPlayHead (nullptr);
    auto& playHead = playHeadOf (*processor);
    // Clears the calls made during setup so only the transport calls below are compared.
    fake_reaper::state().calls.clear();

    EXPECT_TRUE (playHead.canControlTransport());
    playHead.transportPlay (true);
    playHead.transportPlay (false);
    playHead.transportRecord (true);
    playHead.transportRecord (false);
    playHead.transportRewind();
    playHead.setTransportPosition (3.5);

    // The play and record flags map to separate start and stop functions, and setTransportPosition
    // passes its seconds through unchanged.
    const std::vector<std::string> expected { "OnPlayButton", "OnStopButton",  "CSurf_OnRecord",
                                              "CSurf_OnStop", "CSurf_GoStart", "SetEditCurPos" };
    EXPECT_EQ (fake_reaper::calls(), expected);
    EXPECT_EQ (fake_reaper::state().editPosition, 3.5);
}

TEST_F (HostHooksTest, OneWrapperAnswersWithTheLatestHostPlayHead)
{
    auto processor = makeProcessor();
    FixedPlayHead first (100), second (200);

    processor->setPlayHead (&first);
    auto* wrapper = processor->getPlayHead();
    ASSERT_NE (wrapper, nullptr);
    EXPECT_EQ (*wrapper->getPosition()->getTimeInSamples(), 100);

    processor->setPlayHead (&second);
    // The host's play head is swapped inside one wrapper, so the pointer seen earlier stays valid.
    EXPECT_EQ (processor->getPlayHead(), wrapper);
    EXPECT_EQ (*wrapper->getPosition()->getTimeInSamples(), 200);

    processor->setPlayHead (nullptr);
    EXPECT_EQ (processor->getPlayHead(), wrapper);
    // With no host play head there is no position to give. Outside REAPER there is no transport
    // control either.
    EXPECT_FALSE (wrapper->getPosition().hasValue());
    EXPECT_FALSE (wrapper->canControlTransport());
}

TEST_F (HostHooksTest, AudioRunningComesFromReaperWhenItTells)
{
    auto processor = makeVst2InReaper();
    // In REAPER the answer follows the fake's flag.
    fake_reaper::state().audioRunning = 1;
    EXPECT_TRUE (processor->isAudioRunning());
    fake_reaper::state().audioRunning = 0;
    processor->prepareToPlay (44100.0, 512);
    EXPECT_FALSE (processor->isAudioRunning());

    auto plain = makeProcessor();
    plain->prepareToPlay (44100.0, 512);
    // A processor outside REAPER reports audio as running once it has been prepared.
    EXPECT_TRUE (plain->isAudioRunning());
}

TEST_F (HostHooksTest, VendorCallsReachTheParameters)
{
    auto processor = makeProcessor();
    char text[256] = "6";

    EXPECT_EQ (processor->handleVstManufacturerSpecific (8, Index::eqModel, nullptr, 0.0f), 0xBEEF);
    // The text "6" is converted to the low band's normalised value and written back into the
    // buffer: on a -18 to 18 dB range, (6 + 18) / 36 = 0.666667.
    EXPECT_EQ (processor->handleVstManufacturerSpecific (27, Index::lowBandGain, text, 0.0f), 0xBEEF);
    EXPECT_STREQ (text, "0.666667");
    // A call the processor does not handle returns 0.
    EXPECT_EQ (processor->handleVstManufacturerSpecific (3, 0, nullptr, 0.0f), 0);
}

struct RecordingDescriptionSink : AaxDescriptionSink
{
    // Keeps every description in the order they are added, so the tests can compare order as well
    // as content.
    void addProcessDescription (const AaxProcessDescription& description) override { seen.push_back (description); }
    std::vector<AaxProcessDescription> seen;
};

// Reduces each description to its native and AudioSuite ID pair for comparison.
std::vector<std::array<juce::int32, 2>> idsOf (const RecordingDescriptionSink& sink)
{
    std::vector<std::array<juce::int32, 2>> ids;
    for (const auto& description : sink.seen)
        ids.push_back ({ description.nativePluginId, description.audioSuitePluginId });
    return ids;
}

TEST_F (HostHooksTest, AaxDescriptionOfTheProductFollowsTheLegacyOption)
{
    auto processor = makeProcessor();
    EXPECT_FALSE (aaxUseLegacyPluginIDFlag.load());

    RecordingDescriptionSink plain;
    describeAaxPlugIn (*processor, plain);
    const std::vector<std::array<juce::int32, 2>> juceIds { { 1784898146, 1786339938 }, { 1784898403, 1786340195 } };
    EXPECT_EQ (idsOf (plain), juceIds);

    // Written through one processor's settings, it is read by a processor made afterwards, which
    // is why a second processor is created.
    processor->getParamController().setSetting (AaxOptions::section, AaxOptions::useLegacyPluginIDKey, "1");
    auto reader = makeProcessor();
    RecordingDescriptionSink withLegacy;
    describeAaxPlugIn (*reader, withLegacy);

    // Mono first (the stem formats' order), each component legacy first.
    const std::vector<std::array<juce::int32, 2>> expected {
        { 1784897890, 1786339682 }, { 1784898146, 1786339938 }, { 1784897889, 1786339681 }, { 1784898403, 1786340195 }
    };
    EXPECT_EQ (idsOf (withLegacy), expected);
    // The third description is a legacy stereo one that shares its component with the fourth.
    EXPECT_TRUE (withLegacy.seen[2].legacy);
    EXPECT_EQ (withLegacy.seen[2].input, juce::AudioChannelSet::stereo());
    EXPECT_EQ (withLegacy.seen[2].component, withLegacy.seen[3].component);
    // The flag is a global atomic, so it is reset here to keep later tests at the default.
    aaxUseLegacyPluginIDFlag = false;
}
}   // namespace
