// What a host hears from the plug-in without an editor: values the plug-in changed
// itself (a program, a custom model's ranges) reach the host's listeners from the
// message thread, with the values they have then, and nothing older than a restore.
#include "tests/processor/processor_test_support.h"

#include <map>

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

    juce::ScopedJuceInitialiser_GUI juce;
};
}   // namespace

TEST_F (HostHandOffTest, AProgramChangeReachesTheHostWithoutAnEditor)
{
    auto p = makeProcessor();
    p->prepareToPlay (44100.0, 512);
    HostListener host;
    p->addListener (&host);
    pumpMessages();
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

namespace
{
// JUCE's messages on a thread of JUCE's own, as a Linux plug-in without a host-driven
// event loop runs them; the host calls in on the test's thread.
class PluginMessageThread : public juce::Thread
{
public:
    PluginMessageThread() : juce::Thread ("plug-in messages")
    {
        startThread();
        running.wait (5000);
    }

    ~PluginMessageThread() override
    {
        stopThread (5000);
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    }

    // Returns once every message posted before it has run.
    static void drain()
    {
        juce::WaitableEvent done;
        juce::MessageManager::callAsync ([&done] { done.signal(); });
        done.wait (5000);
    }

private:
    void run() override
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        running.signal();

        while (! threadShouldExit())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    juce::WaitableEvent running;
};

// The engine takes its time over a Quality change delivered on one of the plug-in's
// own threads, so that a host call arrives while the delivery is under way.
class SlowOwnQualityDelivery : public VennbrookTemplateAudioProcessor
{
public:
    void parameterChanged (int index) override
    {
        if (index == Index::quality && isOnOwnThread())
        {
            deliveryStarted.signal();
            juce::Thread::sleep (100);
        }

        VennbrookTemplateAudioProcessor::parameterChanged (index);
    }

    juce::WaitableEvent deliveryStarted;
};
}   // namespace

// A Quality change the plug-in's own message thread is delivering (the user's edit, or
// the hand-off after a restore) when the host calls in: the host's call waits for that
// delivery and reports the new latency before it returns, whichever call it is.
TEST_F (HostHandOffTest, AHostCallDuringADeliveryOnThePluginsThreadReportsItsLatency)
{
    juce::MemoryBlock ecoState;
    {
        auto source = makeProcessor();
        setHostValue (*source, Index::quality, 1);
        source->getStateInformation (ecoState);
    }

    const std::pair<const char*, std::function<void (VennbrookAudioProcessor&)>> hostCalls[] = {
        { "saves its state",
          [] (VennbrookAudioProcessor& p)
          {
              juce::MemoryBlock saved;
              p.getStateInformation (saved);
          } },
        { "sets another parameter", [] (VennbrookAudioProcessor& p) { setHostValue (p, Index::outGain, -3.0); } },
        { "restores a state in Eco", [&ecoState] (VennbrookAudioProcessor& p)
          { p.setStateInformation (ecoState.getData(), (int) ecoState.getSize()); } },
    };

    const PluginMessageThread messageThread;

    for (const auto& [name, call] : hostCalls)
    {
        SCOPED_TRACE (name);
        auto p = std::make_unique<SlowOwnQualityDelivery>();
        p->hostControllerThreadKnown (juce::Thread::getCurrentThreadId());
        p->prepareToPlay (44100.0, 512);
        ASSERT_EQ (p->getLatencySamples(), 183);

        const auto eco = param (*p, Index::quality).valueToNormalised (1);
        juce::MessageManager::callAsync ([&p, eco] { p->setParameterFromEditor (Index::quality, (float) eco); });
        ASSERT_TRUE (p->deliveryStarted.wait (5000));

        call (*p);
        EXPECT_EQ (p->getLatencySamples(), 16);
        PluginMessageThread::drain();
    }
}
