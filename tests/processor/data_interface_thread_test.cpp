#include "tests/processor/data_interface_support.h"

#include <gtest/gtest.h>

#include <thread>

// An audio thread running frames under the callback lock and answering between
// them, while the editor requests and polls: values always arrive, never during a
// frame, and the run is clean under ThreadSanitizer.
TEST (DataInterfaceThreads, RequestsAreAnsweredBetweenFramesWhileAudioRuns)
{
    juce::CriticalSection callbackLock;
    RecordingDataInterface data (callbackLock);
    std::atomic<int> frame { 0 };
    data.valueFor = [&] (int index) { return juce::var (index == 2 ? (double) frame.load() : 1.0); };

    std::atomic<bool> running { true };
    std::thread audio (
        [&]
        {
            while (running.load())
            {
                const juce::ScopedLock lock (callbackLock);
                data.inFrame.store (true);
                frame.fetch_add (1);
                std::this_thread::yield();
                data.inFrame.store (false);
                data.serviceRequests();
            }
        });

    int answered = 0;
    for (int tick = 0; tick < 25; ++tick)
    {
        data.pollReplies();
        for (int i = 0; i < 3; ++i)
            if (data.isValueChanged (i))
                ++answered;
        for (int i = 0; i < 3; ++i)
            data.requestDataValue (i);
        data.sendRequests();
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    data.pollReplies();

    running.store (false);
    audio.join();

    EXPECT_GE (answered, 24 * 3);
    EXPECT_FALSE (data.readDuringFrame.load());
}
