#pragma once

// Runs a piece of work on a thread of its own under a generous deadline, so that a
// test of crafted input fails instead of hanging when the work never returns, and
// reports how far the process's peak memory rose meanwhile. The deadline only guards
// against hangs; it is no speed figure.

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include <sys/resource.h>

namespace BoundedRun
{
// The process's peak resident memory so far, in bytes (Linux reports KiB).
inline long long peakResidentBytes()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (long long) usage.ru_maxrss * 1024;
}

struct Outcome
{
    bool finished = false;
    long long peakGrowthBytes = 0;
};

// A run that misses the deadline is left to end on its own (detached): it may still
// be working when the test reports the failure.
inline Outcome run (std::function<void()> work, std::chrono::seconds deadline = std::chrono::seconds (30))
{
    const auto peakBefore = peakResidentBytes();
    std::packaged_task<void()> task (std::move (work));
    auto done = task.get_future();
    std::thread worker (std::move (task));
    Outcome outcome;
    outcome.finished = done.wait_for (deadline) == std::future_status::ready;
    if (outcome.finished)
        worker.join();
    else
        worker.detach();
    outcome.peakGrowthBytes = peakResidentBytes() - peakBefore;
    return outcome;
}
}   // namespace BoundedRun
