#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <optional>

// What identifies one version of a file on disk: modification time in nanoseconds,
// inode and size, as stat() reports them. Unlike a whole-second modification time it
// tells apart two writes within the same second, and a file replaced by a rename
// (a new inode) even when the clock did not move.
struct FileStamp
{
    int64_t modifiedNs = 0;   // 0 when the file cannot be read
    uint64_t inode = 0;
    int64_t size = 0;

    // The stamp of the file now; all zero when it does not exist or stat() fails.
    static FileStamp of (const juce::File& file);

    bool isMissing() const noexcept { return modifiedNs == 0 && inode == 0 && size == 0; }
    // Modification time in milliseconds since 1970-01-01 UTC.
    int64_t millis() const noexcept { return modifiedNs / 1000000; }

    bool operator== (const FileStamp& other) const noexcept
    {
        return modifiedNs == other.modifiedNs && inode == other.inode && size == other.size;
    }
    bool operator!= (const FileStamp& other) const noexcept { return ! (*this == other); }
};

// A monotonic millisecond clock; tests inject their own.
using MonotonicClock = std::function<int64_t()>;
int64_t steadyMillis();

// Lets a poll through at most once per interval. The first call always passes.
class PollThrottle
{
public:
    explicit PollThrottle (MonotonicClock clock = {}, int64_t intervalMs = 1000);

    // True when more than intervalMs - 1 ms passed since the last true answer.
    bool tryPoll();

private:
    MonotonicClock clock;
    int64_t interval;
    std::optional<int64_t> lastPoll;
};
