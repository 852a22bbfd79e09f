/*
 * These tests check how the AAX options pick plug-in ids, describe layouts and register
 * parameters. legacyAAXPluginID is checked against fixed ids, and describeAaxPlugIn and
 * planAaxParameters are checked through sinks that record every call in order. The fixture starts
 * each test with both global AAX flags cleared. It then writes the option keys through one
 * processor and checks what a later processor reads or writes back.
 */
#include "processor/AaxOptions.h"

#include "processor_test_support.h"

using namespace processor_test;

namespace
{
using Set = juce::AudioChannelSet;

// Order matters: stereo is entry 0 and mono entry 1, so mono's id is one above stereo's
// (1784897890 against 1784897889).
const std::vector<AaxChannelCounts> productCounts { { 2, 2 }, { 1, 1 } };

// A pair that is not listed, such as mono to stereo or LCR, gets one below the first entry's id.
// Example: 1786339681 - 1 = 1786339680 for LCR in AudioSuite.
TEST (LegacyAaxPluginId, FollowsTheChannelCountList)
{
    const struct
    {
        Set input, output;
        bool audioSuite;
        juce::int32 expected;
    } cases[] = {
        { Set::stereo(), Set::stereo(), false, 1784897889 },   // jcaa
        { Set::stereo(), Set::stereo(), true, 1786339681 },   // jyaa
        { Set::mono(), Set::mono(), false, 1784897890 },   // jcab
        { Set::mono(), Set::mono(), true, 1786339682 },   // jyab
        { Set::mono(), Set::stereo(), false, 1784897888 },   // unlisted: base - 1
        { Set::createLCR(), Set::createLCR(), true, 1786339680 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (legacyAAXPluginID (c.input, c.output, c.audioSuite, productCounts), c.expected)
            << c.input.getDescription() << " -> " << c.output.getDescription() << " " << c.audioSuite;

    // With an empty list even stereo is unlisted, so it gets the base id minus one.
    EXPECT_EQ (legacyAAXPluginID (Set::stereo(), Set::stereo(), false, {}), 1784897888);
}

// Keeps every description in call order, so the test can index them by position.
struct RecordingDescriptionSink : AaxDescriptionSink
{
    void addProcessDescription (const AaxProcessDescription& description) override { seen.push_back (description); }
    std::vector<AaxProcessDescription> seen;
};

struct RecordingParameterSink : AaxParameterSink
{
    void addParameter (const AaxParameterRegistration& registration) override { seen.push_back (registration); }
    std::vector<AaxParameterRegistration> seen;
};

// A bare processor with the product's two layouts, and legacy ids that equal
// JUCE's for mono: the legacy description is left out where the ids agree.
class LayoutProbe : public juce::AudioProcessor
{
public:
    LayoutProbe()
        : juce::AudioProcessor (
            BusesProperties().withInput ("Input", Set::stereo()).withOutput ("Output", Set::stereo()))
    {
    }

    // Only mono to mono or stereo to stereo is accepted, which gives the product's two layouts and
    // nothing else.
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        const auto in = layouts.getMainInputChannelSet();
        return in == layouts.getMainOutputChannelSet() && (in == Set::mono() || in == Set::stereo());
    }

    // Mono gets JUCE's own id, so its legacy and native ids agree. Stereo gets the legacy id,
    // which differs from JUCE's native 1784898403.
    juce::int32 getAAXPluginIDForMainBusConfig (const Set& in, const Set& out, bool audioSuite) const override
    {
        if (in == Set::mono())
            return juce::AudioProcessor::getAAXPluginIDForMainBusConfig (in, out, audioSuite);

        return legacyAAXPluginID (in, out, audioSuite, productCounts);
    }

    const juce::String getName() const override { return "probe"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

TEST (AaxDescription, EqualIdsRegisterOneDescription)
{
    LayoutProbe probe;
    RecordingDescriptionSink sink;
    describeAaxPlugIn (probe, sink, true);

    // Three descriptions, not four: mono appears once, as a non-legacy entry. Stereo (component 1)
    // gives its legacy entry before its native one.
    ASSERT_EQ (sink.seen.size(), 3u);
    EXPECT_EQ (sink.seen[0].input, Set::mono());
    EXPECT_FALSE (sink.seen[0].legacy);
    EXPECT_EQ (sink.seen[1].component, 1);
    EXPECT_TRUE (sink.seen[1].legacy);
    EXPECT_EQ (sink.seen[1].nativePluginId, 1784897889);
    EXPECT_EQ (sink.seen[2].component, 1);
    EXPECT_FALSE (sink.seen[2].legacy);
    EXPECT_EQ (sink.seen[2].nativePluginId, 1784898403);
}

class AaxOptionsTest : public ProcessorTest
{
protected:
    void SetUp() override
    {
        ProcessorTest::SetUp();
        // The flags are globals that outlive a processor, and a missing key leaves them as they
        // are. Without this reset one test's values would carry into the next.
        aaxSteppedForceOldBehaviorFlag = false;
        aaxUseLegacyPluginIDFlag = false;
    }

    // Writes the two keys through a first processor, so the next one reads them.
    void writeOptions (const juce::String& stepped, const juce::String& legacy)
    {
        auto writer = makeProcessor();
        writer->getParamController().setSetting (AaxOptions::section, AaxOptions::steppedForceOldBehaviorKey, stepped);
        writer->getParamController().setSetting (AaxOptions::section, AaxOptions::useLegacyPluginIDKey, legacy);
    }

    juce::String readOnLoadKey (const char* key) const
    {
        // "(absent)" comes back when the file does not parse, the section is missing or the key is
        // missing. That keeps a missing key apart from an empty value.
        const auto settings = juce::parseXML (settingsFile());
        const auto* onLoad = settings != nullptr ? settings->getChildByName (AaxOptions::section) : nullptr;
        return onLoad != nullptr ? onLoad->getStringAttribute (key, "(absent)") : "(absent)";
    }
};

TEST_F (AaxOptionsTest, EachConstructionReadsTheOptions)
{
    // The expectations show that any nonzero number sets a flag ("1", "-1", "7"), while "0", ""
    // and text that is not a number clear it.
    const struct
    {
        const char* stepped;
        const char* legacy;
        bool expectStepped;
        bool expectLegacy;
    } cases[] = {
        { "1", "1", true, true },
        { "0", "7", false, true },
        { "-1", "0", true, false },
        { "abc", "", false, false },
    };

    for (const auto& c : cases)
    {
        writeOptions (c.stepped, c.legacy);
        auto reader = makeProcessor();
        EXPECT_EQ (aaxSteppedForceOldBehaviorFlag.load(), c.expectStepped) << c.stepped;
        EXPECT_EQ (aaxUseLegacyPluginIDFlag.load(), c.expectLegacy) << c.legacy;
    }
}

TEST_F (AaxOptionsTest, MissingKeysAreWrittenAsZeroAndLeaveTheFlags)
{
    // Set beforehand to show that a missing key writes "0" to the file but does not clear the
    // flag.
    aaxUseLegacyPluginIDFlag = true;
    auto processor = makeProcessor();

    EXPECT_EQ (readOnLoadKey (AaxOptions::useLegacyPluginIDKey), "0");
    EXPECT_EQ (readOnLoadKey (AaxOptions::steppedForceOldBehaviorKey), "0");
    EXPECT_TRUE (aaxUseLegacyPluginIDFlag.load());
    EXPECT_FALSE (aaxSteppedForceOldBehaviorFlag.load());
}

TEST_F (AaxOptionsTest, ParameterPlanCapsStepsAndKeepsDiscreteUnlessForced)
{
    auto processor = makeProcessor();

    // Both paths are run: forceOld only takes away the model parameter's discrete mark and leaves
    // the step counts as they are.
    for (const bool forceOld : { false, true })
    {
        RecordingParameterSink sink;
        planAaxParameters (*processor, sink, forceOld);

        // There is one registration per parameter, at the position of its index.
        ASSERT_EQ (sink.seen.size(), (size_t) ProductParameters::parameterCount);
        const auto& eqModel = sink.seen[(size_t) Index::eqModel];
        EXPECT_EQ (eqModel.numSteps, 4);
        EXPECT_EQ (eqModel.discrete, ! forceOld);
        EXPECT_EQ (sink.seen[(size_t) Index::bypass].numSteps, 2);

        // Continuous parameters are capped at maximumParameterSteps and are never marked discrete.
        for (const auto index : { Index::lowBandGain, Index::lowBandFreq, Index::outGain })
        {
            EXPECT_EQ (sink.seen[(size_t) index].numSteps, AaxOptions::maximumParameterSteps);
            EXPECT_FALSE (sink.seen[(size_t) index].discrete);
        }
    }
}
}   // namespace
