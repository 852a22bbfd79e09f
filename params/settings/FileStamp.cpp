/*
 * Reads a regular file's stat stamp with nanosecond modification time, and throttles polls against
 * a monotonic millisecond clock, which defaults to the steady clock.
 */
#include "params/settings/FileStamp.h"

#include <sys/stat.h>

#include <chrono>

FileStamp FileStamp::of (const juce::File& file)
{
    struct stat info
    {
    };
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return {};

    FileStamp stamp;
    // For example, 12 s and 345 ns give 12000000345.
    stamp.modifiedNs = (int64_t) info.st_mtim.tv_sec * 1000000000 + (int64_t) info.st_mtim.tv_nsec;
    stamp.inode = (uint64_t) info.st_ino;
    stamp.size = (int64_t) info.st_size;
    return stamp;
}

int64_t steadyMillis()
{
    using namespace std::chrono;
    return duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
}

PollThrottle::PollThrottle (MonotonicClock clockToUse, int64_t intervalMs)
    : clock (clockToUse ? std::move (clockToUse) : MonotonicClock (steadyMillis)), interval (intervalMs)
{
}

bool PollThrottle::tryPoll()
{
    const int64_t now = clock();
    // With interval 1000, a poll at 999 ms after the last pass is refused and one at 1000 passes;
    // a refused poll leaves lastPoll unchanged.
    if (lastPoll.has_value() && now - *lastPoll < interval)
        return false;
    lastPoll = now;
    return true;
}
