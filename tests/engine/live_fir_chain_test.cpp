/*
 * Tests two engine parts against reference results computed here: a direct transform of the taps
 * and a direct convolution. The first part is the live correction designer. `prepare(size)` fixes
 * `bins` at half the size. `minimumPhaseFir` turns `bins + 1` magnitudes into a complex half
 * spectrum with those magnitudes. `correctionTarget` turns two complex responses into taps whose
 * magnitude is their ratio, and returns how many taps are kept. The second part is `FirFilter`,
 * which takes its taps from `setDesign` and filters blocks in place while keeping history between
 * calls; `copyFrom` and `copyHistoryFrom` move design and state between filters.
 */
#include "engine/LiveFirChain.h"

#include "engine/Decibels.h"
#include "engine/FirFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
/** A smooth random magnitude curve: a few random cosines in the log domain. */
std::vector<double> smoothMagnitude (int bins, unsigned seed)
{
    // A fixed seed makes the curve reproducible; each weight lies in [-0.6, 0.6], so the exponent
    // stays within ±2.4 and every magnitude is positive.
    std::mt19937 engine (seed);
    std::uniform_real_distribution<double> amplitude (-0.6, 0.6);
    double weights[4];
    for (auto& w : weights)
        w = amplitude (engine);

    // Holds bins + 1 values, from DC at k = 0 up to Nyquist at k = bins.
    std::vector<double> m ((size_t) (bins + 1));
    for (int k = 0; k <= bins; ++k)
    {
        const double x = M_PI * k / bins;
        m[(size_t) k] = std::exp (weights[0] + weights[1] * std::cos (x) + weights[2] * std::cos (2 * x) + weights[3] * std::cos (3 * x));
    }
    return m;
}

/** The DTFT of taps at the bins + 1 points k * pi / bins. */
std::vector<Complex> firResponse (const double* taps, int count, int bins)
{
    std::vector<Complex> response ((size_t) (bins + 1));
    for (int k = 0; k <= bins; ++k)
    {
        Complex sum;
        for (int n = 0; n < count; ++n)
        {
            // Uses the negative exponent e^(-i w n) with w = pi k / bins; for example, bins = 128,
            // k = 64 and n = 1 give an angle of -pi/2, so taps[1] lands on the imaginary axis.
            const double angle = -M_PI * k * n / bins;
            sum += Complex (taps[n] * std::cos (angle), taps[n] * std::sin (angle));
        }
        response[(size_t) k] = sum;
    }
    return response;
}
} // namespace

// The parameter is the size passed to `prepare`; the values 256, 288 and 576 give 128, 144 and 288
// bins.
class CorrectionDesignSizes : public ::testing::TestWithParam<int> {};

TEST_P (CorrectionDesignSizes, MinimumPhaseKeepsTheRequestedMagnitude)
{
    LiveCorrectionDesigner designer;
    designer.prepare (GetParam());
    const int bins = designer.getBins();
    ASSERT_EQ (bins, GetParam() / 2);

    auto m = smoothMagnitude (bins, 3u);
    // A zero magnitude must come back at the -144 dB floor that `expected` applies below.
    m[5] = 0.0;      // raised to the floor
    // Only the absolute value counts, so this bin expects a magnitude of 2.
    m[6] = -2.0;     // sign ignored
    std::vector<Complex> h ((size_t) (bins + 1));
    designer.minimumPhaseFir (m.data(), h.data());

    for (int k = 0; k <= bins; ++k)
    {
        const double expected = std::max (std::abs (m[(size_t) k]), db2lin (-144.0));
        // Comparing the ratio gives a relative tolerance, which still holds for bins sitting at
        // the tiny floor value.
        EXPECT_NEAR (h[(size_t) k].magnitude() / expected, 1.0, 1e-12) << "bin " << k;
    }
    // The DC and Nyquist bins must come out exactly real.
    EXPECT_EQ (h[0].im, 0.0);
    EXPECT_EQ (h[(size_t) bins].im, 0.0);
}

TEST_P (CorrectionDesignSizes, FlatMagnitudeIsAUnitImpulse)
{
    LiveCorrectionDesigner designer;
    designer.prepare (GetParam());
    const int bins = designer.getBins();

    const std::vector<double> flat ((size_t) (bins + 1), 1.0);
    std::vector<Complex> h ((size_t) (bins + 1));
    designer.minimumPhaseFir (flat.data(), h.data());
    for (const auto& value : h)
    {
        // A flat unit magnitude must map to exactly 1 + 0i at every bin, with no rounding.
        EXPECT_EQ (value.re, 1.0);
        EXPECT_EQ (value.im, 0.0);
    }

    // The same array is passed as both responses, so the ratio is 1 at every bin and the arbitrary
    // phase (0.3, -0.8) cancels; the taps must then be a unit impulse.
    const std::vector<Complex> response ((size_t) (bins + 1), Complex (0.3, -0.8));
    designer.correctionTarget (response.data(), response.data());
    EXPECT_NEAR (designer.getTaps()[0], 1.0, 1e-15);
    for (int i = 1; i < bins; ++i)
        EXPECT_NEAR (designer.getTaps()[i], 0.0, 1e-15) << i;
}

INSTANTIATE_TEST_SUITE_P (LiveSizes, CorrectionDesignSizes, ::testing::Values (256, 288, 576));

TEST (CorrectionDesign, TapsRealiseTheMagnitudeRatioWithMinimumPhase)
{
    LiveCorrectionDesigner designer;
    designer.prepare (256);
    const int bins = designer.getBins();

    // A gentle lift towards Nyquist, as a bell near the top of the band leaves it.
    std::vector<Complex> digital ((size_t) (bins + 1)), ideal ((size_t) (bins + 1));
    for (int k = 0; k <= bins; ++k)
    {
        const double x = (double) k / bins;
        // The digital magnitude goes from 1 to 1.5 and the ideal one from 1 to 3, so the wanted
        // ratio is 1 at DC and 2 at Nyquist.
        digital[(size_t) k] = Complex (1.0 + 0.5 * x * x, 0.0);
        ideal[(size_t) k] = Complex (0.0, 1.0 + 2.0 * x * x * x);   // phase does not matter
    }

    // `count` is the number of taps kept, which must lie between 1 and bins.
    const int count = designer.correctionTarget (digital.data(), ideal.data());
    ASSERT_GT (count, 0);
    ASSERT_LE (count, bins);

    // Evaluates the full bins-long tap array on the same k * pi / bins grid that the design uses,
    // so the two can be compared bin by bin.
    const auto response = firResponse (designer.getTaps(), bins, bins);
    for (int k = 0; k <= bins; ++k)
    {
        const double wanted = ideal[(size_t) k].magnitude() / digital[(size_t) k].magnitude();
        // The comparison is made in dB, within 0.05 dB at every bin.
        EXPECT_NEAR (lin2db (response[(size_t) k].magnitude()), lin2db (wanted), 0.05) << "bin " << k;
    }

    // Minimum phase: the energy sits at the start.
    double early = 0.0, total = 0.0;
    // A minimum-phase result must have more than 99% of its tap energy in the first 8 taps.
    for (int i = 0; i < bins; ++i)
    {
        const double e = designer.getTaps()[i] * designer.getTaps()[i];
        total += e;
        if (i < 8)
            early += e;
    }
    EXPECT_GT (early / total, 0.99);
}

TEST (CorrectionDesign, TruncationKeepsSignificantTapsUpToTheNextSignChange)
{
    LiveCorrectionDesigner designer;
    designer.prepare (256);
    const int bins = designer.getBins();

    std::vector<Complex> digital ((size_t) (bins + 1)), ideal ((size_t) (bins + 1));
    for (int k = 0; k <= bins; ++k)
    {
        const double x = (double) k / bins;
        digital[(size_t) k] = Complex (1.0);
        // The digital response is flat, so the target is the ideal curve itself, rising from 0 dB
        // at DC to 6 dB at Nyquist.
        ideal[(size_t) k] = Complex (db2lin (6.0 * x * x));
    }
    const int count = designer.correctionTarget (digital.data(), ideal.data());
    const double* taps = designer.getTaps();
    const double threshold = db2lin (-100.0);

    ASSERT_GT (count, 0);
    // Scans back from the end to find the last tap above the -100 dB threshold.
    int last = bins - 1;
    while (last >= 0 && std::abs (taps[last]) <= threshold)
        --last;
    ASSERT_GE (last, 0);
    // The kept count must include every significant tap.
    EXPECT_GE (count, last + 1);
    // Every tap kept past `last` must share its sign, so the cut is not made before the next sign
    // change.
    for (int k = last + 1; k < count; ++k)
        EXPECT_GT (taps[last] * taps[k], 0.0) << "no sign change inside the kept taps";
    // When the taps are truncated, the first dropped tap is zero or of the opposite sign.
    if (count < bins)
        EXPECT_LE (taps[last] * taps[count], 0.0);
}

namespace
{
std::vector<double> randomValues (int n, unsigned seed)
{
    std::mt19937 engine (seed);
    std::uniform_real_distribution<double> value (-1.0, 1.0);
    std::vector<double> values ((size_t) n);
    for (auto& x : values)
        x = value (engine);
    return values;
}

/** y[i] = sum over j of taps[j] * x[i - j], x before the start being zero. */
double directConvolution (const std::vector<double>& taps, int count, const std::vector<double>& x, int i)
{
    double sum = 0.0;
    // The `j <= i` bound treats samples before the start as zero, and `count` limits how many taps
    // are used.
    for (int j = 0; j < count && j <= i; ++j)
        sum += taps[(size_t) j] * x[(size_t) (i - j)];
    return sum;
}

/** Runs the filter over x in blocks of the given sizes (cycled), from sample `from`. */
template <typename T, typename Make, typename Read>
std::vector<double> runInBlocks (FirFilter<T>& filter, const std::vector<double>& x, std::vector<int> sizes,
                                 int from, int to, Make make, Read read)
{
    std::vector<double> y;
    size_t next = 0;
    for (int start = from; start < to;)
    {
        // Block sizes cycle through `sizes` and the last block is clipped at `to`; no size may
        // exceed the 64-sample buffer.
        const int n = std::min (sizes[next++ % sizes.size()], to - start);
        T block[64];
        for (int i = 0; i < n; ++i)
            block[i] = make (x[(size_t) (start + i)]);
        // The filter overwrites the block in place and carries its history into the next call.
        filter.convolveFir (block, n);
        for (int i = 0; i < n; ++i)
            y.push_back (read (block[i]));
        start += n;
    }
    return y;
}

// Mixes single samples and sizes just below, at and above 32 and 64, so that history handling is
// exercised across block boundaries.
const std::vector<int> mixedBlockSizes { 1, 32, 5, 33, 17, 40, 32, 3, 64, 31 };
} // namespace

TEST (FirFilter, ConvolvesAcrossShortAndLongBlocksOnBothSampleTypes)
{
    // The design length is 20 but only the first 13 taps are active, which matches the `count`
    // given to `directConvolution`.
    const int length = 20, count = 13;
    const auto taps = randomValues (length, 11u);
    const auto x = randomValues (700, 12u);

    FirFilter<double> mono;
    mono.setDesign (taps.data(), count, length);
    const auto y = runInBlocks (mono, x, mixedBlockSizes, 0, (int) x.size(),
                                [] (double v) { return v; }, [] (double v) { return v; });

    FirFilter<S_Sample> stereo;
    stereo.setDesign (taps.data(), count, length);
    // The left lane carries x and the right lane carries -2x; because the filter is linear, the
    // right output must be -2 times the reference.
    const auto left = runInBlocks (stereo, x, mixedBlockSizes, 0, (int) x.size(),
                                   [] (double v) { return S_Sample (v, -2.0 * v); }, [] (S_Sample v) { return v.left(); });
    // A fresh filter is needed because `stereo` has already consumed the whole signal and holds
    // its history.
    FirFilter<S_Sample> stereoAgain;
    stereoAgain.setDesign (taps.data(), count, length);
    const auto right = runInBlocks (stereoAgain, x, mixedBlockSizes, 0, (int) x.size(),
                                    [] (double v) { return S_Sample (v, -2.0 * v); }, [] (S_Sample v) { return v.right(); });

    for (int i = 0; i < (int) x.size(); ++i)
    {
        const double expected = directConvolution (taps, count, x, i);
        ASSERT_NEAR (y[(size_t) i], expected, 1e-13) << i;
        // Exact equality: each stereo lane must match the mono filter bit for bit.
        ASSERT_EQ (left[(size_t) i], y[(size_t) i]) << "stereo lanes match the mono filter bit for bit, at " << i;
        ASSERT_NEAR (right[(size_t) i], -2.0 * expected, 1e-13) << i;
    }
}

TEST (FirFilter, WithoutADesignTheOutputIsSilence)
{
    FirFilter<double> filter;
    double block[33];
    std::fill (block, block + 33, 0.7);
    // Without `setDesign`, both a long block and a short one must come out as silence.
    filter.convolveFir (block, 33);
    filter.convolveFir (block, 4);
    for (double v : block)
        EXPECT_EQ (v, 0.0);
}

TEST (FirFilter, CopyKeepsTheHistoryUnlessTheLengthChanges)
{
    const int length = 24;
    const auto first = randomValues (length, 21u);
    const auto second = randomValues (length, 22u);
    const auto x = randomValues (300, 23u);
    auto same = [] (double v) { return v; };

    FirFilter<double> running, design, other;
    running.reserve (64);
    running.setDesign (first.data(), length, length);
    design.setDesign (second.data(), length - 3, length);
    runInBlocks (running, x, mixedBlockSizes, 0, 150, same, same);

    const int capacity = running.getCapacity();
    // The design has the same length of 24, so the history is kept: the output from sample 150 on
    // equals a convolution of the whole signal with `second`, as if those taps had been in use
    // from the start.
    running.copyFrom (design);
    // Copying a design of equal length must not change the reserved capacity.
    EXPECT_EQ (running.getCapacity(), capacity);
    const auto continued = runInBlocks (running, x, mixedBlockSizes, 150, 300, same, same);
    for (int i = 150; i < 300; ++i)
        ASSERT_NEAR (continued[(size_t) (i - 150)], directConvolution (second, length - 3, x, i), 1e-13) << i;

    other.setDesign (first.data(), 10, 10);
    // A different length of 10 resets the history, so the next run matches a convolution that
    // starts from silence at sample 0.
    running.copyFrom (other);
    EXPECT_EQ (running.getHistoryLength(), 10);
    const auto restarted = runInBlocks (running, x, mixedBlockSizes, 0, 50, same, same);
    for (int i = 0; i < 50; ++i)
        ASSERT_NEAR (restarted[(size_t) i], directConvolution (first, 10, x, i), 1e-13) << "history starts from silence, at " << i;
}

TEST (FirFilter, CopyingTheHistoryContinuesExactlyLikeTheSource)
{
    const int length = 16;
    const auto taps = randomValues (length, 31u);
    const auto x = randomValues (200, 32u);
    auto same = [] (double v) { return v; };

    FirFilter<double> source, follower;
    source.setDesign (taps.data(), length, length);
    // Stops at 101 samples, leaving the position partway through the history.
    runInBlocks (source, x, { 7, 32, 3 }, 0, 101, same, same);

    // `copyFrom` brings the design and `copyHistoryFrom` brings the history and position; both are
    // needed for the outputs to agree exactly.
    follower.copyFrom (source);
    follower.copyHistoryFrom (source);
    EXPECT_EQ (follower.getPosition(), source.getPosition());

    const auto a = runInBlocks (source, x, { 32 }, 101, 200, same, same);
    const auto b = runInBlocks (follower, x, { 32 }, 101, 200, same, same);
    EXPECT_EQ (a, b);
}
