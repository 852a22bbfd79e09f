// The editor polling a processor's data values while a host thread processes
// audio the way JUCE's wrappers do (under the callback lock): clean under
// ThreadSanitizer, and every requested value arrives.

#include "tests/processor/processor_test_support.h"

#include <gtest/gtest.h>

#include <thread>

using namespace processor_test;

TEST_F (ProcessorTest, EditorPollsWhileTheAudioThreadProcesses)
{
    auto p = makeProcessor();
    p->prepareToPlay (44100, 256);

    std::atomic<bool> running { true };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> block (2, 256);
            juce::MidiBuffer midi;
            float phase = 0.0f;
            while (running.load())
            {
                for (int i = 0; i < block.getNumSamples(); ++i, phase += 0.05f)
                    for (int c = 0; c < 2; ++c)
                        block.setSample (c, i, 0.3f * std::sin (phase));

                const juce::ScopedLock lock (p->getCallbackLock());
                p->processBlock (block, midi);
            }
        });

    int peaksSeen = 0;
    for (int tick = 0; tick < 20; ++tick)
    {
        p->pollReplies();
        if (p->isValueChanged (DataValue::heldPeak))
            ++peaksSeen;
        for (int i = 0; i < DataInterface::numDataValues; ++i)
            p->requestDataValue (i);
        p->sendRequests();
        if (tick % 5 == 0)
            p->sendDataValue (juce::var());
        std::this_thread::sleep_for (std::chrono::milliseconds (3));
    }

    running.store (false);
    audio.join();

    EXPECT_GE (peaksSeen, 19);
}
