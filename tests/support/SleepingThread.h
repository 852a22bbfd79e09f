#pragma once

// Lets a test act at the moment another of its threads waits for a lock: a thread that
// only computes and takes locks sleeps only while it waits for one.

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

namespace SleepingThread
{
inline pid_t currentId() { return (pid_t) syscall (SYS_gettid); }

inline bool isSleeping (pid_t thread)
{
    const auto stat = juce::File ("/proc/self/task/" + juce::String (thread) + "/stat").loadFileAsString();
    return stat.fromLastOccurrenceOf (") ", false, false).startsWithChar ('S');
}

// Waits until the thread, once started (its id set), sleeps, or the bound (ms) passed;
// false then.
inline bool waitUntilSleeping (const std::atomic<pid_t>& thread, int boundMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) boundMs;
    while (! (thread.load() != 0 && isSleeping (thread.load())))
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}
}   // namespace SleepingThread
