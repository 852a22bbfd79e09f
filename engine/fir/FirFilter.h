#pragma once

#include "engine/fir/FirKernels.h"
#include "engine/fir/FirSums.h"
#include "engine/primitives/AlignedBuffer.h"
#include "engine/primitives/SampleTypes.h"

#include <algorithm>
#include <cassert>
#include <type_traits>

namespace lustre::dsp
{
/** The Live path's correction FIR: a direct-form FIR with its own input history.

    The history holds the newest sample at `position` and older ones above it, in
    a buffer of 2L samples behind a 32-sample margin, so a block of up to 32
    samples can be written below the position and read without wrapping. The
    taps are zero-padded to a multiple of 8, and the history reaches past 2L as
    far as the padded taps read.

    Storage is sized by reserve(), off the audio thread; copying a design into a
    filter whose reserve covers it never allocates, which is what lets the audio
    thread adopt a new design. */
template <typename T>
class FirFilter
{
public:
    static constexpr int margin = 32;
    static constexpr int tapStep = 8;

    /** Makes room for designs of up to maxTaps taps and histories of up to maxTaps
        samples. Keeps the current taps and history; capacity never shrinks. */
    void reserve (int maxTaps)
    {
        maxTaps = std::max (maxTaps, std::max (tapCount, historyLength));
        if (maxTaps <= capacity && ! history.empty())
            return;

        const auto tapSlots = (size_t) paddedLength (std::max (maxTaps, 1));
        AlignedArray<double> newTaps (tapSlots);
        std::copy (taps.data(), taps.data() + tapCount, newTaps.data());
        taps.swap (newTaps);
        if constexpr (isStereo)
        {
            AlignedArray<S_Sample> newPairs (tapSlots);
            std::copy (tapPairs.data(), tapPairs.data() + tapCount, newPairs.data());
            tapPairs.swap (newPairs);
        }

        AlignedArray<T> newHistory ((size_t) historyBufferSize (maxTaps));
        if (! history.empty())
            std::copy (history.data(), history.data() + historyBufferSize (historyLength), newHistory.data());
        history.swap (newHistory);

        capacity = maxTaps;
    }

    /** Installs a design: `count` taps and a history of `length` samples. A
        history of another length starts zeroed. Grows the storage when needed. */
    void setDesign (const double* newTaps, int count, int length)
    {
        assert (count >= 0 && count <= length);
        reserve (length);
        setTaps (newTaps, count);
        setHistoryLength (length);
    }

    /** Takes over another filter's taps and history length; keeps this filter's
        history contents and position unless the length differs. */
    void copyFrom (const FirFilter& other)
    {
        if (&other == this)
            return;
        reserve (std::max (other.tapCount, other.historyLength));
        setTaps (other.taps.data(), other.tapCount);
        setHistoryLength (other.historyLength);
    }

    /** Takes over another filter's history contents and position as well, so this
        filter continues exactly where the other one stands. */
    void copyHistoryFrom (const FirFilter& other)
    {
        if (&other == this)
            return;
        reserve (other.historyLength);
        historyLength = other.historyLength;
        position = other.position;
        if (other.history.empty())
        {
            history.clear();
            return;
        }
        std::copy (other.history.data(), other.history.data() + historyBufferSize (historyLength), history.data());
    }

    /** Zeroes the history and puts the position back at L. */
    void clearHistory() noexcept
    {
        history.clear();
        position = historyLength;
    }

    /** Filters n samples in place (the convolution of the taps with the input). */
    void convolveFir (T* samples, int n) noexcept
    {
        if (n <= 0)
            return;

        if (historyLength == 0)
        {
            // No design yet: the filter's output is silence.
            std::fill (samples, samples + n, T {});
            return;
        }

        if (n <= margin)
            convolveShortBlock (samples, n);
        else
            convolveLongBlock (samples, n);
    }

    int getTapCount() const noexcept { return tapCount; }
    int getHistoryLength() const noexcept { return historyLength; }
    int getPosition() const noexcept { return position; }
    int getCapacity() const noexcept { return capacity; }
    const double* getTaps() const noexcept { return taps.data(); }

private:
    static int paddedLength (int count) noexcept { return (count + tapStep - 1) / tapStep * tapStep; }
    static int historyBufferSize (int length) noexcept { return 2 * length + margin + tapStep; }

    T* historyAtPosition() noexcept { return history.data() + margin; }

    void setTaps (const double* source, int count) noexcept
    {
        std::copy (source, source + count, taps.data());
        std::fill (taps.data() + count, taps.data() + taps.capacity(), 0.0);
        if constexpr (isStereo)
        {
            for (int i = 0; i < count; ++i)
                tapPairs[(size_t) i] = S_Sample (source[i]);
            std::fill (tapPairs.data() + count, tapPairs.data() + tapPairs.capacity(), S_Sample());
        }
        tapCount = count;
    }

    void setHistoryLength (int length) noexcept
    {
        if (length == historyLength)
            return;
        historyLength = length;
        clearHistory();
    }

    T dot (const T* signal) const noexcept { return firDotProduct (signal, taps.data(), tapCount); }

    /** The outputs of `count` consecutive windows, output i reading from
        newest + count - 1 - i: several outputs per pass of the taps on the
        widest vectors the processor has (the same sums as dot()). */
    void blockSums (const T* newest, int count, T* sums) const noexcept
    {
        if constexpr (isStereo)
            firSums (newest, count, tapPairs.data(), taps.data(), tapCount, sums);
        else
            firSums (newest, count, taps.data(), tapCount, sums);
    }

    void convolveShortBlock (T* samples, int n) noexcept
    {
        T* const h = historyAtPosition();

        for (int i = 0; i < n; ++i)
            h[position - 1 - i] = samples[i];

        blockSums (h + position - n, n, samples);

        if (position < n)
        {
            std::copy (h + position - n, h + position - n + historyLength, h + historyLength);
            position = historyLength;
        }
        else
        {
            position -= n;
        }
    }

    void convolveLongBlock (T* samples, int n) noexcept
    {
        T* const h = historyAtPosition();

        for (int i = 0; i < n; ++i)
        {
            if (position == 0)
            {
                std::copy (h, h + historyLength, h + historyLength);
                position = historyLength;
            }
            --position;
            h[position] = samples[i];
            samples[i] = dot (h + position);
        }
    }

    static constexpr bool isStereo = std::is_same_v<T, S_Sample>;

    AlignedArray<double> taps;
    AlignedArray<S_Sample> tapPairs;   // stereo: every tap in both lanes, for one vector load per tap
    AlignedArray<T> history;
    int capacity = 0;
    int historyLength = 0;
    int position = 0;
    int tapCount = 0;
};
}   // namespace lustre::dsp
