/*
 * Two thread tests on one Parameter. In the first, a producer and a consumer hand the engine
 * change bit back and forth a fixed number of times while a third thread sets and clears other
 * bits; the consumer's count must match exactly. In the second, a reader checks list sizes, snap
 * indices and snapped values while the main thread keeps swapping the snap list.
 */
#include "params/parameters/Parameter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The host, the editor and the audio thread touch one parameter at the same time:
// none of them may lose another's change bit or see a half-built snap list.

TEST (ParameterThreads, ChangeBitsAreNeverLost)
{
    Parameter p ("p", "P", {}, 0, 1, 0, 0, {}, 0);
    constexpr int rounds = 1000;
    std::atomic<bool> producerDone { false };
    std::atomic<bool> stopNoise { false };
    int consumed = 0;

    std::thread producer (
        [&]
        {
            for (int i = 0; i < rounds; ++i)
            {
                p.markChanged (Parameter::changedEngine);
                // The producer waits for the consumer to clear the bit before setting it again. So
                // each mark pairs with one successful clear, and consumed must equal rounds.
                while (p.isChanged (Parameter::changedEngine))
                    std::this_thread::yield();
            }
            producerDone = true;
        });
    std::thread consumer (
        [&]
        {
            // The consumer keeps polling after the producer finishes, as long as the bit is still
            // set, so the last mark is not missed.
            while (! producerDone || p.isChanged (Parameter::changedEngine))
                if (p.testAndClearChanged (Parameter::changedEngine))
                    ++consumed;
        });
    std::thread noise (
        [&]
        {
            while (! stopNoise)
            {
                p.markChanged (Parameter::changedEditor);
                // This clears only the editor and host bits. If it also took the engine bit, the
                // consumer would miss that mark and the count would fall short.
                p.testAndClearChanged (Parameter::changedEditor | Parameter::changedHost);
            }
        });

    producer.join();
    consumer.join();
    stopNoise = true;
    noise.join();
    EXPECT_EQ (consumed, rounds);
}

TEST (ParameterThreads, SnapListsArePublishedWhole)
{
    Parameter p ("p", "P", {}, 0, 100, 0, 0, {}, 0);
    ASSERT_TRUE (p.setSnapValues ("10,20"));
    std::atomic<bool> stop { false };
    std::atomic<int> badReads { 0 };

    std::thread reader (
        [&]
        {
            while (! stop)
            {
                const auto list = p.getSnapValues();
                // The two lists set below have 4 and 21 entries, so any other size would be a list
                // caught partly built.
                if (list->size() != 4 && list->size() != 21)
                    ++badReads;
                // The index and snapped value come from whichever list is current, and must stay
                // within the larger list and 0..1.
                const int index = p.getSnapIndex (0.37f);
                if (index < 0 || index >= 21)
                    ++badReads;
                const float snapped = p.snapNormalised (0.52f);
                if (snapped < 0.0f || snapped > 1.0f)
                    ++badReads;
            }
        });

    for (int i = 0; i < 200; ++i)
    {
        // 200 swaps alternate the two lists and two values while the reader runs.
        p.setSnapValues (i % 2 == 0 ? ":0:100:5L" : "10,20");
        p.setValue (i % 2 == 0 ? 30.0 : 70.0, false);
    }
    stop = true;
    reader.join();
    EXPECT_EQ (badReads, 0);
}
