#pragma once

// The filters that take the equaliser chain up to twice or four times the host
// rate and back down again.
//
// Full quality uses linear-phase halfband FIR stages designed by a windowed sinc:
// only every second tap is non-zero, so a stage evaluates its non-zero "side"
// taps as one dot product and its single centre tap as a delayed multiply.
// Eco quality uses one short Nyquist FIR per factor that removes the images and
// decimates in one go.
//
// A halfband stage keeps its input history newest-first in a buffer with 32
// spare entries below the window, so that a whole block of up to 32 samples can
// be written at once and every output read straight from the window. An Eco
// decimator keeps its input split by phase (see ShortOversamplingFilter).

#include "engine/primitives/AlignedBuffer.h"
#include "engine/primitives/DelayLine.h"
#include "engine/fir/FirKernels.h"
#include "engine/primitives/SampleTypes.h"

#include <vector>

// N taps of a lowpass whose cutoff is 1/divisor of the rate it runs at: a sinc
// shaped by a seven-term cosine window, normalised to unit gain at 0 Hz. With
// divisor 4 every second tap counted from the centre is exactly zero.
std::vector<double> windowedSincDesign (int numTaps, double divisor);

// The fixed tables of the Eco decimators, 64 and 128 entries (single-precision
// values widened to double).
const double* ecoFilter2xTable() noexcept;
const double* ecoFilter4xTable() noexcept;
constexpr int ecoFilter2xSize = 64;
constexpr int ecoFilter4xSize = 128;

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

// The taps of one FIR in the layouts its dot products read: plain doubles and,
// for stereo signals, every tap duplicated into both lanes (one vector load per
// tap). Both are zero-padded to whole steps of 8. assign() allocates.
class FirTapSet
{
public:
    void assign (const double* values, int count);

    int size() const noexcept { return count; }
    const double* data() const noexcept { return taps.data(); }
    const S_Sample* duplicated() const noexcept { return pairs.data(); }
    double operator[] (int index) const noexcept { return taps[static_cast<std::size_t> (index)]; }

private:
    AlignedArray<double> taps;
    AlignedArray<S_Sample> pairs;
    int count = 0;
};

// Dot products of a history window with a tap set, bit-identical to
// firDotProduct / firDotProductStereo (every tap) and firDotProductQuarterband:
// the same partial sums in the same order, on the widest vectors the processor
// has (FirKernelPaths.h).
double firSum (const double* signal, const FirTapSet& taps) noexcept;
S_Sample firSum (const S_Sample* signal, const FirTapSet& taps) noexcept;
// The same on plain arrays (zero-padded to whole steps of 8; any alignment):
// the stereo form reads the duplicated taps on the wide path, the plain ones otherwise.
double firSum (const double* signal, const double* taps, int count) noexcept;
S_Sample firSum (const S_Sample* signal, const S_Sample* duplicatedTaps, const double* taps, int count) noexcept;
// The sums of `count` consecutive outputs whose windows start at newest +
// (count - 1 - i) for output i (as a history returns them), into sums[0 .. count).
void firSums (const double* newest, int count, const FirTapSet& taps, double* sums) noexcept;
void firSums (const S_Sample* newest, int count, const FirTapSet& taps, S_Sample* sums) noexcept;
// The same on plain arrays laid out as a FirTapSet keeps them (zero-padded to
// whole steps of 8; the stereo form also reads every tap duplicated into both lanes).
void firSums (const double* newest, int count, const double* taps, int tapCount, double* sums) noexcept;
void firSums (const S_Sample* newest, int count, const S_Sample* duplicatedTaps, const double* taps, int tapCount,
              S_Sample* sums) noexcept;
double quarterbandSum (const double* signal, const FirTapSet& taps) noexcept;
S_Sample quarterbandSum (const S_Sample* signal, const FirTapSet& taps) noexcept;

// Whether a vector build of the kernels is available; switching them off runs
// the portable ones, switching them on the widest (FirKernelPaths.h picks any one).
bool wideFirKernelsAvailable() noexcept;
void setWideFirKernelsEnabled (bool enabled) noexcept;
// The same switch for the band set's fused chains, which run their register-
// hungry loops with the processor's wider register file where it has one
// (same operations, same results): true while enabled and the processor has it.
bool wideChainRegistersInUse() noexcept;

// One halfband stage of the Full quality oversampling, used either to
// interpolate by two or to decimate by two.
template <typename T>
class HalfbandFir
{
public:
    HalfbandFir (int numTaps, double gain);

    // History and centre-tap delay back to silence.
    void reset() noexcept;

    // Two output samples per input sample. The filtered variant runs the FIR;
    // the delay-only variant just zero-stuffs at the same delay, leaving the
    // images in place (for chains that are linear, whose decimation removes
    // them anyway). Both feed the same history, so they can alternate freely.
    void interpolate (const T* input, int count, T* output, bool filtered) noexcept;
    // Both variants of the same input at once (for a crossfade between them); the
    // history advances once.
    void interpolateBoth (const T* input, int count, T* stuffed, T* filtered) noexcept;

    // One output per input pair.
    void decimate (const T* input, int numPairs, T* output) noexcept;

    int getNumSideTaps() const noexcept { return numSideTaps; }
    double getCentreTap() const noexcept { return centreTap; }
    int getHistoryLength() const noexcept { return history.getLength(); }
    const std::vector<double>& getPrototype() const noexcept { return prototype; }
    const double* getSideTaps() const noexcept { return sideTaps.data(); }

private:
    // Blocks longer than the history's spare entries go in chunks.
    static constexpr int chunk = FirHistory<T>::spare;

    void interpolateChunk (const T* input, int count, T* output, bool filtered) noexcept;
    void writeStuffed (const T* newestWindow, int count, T* output) const noexcept;
    void writeFiltered (const T* newestWindow, int count, T* output) noexcept;
    void decimateChunk (const T* input, int numPairs, T* output) noexcept;

    std::vector<double> prototype;
    FirTapSet sideTaps;
    int numSideTaps = 0;
    double centreTap = 0.0;
    FirHistory<T> history;
    int centreOffset = 0;   // L / 2: where the centre tap reads an interpolator's window
    DelayLine<T> centreDelay;
    // Room for one chunk's sums and delayed samples, so that no block zeroes
    // arrays on the stack.
    AlignedArray<T> scratch;
};

// The Eco decimator: a short linear-phase Nyquist filter from a fixed table.
//
// Every tap at a multiple of `step` from the centre is zero, so each input
// sample meets taps of one phase only: the history keeps the input split by
// phase (sample q of every group of `step` in buffer q), and a tap's products
// for neighbouring outputs read neighbouring entries of one buffer. The vector
// paths take several outputs a vector that way and never multiply a zero tap.
template <typename T>
class ShortOversamplingFilter
{
public:
    ShortOversamplingFilter (const double* table, int numCoefficients, int step);

    void reset() noexcept;

    // Takes `step` samples in time order and returns one output at the lower rate.
    T decimate (const T* group) noexcept;
    // numOutputs groups of `step` samples (in time order) into numOutputs outputs.
    void decimate (const T* input, int numOutputs, T* output) noexcept;

    int getNumCoefficients() const noexcept { return numCoefficients; }
    int getStep() const noexcept { return step; }
    const double* getCoefficients() const noexcept { return coefficients.data(); }

private:
    // Groups written at once: one host block.
    static constexpr int chunk = 32;
    // Entries read beyond a block by a vector of outputs that is only partly asked for.
    static constexpr int readAhead = 8;

    T* phase (int q) noexcept { return phases.data() + q * phaseLength; }
    void decimateChunk (const T* input, int count, T* output) noexcept;
    // Splits `count` groups into the phases at `position`, first moving the
    // past groups down when the block would not fit.
    void writeGroups (const T* input, int count) noexcept;

    FirTapSet coefficients;
    int numCoefficients;
    int step;
    int pastGroups;   // how far back the taps reach, in groups
    int room;   // groups that fit above the past before it is moved down
    int phaseLength;
    int position;   // where the next block's first group goes
    AlignedArray<T> phases;
};
extern template class HalfbandFir<double>;
extern template class HalfbandFir<S_Sample>;
extern template class ShortOversamplingFilter<double>;
extern template class ShortOversamplingFilter<S_Sample>;
