#pragma once

#include "engine/primitives/AlignedBuffer.h"

namespace lustre::dsp
{
// The input memory of an FIR: the last `length` samples, newest first.
//
// The window slides down the buffer as blocks are written below it and is
// copied back up only when a block no longer fits; `room` (at least the length)
// sets how far it can slide, so a filter fed long blocks can keep its copies rare.
template <typename T>
class FirHistory
{
public:
    static constexpr int spare = 32;

    explicit FirHistory (int historyLength, int room = 0)
        : length (historyLength), top (room > historyLength ? room : historyLength), position (top)
    {
        buffer.allocate (static_cast<std::size_t> (top + historyLength + spare));
    }

    int getLength() const noexcept { return length; }

    void clear() noexcept
    {
        buffer.clear();
        position = top;
    }

    // Writes `count` samples (at most top + spare, in time order, `stride`
    // apart in the source) below the window and returns the window of the newest
    // one; the window of sample i of the block is the returned pointer + (count - 1 - i).
    const T* write (const T* source, int count, int stride = 1) noexcept
    {
        if (position - count < 0)
            rewind();
        T* const window = base();
        for (int i = 0; i < count; ++i)
            window[position - 1 - i] = source[i * stride];
        position -= count;
        return window + position;
    }

    // The window of the newest sample.
    const T* newest() const noexcept { return base() + position; }

private:
    T* base() noexcept { return buffer.data() + spare; }
    const T* base() const noexcept { return buffer.data() + spare; }

    // Moves the newest `length` samples back to the top of the buffer (upwards,
    // so the copy runs from the oldest end).
    void rewind() noexcept
    {
        T* const window = base();
        for (int i = length - 1; i >= 0; --i)
            window[top + i] = window[position + i];
        position = top;
    }

    AlignedArray<T> buffer;
    int length;
    int top;   // where the window starts after a rewind
    int position;
};
}   // namespace lustre::dsp
