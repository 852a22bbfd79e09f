// Every build of the FIR kernels the processor offers gives the portable
// kernels' bits: the same runs of outputs, tap lengths with short tails, odd
// block sizes and every tap pattern the filters use.

#include "engine/fir/FirKernelPaths.h"
#include "engine/fir/FirSums.h"
#include "engine/oversampling/Oversampling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <type_traits>
#include <vector>

using namespace lustre::dsp;

namespace
{
// The vector builds compared against the portable reference, narrower first.
const FirKernelPath vectorPaths[] = { FirKernelPath::vector256, FirKernelPath::vector512 };

// Runs `render` on the portable path and on every vector path the processor
// has; each vector path must give the portable doubles bit for bit.
void expectSameBitsOnEveryPath (const std::function<std::vector<double>()>& render, const std::string& what)
{
    // The portable path renders first; its doubles are the reference for every other path.
    setFirKernelPath (FirKernelPath::portable);
    const std::vector<double> portable = render();
    for (const FirKernelPath path : vectorPaths)
    {
        // A path the processor lacks is reported and skipped, so the test still passes on such a
        // processor.
        if (! firKernelPathAvailable (path))
        {
            std::cout << firKernelPathName (path) << " is not available on this processor\n";
            continue;
        }
        setFirKernelPath (path);
        const std::vector<double> vector = render();
        ASSERT_EQ (vector.size(), portable.size());
        // memcmp compares bytes, so -0.0 against 0.0 counts as a mismatch, which EXPECT_EQ on
        // doubles would let through.
        EXPECT_EQ (std::memcmp (vector.data(), portable.data(), portable.size() * sizeof (double)), 0)
            << what << " on " << firKernelPathName (path);
    }
    // Leaves the widest available path active for the tests that follow.
    setFirKernelPath (bestFirKernelPath());
}

std::vector<double> testSignal (int length, double seed)
{
    // At least 12 entries, so positions 5 and 11 exist for short tap counts such as 1 or 8;
    // entries past length stay 0.0 unless they are one of those two.
    std::vector<double> values (static_cast<std::size_t> (std::max (length, 12)));
    for (int i = 0; i < length; ++i)
        values[static_cast<std::size_t> (i)] = std::sin (seed * (i + 1)) * std::exp (0.01 * (i % 37)) + 1e-3 / (i + 1);
    // Signed zeros and a denormal travel through the sums as they are.
    values[5] = -0.0;
    values[11] = 4.9e-320;
    return values;
}

// Stereo puts -0.75 times the next value in the right lane so the lanes differ; it reads index i +
// 1, so values needs one entry beyond the last i used.
template <typename T>
T sampleAt (const std::vector<double>& values, int i)
{
    if constexpr (std::is_same_v<T, S_Sample>)
        return S_Sample (values[static_cast<std::size_t> (i)], -0.75 * values[static_cast<std::size_t> (i + 1)]);
    else
        return values[static_cast<std::size_t> (i)];
}

template <typename T>
void appendLanes (std::vector<double>& out, T value)
{
    for (int lane = 0; lane < SampleTraits<T>::lanes; ++lane)
        out.push_back (sampleLane (value, lane));
}

// Window sums over 300 signal samples for 13 output counts at starting offsets 0, 1 and 3, then
// single sums at offsets 0 to 11. Every lane of every result is flattened into one vector for the
// byte comparison.
template <typename T>
std::vector<double> windowRuns (int tapCount)
{
    const auto tapValues = testSignal (tapCount, 0.37);
    FirTapSet taps;
    taps.assign (tapValues.data(), tapCount);
    const auto values = testSignal (400, 1.3);
    AlignedArray<T> signal (300);
    for (int i = 0; i < 300; ++i)
        signal[static_cast<std::size_t> (i)] = sampleAt<T> (values, i);

    std::vector<double> out;
    for (const int count : { 1, 2, 3, 5, 7, 8, 9, 13, 16, 17, 31, 32, 33 })
    {
        for (const int offset : { 0, 1, 3 })
        {
            // 33 slots, the largest count in the list.
            T sums[33];
            firSums (signal.data() + offset, count, taps, sums);
            for (int i = 0; i < count; ++i)
                appendLanes (out, sums[i]);
        }
    }
    for (int offset = 0; offset < 12; ++offset)
    {
        appendLanes (out, firSum (signal.data() + offset, taps));
        appendLanes (out, quarterbandSum (signal.data() + offset, taps));
    }
    return out;
}

// A whole filter fed in blocks of uneven sizes, as the engine feeds it.
template <typename T, typename Process>
std::vector<double> blockRun (int inputsPerOutput, Process&& process)
{
    // 1200 values, while reads wrap at 1100, so the extra index read by sampleAt always exists.
    const auto values = testSignal (1200, 0.91);
    std::vector<double> out;
    int position = 0;
    // The output counts sum to 156 and mix 1, 32 and odd sizes, so state must carry across uneven
    // block edges.
    for (const int outputs : { 1, 3, 32, 7, 16, 2, 31, 9, 32, 5, 17, 1 })
    {
        std::vector<T> input (static_cast<std::size_t> (outputs * inputsPerOutput));
        for (auto& x : input)
            x = sampleAt<T> (values, position++ % 1100);
        // Two entries per requested output, room for the interpolators, which produce two results
        // per input; the whole buffer is appended.
        std::vector<T> output (static_cast<std::size_t> (outputs * 2));
        process (input.data(), outputs, output.data());
        for (const T& y : output)
            appendLanes (out, y);
    }
    return out;
}

template <typename T>
std::vector<double> filterRuns()
{
    std::vector<double> out;
    auto append = [&out] (const std::vector<double>& more) { out.insert (out.end(), more.begin(), more.end()); };
    for (const int step : { 2, 4 })
    {
        const bool twice = step == 2;
        // Step 2 picks the 2x table and size, step 4 the 4x ones; the filter then takes step
        // inputs for each output.
        ShortOversamplingFilter<T> eco (twice ? ecoFilter2xTable() : ecoFilter4xTable(),
                                        twice ? ecoFilter2xSize : ecoFilter4xSize, step);
        append (blockRun<T> (step, [&] (const T* in, int n, T* y) { eco.decimate (in, n, y); }));
    }
    // Halfband filters at a long and a short tap count, each run as an interpolator with one input
    // per output and as a decimator with two.
    for (const int taps : { 345, 47 })
    {
        HalfbandFir<T> up (taps, 2.0);
        append (blockRun<T> (1, [&] (const T* in, int n, T* y) { up.interpolate (in, n, y, true); }));
        HalfbandFir<T> down (taps, 1.0);
        append (blockRun<T> (2, [&] (const T* in, int n, T* y) { down.decimate (in, n, y); }));
    }
    return out;
}
}   // namespace

TEST (FirKernelPaths, WindowSumsMatchThePortableBits)
{
    for (const int tapCount : { 1, 8, 13, 24, 40, 64, 117, 128, 172 })
    {
        expectSameBitsOnEveryPath ([&] { return windowRuns<double> (tapCount); },
                                   "mono, " + std::to_string (tapCount) + " taps");
        expectSameBitsOnEveryPath ([&] { return windowRuns<S_Sample> (tapCount); },
                                   "stereo, " + std::to_string (tapCount) + " taps");
    }
}

TEST (FirKernelPaths, OversamplingFiltersMatchThePortableBits)
{
    expectSameBitsOnEveryPath (filterRuns<double>, "mono filters");
    expectSameBitsOnEveryPath (filterRuns<S_Sample>, "stereo filters");
}

TEST (FirKernelPaths, ChoiceStaysWithinTheProcessor)
{
    EXPECT_TRUE (firKernelPathAvailable (FirKernelPath::portable));
    // setFirKernelPath returns the path now in use: asking for vector512 gives
    // bestFirKernelPath(), and asking for portable gives portable.
    EXPECT_EQ (setFirKernelPath (FirKernelPath::vector512), bestFirKernelPath());
    EXPECT_EQ (setFirKernelPath (FirKernelPath::portable), FirKernelPath::portable);
    // With portable chosen, the wide chain registers report unused; enabling wide kernels then
    // makes the best path active again.
    EXPECT_FALSE (wideChainRegistersInUse());
    setWideFirKernelsEnabled (true);
    EXPECT_EQ (activeFirKernelPath(), bestFirKernelPath());
    std::cout << "widest path here: " << firKernelPathName (bestFirKernelPath()) << "\n";
}
