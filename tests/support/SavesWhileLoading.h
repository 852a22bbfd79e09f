#pragma once

// A host that saves a plug-in's state on one thread (an autosave) while another of
// its threads loads states.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <thread>

/** Loads the two states by turns on a thread of its own while this thread saves, up to
    `saves` times: the first save that is neither state whole, or an empty block when
    every save was one of them. */
inline juce::MemoryBlock findSaveWhileLoading (juce::AudioProcessor& processor, const juce::MemoryBlock& first,
                                               const juce::MemoryBlock& second, int saves = 2000)
{
    std::atomic<bool> stop { false };

    std::thread loads (
        [&]
        {
            for (int n = 0; ! stop; ++n)
            {
                const auto& state = n % 2 == 0 ? first : second;
                processor.setStateInformation (state.getData(), (int) state.getSize());
            }
        });

    juce::MemoryBlock saved;

    for (int round = 0; round < saves; ++round)
    {
        processor.getStateInformation (saved);

        if (saved != first && saved != second)
            break;

        saved.reset();
    }

    stop = true;
    loads.join();
    return saved;
}
