// What a host hears from the plug-in without an editor: values the plug-in changed
// itself (a program, a custom model's ranges) reach the host's listeners from the
// message thread, with the values they have then, and nothing older than a restore.
#include "tests/processor/processor_test_support.h"

#include <atomic>
#include <map>
#include <thread>

using namespace lustre::dsp;

using namespace processor_test;

namespace
{
struct HostListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        reported[index] = value;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::map<int, float> reported;
};

class HostHandOffTest : public ProcessorTest
{
protected:
    static void pumpMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil (100); }

    static std::vector<float> normalisedValues (VennbrookAudioProcessor& p)
    {
        std::vector<float> values;
        for (int i = 0; i < ProductParameters::parameterCount; ++i)
            values.push_back (param (p, i).getNormalisedValue());
        return values;
    }

    // Prepared, with the host listening and nothing left over from the set-up to tell it.
    std::unique_ptr<VennbrookTemplateAudioProcessor> makePreparedProcessor (HostListener& host)
    {
        auto p = makeProcessor();
        p->prepareToPlay (44100.0, 512);
        p->addListener (&host);
        pumpMessages();
        return p;
    }

    juce::ScopedJuceInitialiser_GUI juce;
};
}   // namespace

TEST_F (HostHandOffTest, AProgramChangeReachesTheHostWithoutAnEditor)
{
    HostListener host;
    auto p = makePreparedProcessor (host);
    EXPECT_TRUE (host.reported.empty());   // nothing left over from construction

    const auto before = normalisedValues (*p);
    p->setCurrentProgram (13);   // "German Mastering"
    EXPECT_TRUE (host.reported.empty());   // told from the message thread, not from here
    pumpMessages();

    const auto after = normalisedValues (*p);
    int changed = 0;
    for (int i = 0; i < ProductParameters::parameterCount; ++i)
    {
        if (after[(size_t) i] == before[(size_t) i])
            continue;
        ++changed;
        ASSERT_EQ (host.reported.count (i), 1u) << param (*p, i).getName();
        EXPECT_EQ (host.reported[i], after[(size_t) i]) << param (*p, i).getName();
    }
    EXPECT_GT (changed, 3);
    p->removeListener (&host);
}

TEST_F (HostHandOffTest, ACustomModelsNewRangeReachesTheHost)
{
    auto p = makeProcessor();
    {
        const juce::ScopedLock lock (p->getParamController().getLock());
        p->getParamController().getParamManager().mergeDataStrings (
            { { "CUSTOM_MODEL_German_LOW_FREQ_MIN", "50" }, { "CUSTOM_MODEL_German_LOW_FREQ_MAX", "500" } });
    }
    p->prepareToPlay (44100.0, 512);
    HostListener host;
    p->addListener (&host);

    setHostValue (*p, Index::eqModel, 2);   // the host's own change is not echoed
    pumpMessages();

    EXPECT_EQ (host.reported.count (Index::eqModel), 0u);
    ASSERT_EQ (host.reported.count (Index::lowBandFreq), 1u);
    EXPECT_EQ (host.reported[Index::lowBandFreq], param (*p, Index::lowBandFreq).getNormalisedValue());
    p->removeListener (&host);
}

TEST_F (HostHandOffTest, ARestoredStateIsNotOverwrittenByOlderNotifications)
{
    juce::MemoryBlock ecoState;
    {
        auto source = makeProcessor();
        setHostValue (*source, Index::quality, 1);
        setHostValue (*source, Index::outGain, -4.5);
        source->getStateInformation (ecoState);
    }

    auto p = makeProcessor();
    p->prepareToPlay (44100.0, 512);
    HostListener host;
    p->addListener (&host);

    // A program change whose notifications have not gone out yet, then the session's state.
    p->setCurrentProgram (13);
    p->setStateInformation (ecoState.getData(), (int) ecoState.getSize());
    pumpMessages();

    EXPECT_TRUE (host.reported.empty());
    EXPECT_EQ (param (*p, Index::quality).getValueText(), "Eco");
    EXPECT_EQ (param (*p, Index::outGain).getValue(), -4.5);
    // The restored quality reached the engines and the host's latency, without a prepare.
    EXPECT_EQ (p->getEnginePair().getQualityMode(), 1);
    EXPECT_EQ (p->getLatencySamples(), 16);
    p->removeListener (&host);
}

// A state the plug-in refuses brings back the default preset, whose quality is Full:
// as with a state it takes, the engines and the host's latency follow without a
// prepare or an audio block.
TEST_F (HostHandOffTest, ARefusedStateReachesTheEngineAndTheHostsLatency)
{
    auto p = makeProcessor();
    setHostValue (*p, Index::quality, 1);
    p->prepareToPlay (44100.0, 512);
    ASSERT_EQ (p->getLatencySamples(), 16);
    HostListener host;
    p->addListener (&host);
    pumpMessages();
    ASSERT_TRUE (host.reported.empty());   // nothing left over from the set-up

    const juce::MemoryBlock damaged ("VC2!\x10\0\0\0<VBKKELLustreEQ", 23);
    p->setStateInformation (damaged.getData(), (int) damaged.getSize());
    pumpMessages();

    EXPECT_TRUE (host.reported.empty());
    EXPECT_EQ (param (*p, Index::quality).getValueText(), "Full");
    EXPECT_EQ (p->getEnginePair().getQualityMode(), EngineQuality::full);
    EXPECT_EQ (p->getLatencySamples(), 183);
    p->removeListener (&host);
}

// A VST 2.4 host may choose a program on its audio thread, between two blocks. The
// hand-over that tells the host the program's values is not asked for there: asking
// posts a message, which takes a lock and writes to a pipe. The plug-in's refresh
// thread asks for it instead. Here the audio thread keeps the callback lock until it
// has posted a message of its own, so any hand-over asked for on another thread runs
// after that message, and one asked for on the audio thread before it.
TEST_F (HostHandOffTest, AProgramChosenOnTheAudioThreadIsHandedOverFromAnotherThread)
{
    HostListener host;
    auto p = makePreparedProcessor (host);
    ASSERT_TRUE (host.reported.empty());   // nothing left over from the set-up

    std::atomic<bool> audioThreadsMessageRan { false };
    bool reportedBeforeIt = false;

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 512);
            buffer.clear();
            juce::MidiBuffer midi;
            const juce::ScopedLock lock (p->getCallbackLock());
            p->processBlock (buffer, midi);
            p->setCurrentProgram (13);   // "German Mastering"
            juce::MessageManager::callAsync (
                [&]
                {
                    reportedBeforeIt = ! host.reported.empty();
                    audioThreadsMessageRan = true;
                });
        });
    audio.join();

    while (! audioThreadsMessageRan.load())
        pumpMessages();

    EXPECT_FALSE (reportedBeforeIt);

    while (host.reported.empty())
        pumpMessages();

    EXPECT_EQ (host.reported.count (Index::eqModel), 1u);
    p->removeListener (&host);
}
