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

#include "engine/fir/FirHistory.h"
#include "engine/fir/FirTapSet.h"
#include "engine/primitives/AlignedBuffer.h"
#include "engine/primitives/GroupSplit.h"
#include "engine/primitives/SampleTypes.h"

#include <vector>

namespace lustre::dsp
{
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
    // A decimator's first samples of the pairs, newest first: the centre tap reads
    // each output's one `centreDelay` pairs back straight from this window.
    FirHistory<T> firsts;
    int centreDelay = 0;
    // Room for one chunk's sums, so that no block zeroes arrays on the stack.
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

    // The same in two halves, for a producer that splits the groups itself:
    // where the next numOutputs groups (at most maxOutputs) go, and then, once
    // all of them are written there, their outputs.
    static constexpr int maxOutputs = 32;
    GroupSplit<T> splitFor (int numOutputs) noexcept;
    void decimateSplit (int numOutputs, T* output) noexcept;

    int getNumCoefficients() const noexcept { return numCoefficients; }
    int getStep() const noexcept { return step; }
    const double* getCoefficients() const noexcept { return coefficients.data(); }

private:
    // Groups written at once: one host block.
    static constexpr int chunk = maxOutputs;
    // Entries read beyond a block by a vector of outputs that is only partly asked for.
    static constexpr int readAhead = 8;

    T* phase (int q) noexcept { return phases.data() + q * phaseLength; }
    void decimateChunk (const T* input, int count, T* output) noexcept;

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
}   // namespace lustre::dsp
