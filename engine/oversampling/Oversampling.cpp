/*
 * Builds the filters used for oversampling. A windowed-sinc designer gives taps scaled to sum to
 * one, and two fixed symmetric tables serve the short 2x and 4x decimators. A halfband FIR
 * interpolates by two, either zero-stuffed or filtered, and decimates sample pairs. A polyphase
 * decimator splits input groups into `step` phase arrays. Both filter types work chunk by chunk:
 * the input is written into a history with spare room above the past, the odd-distance taps go
 * through firSums, and the centre tap is added on its own. The past is moved back down only when
 * the room runs out.
 */
#include "engine/oversampling/Oversampling.h"

#include "engine/fir/FirSums.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace lustre::dsp
{
namespace
{
    constexpr double pi = juce::MathConstants<double>::pi;

    // Takes t from 0 to 1 across the taps (windowedSincDesign passes i / span), so the same
    // weighting covers any tap count.
    double sevenTermWindow (double t) noexcept
    {
        return 0.2712203605850388 - 0.4334446123274422 * std::cos (2.0 * pi * t)
               + 0.2180041228929303 * std::cos (4.0 * pi * t) - 0.06578534329560609 * std::cos (6.0 * pi * t)
               + 0.01076186730534183 * std::cos (8.0 * pi * t) - 0.0007700127105808265 * std::cos (10.0 * pi * t)
               + 0.00001368088305992921 * std::cos (12.0 * pi * t);
    }

    double sinc (double u) noexcept
    {
        // u = 0 is handled first because sin(pi u) / (pi u) would be 0 / 0 there.
        if (u == 0.0)
            return 1.0;
        // A computed sin(pi * k) leaves a small rounding residue, so whole numbers return exactly
        // zero instead.
        if (u == std::floor (u))
            return 0.0;   // exact zeros keep the halfband taps exactly zero
        return std::sin (pi * u) / (pi * u);
    }

    // The coefficient tables are single-precision values; the literals below read
    // back to exactly those floats, which are then widened.
    template <std::size_t Size>
    struct EcoTable
    {
        double values[Size] {};
    };

    EcoTable<ecoFilter2xSize> makeEco2xTable() noexcept
    {
        // Entries 32 + k for odd k = 1, 3, ..., 31; even distances from the centre are zero.
        static constexpr float rightHalf[] = { 0.316739351f,    -0.101475887f,    0.0562221892f,   -0.0355987772f,
                                               0.0235320348f,   -0.0156607796f,   0.0102906693f,   -0.00659081386f,
                                               0.00407193415f,  -0.00240300619f,  0.00134004932f,  -0.000696887204f,
                                               0.000332014199f, -0.000141100682f, 5.09816709e-05f, -1.38625919e-05f };

        // Value-initialised to zeros, so every entry at an even non-zero distance from the centre
        // stays exactly zero.
        EcoTable<ecoFilter2xSize> table;
        constexpr int centre = ecoFilter2xSize / 2;
        table.values[centre] = 0.5 + std::ldexp (1.0, -22);
        // Each of the 16 values is written on both sides of the centre, which keeps the table
        // symmetric.
        for (int i = 0; i < 16; ++i)
        {
            const int k = 2 * i + 1;
            table.values[centre + k] = static_cast<double> (rightHalf[i]);
            table.values[centre - k] = static_cast<double> (rightHalf[i]);
        }
        return table;
    }

    EcoTable<ecoFilter4xSize> makeEco4xTable() noexcept
    {
        // Entries 64 + k for k = 1 .. 63 without the multiples of 4.
        static constexpr float rightHalf[] = {
            0.2247926f,      0.158346057f,    0.0741709024f,   -0.0436032861f,   -0.0506697968f,   -0.0302040149f,
            0.0225475132f,   0.0280056577f,   0.0175220799f,   -0.0139338775f,   -0.0176674388f,   -0.0112276375f,
            0.00911035296f,  0.0116201667f,   0.00741262594f,  -0.00602926454f,  -0.00768321566f,  -0.00489091035f,
            0.00394934043f,  0.0050077131f,   0.00316936895f,  -0.00252416567f,  -0.00317531824f,  -0.00199245638f,
            0.00155680545f,  0.00193793932f,  0.0012025435f,   -0.0009170915f,   -0.00112670427f,  -0.000689529348f,
            0.000510318147f, 0.000616871868f, 0.000371115952f, -0.000264650065f, -0.000313515426f, -0.000184620978f,
            0.000125622566f, 0.000145023238f, 8.30698555e-05f, -5.31286059e-05f, -5.92231772e-05f, -3.26451918e-05f,
            1.90763403e-05f, 2.01382682e-05f, 1.04198607e-05f, -5.14787689e-06f, -4.83349686e-06f, -2.14426609e-06f
        };

        EcoTable<ecoFilter4xSize> table;
        constexpr int centre = ecoFilter4xSize / 2;
        table.values[centre] = 0.25;
        int next = 0;
        // Skipping the multiples of 4 leaves the 48 non-zero distances below 64 (63 minus 15).
        // Those match the 48 literals, and the skipped entries stay zero.
        for (int k = 1; k < centre; ++k)
        {
            if (k % 4 == 0)
                continue;
            table.values[centre + k] = static_cast<double> (rightHalf[next]);
            table.values[centre - k] = static_cast<double> (rightHalf[next]);
            ++next;
        }
        return table;
    }

}   // namespace

// With divisor 4, u = (i - centre) / 2. For numTaps 7 (centre 3): i = 5 gives u = 1 and a zero
// tap, while i = 4 gives u = 0.5. Even distances are zero and odd ones are not. A count of zero or
// less returns an empty vector.
std::vector<double> windowedSincDesign (int numTaps, double divisor)
{
    std::vector<double> taps (static_cast<std::size_t> (std::max (numTaps, 0)));
    if (numTaps <= 0)
        return taps;

    const double centre = (numTaps - 1) / 2.0;
    // A single tap would otherwise divide by zero; with span 1 it is evaluated at t = 0.
    const double span = numTaps > 1 ? static_cast<double> (numTaps - 1) : 1.0;
    for (int i = 0; i < numTaps; ++i)
    {
        const double u = (i - centre) / (divisor / 2.0);
        taps[static_cast<std::size_t> (i)] = sinc (u) * sevenTermWindow (i / span);
    }

    // Dividing by the sum makes the taps add up to 1, so a constant input passes at unit gain.
    double sum = 0.0;
    for (double tap : taps)
        sum += tap;
    for (double& tap : taps)
        tap /= sum;
    return taps;
}

const double* ecoFilter2xTable() noexcept
{
    // Built once, on the first call; later calls return the same pointer.
    static const EcoTable<ecoFilter2xSize> table = makeEco2xTable();
    return table.values;
}

const double* ecoFilter4xTable() noexcept
{
    static const EcoTable<ecoFilter4xSize> table = makeEco4xTable();
    return table.values;
}

//==============================================================================
// Chunks a halfband history takes before its window is moved back up: the
// short stages would move theirs after every chunk.
constexpr int halfbandHistoryRoom = 4;

namespace
{
    // The non-zero taps sit at odd distances from the centre.
    int halfbandSideTaps (int numTaps) noexcept { return (numTaps & 2) != 0 ? (numTaps >> 1) + 1 : (numTaps >> 1); }

    // How many pairs a decimator's centre tap lags its newest pair: half the side
    // taps' reach, less the pair itself.
    int halfbandCentreDelay (int numTaps) noexcept { return ((halfbandSideTaps (numTaps) + 1) >> 1) - 1; }
}   // namespace

// Splits the prototype into the centre tap and the odd-distance side taps, scaled by gain. For
// numTaps 7 that gives four side taps and a centre delay of one pair.
template <typename T>
HalfbandFir<T>::HalfbandFir (int numTaps, double gain)
    : prototype (windowedSincDesign (numTaps, 4.0)),
      history ((numTaps >> 1) + 1, (numTaps >> 1) + 1 + halfbandHistoryRoom * chunk),
      firsts (halfbandCentreDelay (numTaps) + 1, halfbandCentreDelay (numTaps) + 1 + halfbandHistoryRoom * chunk),
      centreDelay (halfbandCentreDelay (numTaps)), scratch (chunk)
{
    const int centre = numTaps >> 1;
    numSideTaps = halfbandSideTaps (numTaps);
    std::vector<double> side;
    for (int i = 0; i < numTaps; ++i)
        if (((i - centre) & 1) != 0)
            side.push_back (prototype[static_cast<std::size_t> (i)] * gain);
    sideTaps.assign (side.data(), numSideTaps);

    centreTap = prototype[static_cast<std::size_t> (centre)] * gain;
    // The middle of the history window is the sample that lines up with the side taps' centre.
    centreOffset = history.getLength() / 2;
}

template <typename T>
void HalfbandFir<T>::reset() noexcept
{
    history.clear();
    firsts.clear();
}

template <typename T>
void HalfbandFir<T>::interpolate (const T* input, int count, T* output, bool filtered) noexcept
{
    // Each chunk fills 2 * n outputs, hence the doubled output offset.
    for (int done = 0; done < count; done += chunk)
    {
        const int n = std::min (chunk, count - done);
        interpolateChunk (input + done, n, output + 2 * done, filtered);
    }
}

template <typename T>
void HalfbandFir<T>::interpolateChunk (const T* input, int count, T* output, bool filtered) noexcept
{
    const T* const newestWindow = history.write (input, count);
    if (filtered)
        writeFiltered (newestWindow, count, output);
    else
        writeStuffed (newestWindow, count, output);
}

// Writes the history once and derives both outputs from it. Separate interpolate calls would write
// the same input into the history twice.
template <typename T>
void HalfbandFir<T>::interpolateBoth (const T* input, int count, T* stuffed, T* filtered) noexcept
{
    for (int done = 0; done < count; done += chunk)
    {
        const int n = std::min (chunk, count - done);
        const T* const newestWindow = history.write (input + done, n);
        writeStuffed (newestWindow, n, stuffed + 2 * done);
        writeFiltered (newestWindow, n, filtered + 2 * done);
    }
}

template <typename T>
void HalfbandFir<T>::writeStuffed (const T* newestWindow, int count, T* output) const noexcept
{
    for (int i = 0; i < count; ++i)
    {
        // Sample i of the chunk sits count - 1 - i from the newest. It is read centreOffset
        // further back so it lines up with the filtered path, and doubled to make up for the zeros
        // inserted between samples.
        output[2 * i] = newestWindow[(count - 1 - i) + centreOffset] * 2.0;
        output[2 * i + 1] = T (0.0);
    }
}

template <typename T>
void HalfbandFir<T>::writeFiltered (const T* newestWindow, int count, T* output) noexcept
{
    T* const sides = scratch.data();
    firSums (newestWindow, count, sideTaps, sides);
    for (int i = 0; i < count; ++i)
    {
        // Even outputs need only the centre tap, because the other taps at even distances are
        // zero. Odd outputs take the side sums.
        output[2 * i] = newestWindow[(count - 1 - i) + centreOffset] * centreTap;
        output[2 * i + 1] = sides[i];
    }
}

template <typename T>
void HalfbandFir<T>::decimate (const T* input, int numPairs, T* output) noexcept
{
    for (int done = 0; done < numPairs; done += chunk)
    {
        const int n = std::min (chunk, numPairs - done);
        decimateChunk (input + 2 * done, n, output + done);
    }
}

// Produces one output per input pair, reading numPairs pairs from input.
template <typename T>
void HalfbandFir<T>::decimateChunk (const T* input, int numPairs, T* output) noexcept
{
    // The second sample of every pair goes into the side taps' history, the
    // first into its own, where the centre tap finds it `centreDelay` pairs on.
    const T* const newestFirst = firsts.write (input, numPairs, 2) + centreDelay;
    const T* const newestWindow = history.write (input + 1, numPairs, 2);
    T* const sides = scratch.data();
    firSums (newestWindow, numPairs, sideTaps, sides);
    // Output j pairs the side sum of pair j with the first sample read count - 1 - j positions
    // into the delayed window.
    for (int j = 0; j < numPairs; ++j)
        output[j] = sides[j] + newestFirst[numPairs - 1 - j] * centreTap;
}

// An Eco decimator writes a whole host block at a time: room for several
// blocks above the past saves moving it down after every block.
constexpr int ecoHistoryRoom = 4;

template <typename T>
ShortOversamplingFilter<T>::ShortOversamplingFilter (const double* table, int coefficientCount, int factor)
    : numCoefficients (coefficientCount), step (factor)
{
    coefficients.assign (table, coefficientCount);
    // The oldest group a product reads (FirDecimatorSumsBody.h), at least the centre tap's.
    const int steps = (coefficientCount + 7) / 8;
    // For example, 64 coefficients at factor 2: steps = 8, so the first term is 4 * 7 + 3 + 1 = 32
    // and the second 64 / 2 / 2 = 16, giving 32 past groups.
    pastGroups = std::max ((8 / factor) * (steps - 1) + 7 / factor + 1, coefficientCount / 2 / factor);
    room = ecoHistoryRoom * chunk;
    phaseLength = pastGroups + room + readAhead;
    // Holds `factor` phase arrays of phaseLength each, addressed through phase(q).
    phases.allocate (static_cast<std::size_t> (factor * phaseLength));
    // Starting at pastGroups leaves zeros behind the first block, which serve as silent history.
    position = pastGroups;
}

template <typename T>
void ShortOversamplingFilter<T>::reset() noexcept
{
    // Clears the history and moves the write position back to its start, matching a freshly built
    // filter.
    phases.clear();
    position = pastGroups;
}

template <typename T>
T ShortOversamplingFilter<T>::decimate (const T* group) noexcept
{
    T output;
    // One group of `step` input samples yields one output.
    decimate (group, 1, &output);
    return output;
}

template <typename T>
void ShortOversamplingFilter<T>::decimate (const T* input, int numOutputs, T* output) noexcept
{
    // The input advances `step` samples per output.
    for (int done = 0; done < numOutputs; done += chunk)
        decimateChunk (input + done * step, std::min (chunk, numOutputs - done), output + done);
}

template <typename T>
GroupSplit<T> ShortOversamplingFilter<T>::splitFor (int count) noexcept
{
    // The past groups move down when the block would not fit above them.
    if (position + count > pastGroups + room)
    {
        // Copies the last pastGroups groups of each phase to the front of its array, so the newest
        // block is written right above its own past.
        for (int q = 0; q < step; ++q)
            std::copy (phase (q) + position - pastGroups, phase (q) + position, phase (q));
        position = pastGroups;
    }
    return { phase (0) + position, phaseLength, step == 4 ? 2 : 1 };
}

template <typename T>
void ShortOversamplingFilter<T>::decimateSplit (int count, T* output) noexcept
{
    T* block[4];
    for (int q = 0; q < step; ++q)
        block[q] = phase (q) + position;
    // Advanced before the sums run; block[] still points at the block just written.
    position += count;

    firDecimatorSums (block, step, count, coefficients.data(), numCoefficients, output);
}

template <typename T>
void ShortOversamplingFilter<T>::decimateChunk (const T* input, int count, T* output) noexcept
{
    // The order matters: splitFor may move the past and sets the write position, writeGroups fills
    // the phases, and decimateSplit reads from that position.
    splitFor (count).writeGroups (input, count);
    decimateSplit (count, output);
}

// The member definitions are in this file, so these explicit instantiations provide them for
// double and S_Sample.
template class HalfbandFir<double>;
template class HalfbandFir<S_Sample>;
template class ShortOversamplingFilter<double>;
template class ShortOversamplingFilter<S_Sample>;
}   // namespace lustre::dsp
