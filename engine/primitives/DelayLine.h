#pragma once

// A circular delay of exactly `length` samples of one sample type. Dry paths use
// it to stay aligned with the latency of the processed path.

#include "engine/primitives/AlignedBuffer.h"
#include "engine/primitives/SampleTypes.h"

#include <algorithm>
#include <cstdint>

namespace lustre::dsp
{
template <typename T>
class DelayLine
{
public:
    DelayLine() = default;

    std::uint32_t getLength() const noexcept { return length; }
    std::uint32_t getPosition() const noexcept { return position; }

    // Delays `count` samples. With length 0 the source passes unchanged. Source
    // and destination may be the same array.
    void process (const T* source, T* destination, int count) noexcept
    {
        if (length == 0)
        {
            if (source != destination)
                std::copy (source, source + std::max (count, 0), destination);
            return;
        }
        walkInRuns (count,
                    [&] (T* slot, int done, int run)
                    {
                        for (int i = 0; i < run; ++i)
                        {
                            const T input = source[done + i];
                            destination[done + i] = slot[i];
                            slot[i] = input;
                        }
                    });
    }

    // In place over a block's count.
    void process (SampleBlock<T>& block) noexcept { process (block.samples, block.samples, block.usableCount()); }

    // Stores samples as process would, without producing output.
    void push (const T* source, int count) noexcept
    {
        if (length == 0)
            return;
        walkInRuns (count, [&] (T* slot, int done, int run) { std::copy (source + done, source + done + run, slot); });
    }

    // Changes the delay. The newest samples of the old line (as many as both
    // lengths allow) end up as the newest of the new one, so a longer line first
    // gives `fill` and then its old contents, a shorter one drops its oldest
    // samples. Allocates: never call it from the audio path of ordinary blocks.
    void resize (std::uint32_t newLength, T fill = T())
    {
        if (newLength == length)
            return;

        AlignedArray<T> fresh;
        if (newLength > 0)
        {
            fresh.allocate (newLength);
            const std::uint32_t kept = std::min (length, newLength);
            const std::uint32_t firstKept = newLength - kept;
            for (std::uint32_t i = 0; i < firstKept; ++i)
                fresh[i] = fill;
            // Oldest of the old line sits at `position`; take its last `kept`
            // samples in time order.
            for (std::uint32_t i = 0; i < kept; ++i)
                fresh[firstKept + i] = buffer[(position + (length - kept) + i) % length];
        }
        buffer = std::move (fresh);
        length = newLength;
        position = 0;
    }

    // Silence and back to the start.
    void clear() noexcept
    {
        buffer.clear();
        position = 0;
    }

private:
    // Steps the line over count samples from its position in runs up to its end,
    // so that a run's inner loop has no wrap test: run (first slot, samples done
    // before it, its length).
    template <typename Run>
    void walkInRuns (int count, Run&& run) noexcept
    {
        T* const line = buffer.data();
        std::uint32_t pos = position;
        for (int done = 0; done < count;)
        {
            const int n = std::min (count - done, static_cast<int> (length - pos));
            run (line + pos, done, n);
            done += n;
            pos += static_cast<std::uint32_t> (n);
            if (pos == length)
                pos = 0;
        }
        position = pos;
    }

    AlignedArray<T> buffer;
    std::uint32_t length = 0;
    std::uint32_t position = 0;
};
}   // namespace lustre::dsp
