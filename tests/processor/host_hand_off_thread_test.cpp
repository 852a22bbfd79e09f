// A host call that comes while the plug-in's own message thread delivers a parameter
// (run under ThreadSanitizer by scripts/sanitize.sh).
#include "tests/processor/processor_test_support.h"

#include <functional>

using namespace processor_test;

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
TEST_F (ProcessorTest, AHostCallDuringADeliveryOnThePluginsThreadReportsItsLatency)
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

    const juce::ScopedJuceInitialiser_GUI juce;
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
        // Without the delivery under way the call would test nothing.
        EXPECT_TRUE (p->deliveryStarted.wait (5000));

        call (*p);
        EXPECT_EQ (p->getLatencySamples(), 16);
        // The edit's message ends before the processor goes.
        PluginMessageThread::drain();
    }
}
