#pragma once

// A host that saves a plug-in's state on one thread (an autosave) while another of
// its threads loads states, or saves too.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <thread>

/** Saves up to `saves` times while `beside` runs again and again (given its count) on a
    thread of its own: the first save that is neither state whole, or an empty block
    when every save was one of them. */
inline juce::MemoryBlock findSaveBeside (juce::AudioProcessor& processor, const juce::MemoryBlock& first,
                                         const juce::MemoryBlock& second, const std::function<void (int)>& beside,
                                         int saves = 2000)
{
    std::atomic<bool> stop { false };

    std::thread other (
        [&]
        {
            for (int n = 0; ! stop; ++n)
                beside (n);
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
    other.join();
    return saved;
}

/** The same while the other thread loads the two states by turns. */
inline juce::MemoryBlock findSaveWhileLoading (juce::AudioProcessor& processor, const juce::MemoryBlock& first,
                                               const juce::MemoryBlock& second)
{
    return findSaveBeside (processor, first, second,
                           [&] (int n)
                           {
                               const auto& state = n % 2 == 0 ? first : second;
                               processor.setStateInformation (state.getData(), (int) state.getSize());
                           });
}
