/*
 * Tests the Live quality from its parts up. LiveCorrectionDesigner turns magnitudes into
 * minimum-phase FIR taps and truncates them, FirFilter convolves in blocks and copies design and
 * history, LiveFirChain stages, adopts and crossfades designs, and EQEnginePair is driven through
 * the render helpers. Chain tests follow one order: setters record settings and mark the chain
 * dirty, refresh designs and stages them, and process adopts a staged design and crossfades to it,
 * with settle processing silence until both are done. Responses are measured by a direct DFT of
 * the impulse response and compared with analog band curves, the plain biquad or a four-times-rate
 * band set. Several results must agree bit for bit across lanes, copies or kernel paths.
 */
#include "engine/live/LiveFirChain.h"

#include "engine/eq/EQEnginePair.h"
#include "engine/fir/FirFilter.h"
#include "engine/fir/FirKernelPaths.h"
#include "engine/primitives/Decibels.h"
#include "render/RenderCore.h"
#include "tests/engine/kernel_path_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace lustre::dsp;

namespace
{
/** A smooth random magnitude curve: a few random cosines in the log domain. */
std::vector<double> smoothMagnitude (int bins, unsigned seed)
{
    // A seeded engine, so every run draws the same four weights.
    std::mt19937 engine (seed);
    std::uniform_real_distribution<double> amplitude (-0.6, 0.6);
    double weights[4];
    for (auto& w : weights)
        w = amplitude (engine);

    // bins + 1 points cover both 0 and half the rate, x running from 0 at k = 0 to π at k = bins;
    // with each weight within ±0.6, the curve stays between e^-2.4 and e^2.4.
    std::vector<double> m ((size_t) (bins + 1));
    for (int k = 0; k <= bins; ++k)
    {
        const double x = M_PI * k / bins;
        m[(size_t) k] = std::exp (weights[0] + weights[1] * std::cos (x) + weights[2] * std::cos (2 * x)
                                  + weights[3] * std::cos (3 * x));
    }
    return m;
}

/** The DTFT of taps at the bins + 1 points k * pi / bins. */
std::vector<Complex> firResponse (const double* taps, int count, int bins)
{
    // A direct sum of bins + 1 times count products; at k = bins the angle is -π n, so the taps
    // are summed with alternating signs.
    std::vector<Complex> response ((size_t) (bins + 1));
    for (int k = 0; k <= bins; ++k)
    {
        Complex sum;
        for (int n = 0; n < count; ++n)
        {
            const double angle = -M_PI * k * n / bins;
            sum += Complex (taps[n] * std::cos (angle), taps[n] * std::sin (angle));
        }
        response[(size_t) k] = sum;
    }
    return response;
}
}   // namespace

// Run with FFT sizes 256, 288 and 576, the sizes PreparationByRate expects at 44.1, 48 and 96 kHz.
class CorrectionDesignSizes : public ::testing::TestWithParam<int>
{
};

TEST_P (CorrectionDesignSizes, MinimumPhaseKeepsTheRequestedMagnitude)
{
    LiveCorrectionDesigner designer;
    designer.prepare (GetParam());
    const int bins = designer.getBins();
    // Bins are half the FFT size, so 288 gives 144.
    ASSERT_EQ (bins, GetParam() / 2);

    auto m = smoothMagnitude (bins, 3u);
    m[5] = 0.0;   // raised to the floor
    m[6] = -2.0;   // sign ignored
    std::vector<Complex> h ((size_t) (bins + 1));
    designer.minimumPhaseFir (m.data(), h.data());

    for (int k = 0; k <= bins; ++k)
    {
        // Magnitudes are taken as absolute values and raised to a floor of -144 dB, so bin 5's 0.0
        // expects db2lin (-144) and bin 6 expects 2.0.
        const double expected = std::max (std::abs (m[(size_t) k]), db2lin (-144.0));
        EXPECT_NEAR (h[(size_t) k].magnitude() / expected, 1.0, 1e-12) << "bin " << k;
    }
    // The bins at 0 and at half the rate must come out purely real.
    EXPECT_EQ (h[0].im, 0.0);
    EXPECT_EQ (h[(size_t) bins].im, 0.0);
}

TEST_P (CorrectionDesignSizes, FlatMagnitudeIsAUnitImpulse)
{
    LiveCorrectionDesigner designer;
    designer.prepare (GetParam());
    const int bins = designer.getBins();

    // Every magnitude at 1.0 must give exactly 1 + 0i in every bin, not just within rounding.
    const std::vector<double> flat ((size_t) (bins + 1), 1.0);
    std::vector<Complex> h ((size_t) (bins + 1));
    designer.minimumPhaseFir (flat.data(), h.data());
    for (const auto& value : h)
    {
        EXPECT_EQ (value.re, 1.0);
        EXPECT_EQ (value.im, 0.0);
    }

    const std::vector<Complex> response ((size_t) (bins + 1), Complex (0.3, -0.8));
    // The same array as digital and ideal makes the wanted ratio exactly 1 everywhere, so the taps
    // must form a unit impulse.
    designer.correctionTarget (response.data(), response.data());
    EXPECT_NEAR (designer.getTaps()[0], 1.0, 1e-15);
    for (int i = 1; i < bins; ++i)
        EXPECT_NEAR (designer.getTaps()[i], 0.0, 1e-15) << i;
}

INSTANTIATE_TEST_SUITE_P (LiveSizes, CorrectionDesignSizes, ::testing::Values (256, 288, 576));

// The wanted magnitude is |ideal| / |digital|: at the last bin, x = 1 gives 3 / 1.5 = 2, about
// +6.02 dB, and at bin 0 it is 1 / 1, 0 dB.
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
        digital[(size_t) k] = Complex (1.0 + 0.5 * x * x, 0.0);
        ideal[(size_t) k] = Complex (0.0, 1.0 + 2.0 * x * x * x);   // phase does not matter
    }

    // The returned count is the number of taps kept after truncation; it must lie between 1 and
    // bins.
    const int count = designer.correctionTarget (digital.data(), ideal.data());
    ASSERT_GT (count, 0);
    ASSERT_LE (count, bins);

    // All bins taps from getTaps enter the response.
    const auto response = firResponse (designer.getTaps(), bins, bins);
    for (int k = 0; k <= bins; ++k)
    {
        const double wanted = ideal[(size_t) k].magnitude() / digital[(size_t) k].magnitude();
        EXPECT_NEAR (lin2db (response[(size_t) k].magnitude()), lin2db (wanted), 0.05) << "bin " << k;
    }

    // Minimum phase: the energy sits at the start.
    double early = 0.0, total = 0.0;
    for (int i = 0; i < bins; ++i)
    {
        const double e = designer.getTaps()[i] * designer.getTaps()[i];
        total += e;
        if (i < 8)
            early += e;
    }
    // At least 99% of the energy must lie in the first 8 taps.
    EXPECT_GT (early / total, 0.99);
}

TEST (CorrectionDesign, TruncationKeepsSignificantTapsUpToTheNextSignChange)
{
    LiveCorrectionDesigner designer;
    designer.prepare (256);
    const int bins = designer.getBins();

    // A flat digital response with an ideal that rises from 0 dB to +6 dB at half the rate, so the
    // taps realise the ideal curve directly.
    std::vector<Complex> digital ((size_t) (bins + 1)), ideal ((size_t) (bins + 1));
    for (int k = 0; k <= bins; ++k)
    {
        const double x = (double) k / bins;
        digital[(size_t) k] = Complex (1.0);
        ideal[(size_t) k] = Complex (db2lin (6.0 * x * x));
    }
    const int count = designer.correctionTarget (digital.data(), ideal.data());
    const double* taps = designer.getTaps();
    // Taps at or below -100 dB, a factor of 1e-5, count as insignificant.
    const double threshold = db2lin (-100.0);

    ASSERT_GT (count, 0);
    // Scans back from the end to the last significant tap.
    int last = bins - 1;
    while (last >= 0 && std::abs (taps[last]) <= threshold)
        --last;
    ASSERT_GE (last, 0);
    EXPECT_GE (count, last + 1);
    // Every tap kept past the last significant one shares its sign, so the cut falls at the next
    // sign change or zero.
    for (int k = last + 1; k < count; ++k)
        EXPECT_GT (taps[last] * taps[k], 0.0) << "no sign change inside the kept taps";
    // Only a count below bins leaves a tap at index count to check.
    if (count < bins)
    {
        EXPECT_LE (taps[last] * taps[count], 0.0);
    }
}

namespace
{
std::vector<double> randomValues (int n, unsigned seed)
{
    // Fixed seeds make inputs and taps repeat from run to run.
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
    // j <= i stops at the first sample, so samples before it count as zero.
    for (int j = 0; j < count && j <= i; ++j)
        sum += taps[(size_t) j] * x[(size_t) (i - j)];
    return sum;
}

/** Runs the filter over x in blocks of the given sizes (cycled), from sample `from`. */
template <typename T, typename Make, typename Read>
std::vector<double> runInBlocks (FirFilter<T>& filter, const std::vector<double>& x, std::vector<int> sizes, int from,
                                 int to, Make make, Read read)
{
    std::vector<double> y;
    size_t next = 0;
    for (int start = from; start < to;)
    {
        // Block sizes are taken in turn and cut at the end of the range; the local buffer holds
        // 64, the largest size in mixedBlockSizes.
        const int n = std::min (sizes[next++ % sizes.size()], to - start);
        T block[64];
        for (int i = 0; i < n; ++i)
            block[i] = make (x[(size_t) (start + i)]);
        filter.convolveFir (block, n);
        for (int i = 0; i < n; ++i)
            y.push_back (read (block[i]));
        start += n;
    }
    return y;
}

// Sizes from 1 to 64, odd and even, just below and above 32.
const std::vector<int> mixedBlockSizes { 1, 32, 5, 33, 17, 40, 32, 3, 64, 31 };
}   // namespace

TEST (FirFilter, ConvolvesAcrossShortAndLongBlocksOnBothSampleTypes)
{
    // The design has room for 20 taps but uses only the first 13, which directConvolution mirrors
    // with count.
    const int length = 20, count = 13;
    const auto taps = randomValues (length, 11u);
    const auto x = randomValues (700, 12u);

    FirFilter<double> mono;
    mono.setDesign (taps.data(), count, length);
    const auto y = runInBlocks (
        mono, x, mixedBlockSizes, 0, (int) x.size(), [] (double v) { return v; }, [] (double v) { return v; });

    FirFilter<S_Sample> stereo;
    stereo.setDesign (taps.data(), count, length);
    // The right lane is -2 times the input, so by linearity its output must be -2 times the
    // reference.
    const auto left = runInBlocks (
        stereo, x, mixedBlockSizes, 0, (int) x.size(), [] (double v) { return S_Sample (v, -2.0 * v); },
        [] (S_Sample v) { return v.left(); });
    // A second stereo filter runs the same input from a fresh state, because each runInBlocks pass
    // extracts only one lane.
    FirFilter<S_Sample> stereoAgain;
    stereoAgain.setDesign (taps.data(), count, length);
    const auto right = runInBlocks (
        stereoAgain, x, mixedBlockSizes, 0, (int) x.size(), [] (double v) { return S_Sample (v, -2.0 * v); },
        [] (S_Sample v) { return v.right(); });

    for (int i = 0; i < (int) x.size(); ++i)
    {
        const double expected = directConvolution (taps, count, x, i);
        ASSERT_NEAR (y[(size_t) i], expected, 1e-13) << i;
        // Left must equal the mono output exactly, not merely within tolerance.
        ASSERT_EQ (left[(size_t) i], y[(size_t) i]) << "stereo lanes match the mono filter bit for bit, at " << i;
        ASSERT_NEAR (right[(size_t) i], -2.0 * expected, 1e-13) << i;
    }
}

// A filter with no design zeroes the block in place, both for a long block and for a short one
// after it.
TEST (FirFilter, WithoutADesignTheOutputIsSilence)
{
    FirFilter<double> filter;
    double block[33];
    std::fill (block, block + 33, 0.7);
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
    // reserve (64) fixes a capacity that copyFrom must leave unchanged.
    running.reserve (64);
    running.setDesign (first.data(), length, length);
    // 21 taps in a design of length 24, the same length as running's, so the copy keeps running's
    // history.
    design.setDesign (second.data(), length - 3, length);
    runInBlocks (running, x, mixedBlockSizes, 0, 150, same, same);

    const int capacity = running.getCapacity();
    running.copyFrom (design);
    EXPECT_EQ (running.getCapacity(), capacity);
    // The reference convolves from sample 0, so the first outputs after 150 depend on inputs from
    // before the copy; matching it proves the history was kept.
    const auto continued = runInBlocks (running, x, mixedBlockSizes, 150, 300, same, same);
    for (int i = 150; i < 300; ++i)
        ASSERT_NEAR (continued[(size_t) (i - 150)], directConvolution (second, length - 3, x, i), 1e-13) << i;

    other.setDesign (first.data(), 10, 10);
    // A design of length 10 differs from 24, so the history length becomes 10 and starts from
    // silence.
    running.copyFrom (other);
    EXPECT_EQ (running.getHistoryLength(), 10);
    // Restarts at x[0]; the reference treats everything before it as zero.
    const auto restarted = runInBlocks (running, x, mixedBlockSizes, 0, 50, same, same);
    for (int i = 0; i < 50; ++i)
        ASSERT_NEAR (restarted[(size_t) i], directConvolution (first, 10, x, i), 1e-13)
            << "history starts from silence, at " << i;
}

TEST (FirFilter, CopyingTheHistoryContinuesExactlyLikeTheSource)
{
    const int length = 16;
    const auto taps = randomValues (length, 31u);
    const auto x = randomValues (200, 32u);
    auto same = [] (double v) { return v; };

    FirFilter<double> source, follower;
    source.setDesign (taps.data(), length, length);
    // 101 samples in blocks of 7, 32 and 3 leave the write position away from the start.
    runInBlocks (source, x, { 7, 32, 3 }, 0, 101, same, same);

    follower.copyFrom (source);
    // copyFrom brings the design, and copyHistoryFrom then brings the samples and the position;
    // after both, the two filters give equal outputs.
    follower.copyHistoryFrom (source);
    EXPECT_EQ (follower.getPosition(), source.getPosition());

    const auto a = runInBlocks (source, x, { 32 }, 101, 200, same, same);
    const auto b = runInBlocks (follower, x, { 32 }, 101, 200, same, same);
    EXPECT_EQ (a, b);
}

//==============================================================================
namespace
{
constexpr double testRate = 44100.0;
// Shape codes for setBand: 1 is a bell, 0 a shelf.
constexpr int bell = 1;
constexpr int shelf = 0;

/** Processes silent blocks until a staged design has been adopted and its
    crossfade has ended. */
template <typename T>
void settle (LiveFirChain<T>& chain)
{
    // At most 1000 silent blocks; the asserts after the loop fail a chain that never settles
    // instead of looping forever.
    for (int guard = 0; guard < 1000 && (chain.isStagedReady() || chain.isCrossfading()); ++guard)
    {
        SampleBlock<T> block (32);
        chain.process (block);
    }
    ASSERT_FALSE (chain.isStagedReady());
    ASSERT_FALSE (chain.isCrossfading());
}

/** Runs x through the chain in blocks of the given sizes (cycled). */
std::vector<double> runChain (LiveFirChain<double>& chain, const std::vector<double>& x,
                              const std::vector<int>& sizes = { 32 })
{
    std::vector<double> y;
    size_t next = 0;
    for (size_t start = 0; start < x.size();)
    {
        // The last block is cut to what remains of x.
        const int n = (int) std::min ((size_t) sizes[next++ % sizes.size()], x.size() - start);
        SampleBlock<double> block (n);
        std::copy (x.begin() + (long) start, x.begin() + (long) start + n, block.samples);
        chain.process (block);
        y.insert (y.end(), block.samples, block.samples + n);
        start += (size_t) n;
    }
    return y;
}

std::vector<double> impulseResponse (LiveFirChain<double>& chain, int length = 4096)
{
    std::vector<double> impulse ((size_t) length, 0.0);
    impulse[0] = 1.0;
    // Uses runChain's default 32-sample blocks.
    return runChain (chain, impulse);
}

double levelAt (const std::vector<double>& h, double hertz, double rate = testRate)
{
    Complex sum;
    // Sums h[n] e^{-i w n}, w being the frequency in radians per sample.
    const double w = 2.0 * M_PI * hertz / rate;
    for (size_t n = 0; n < h.size(); ++n)
        sum += Complex (h[n] * std::cos (w * (double) n), -h[n] * std::sin (w * (double) n));
    return lin2db (sum.magnitude());
}

/** A chain settled on one band's settings. */
void settleOnBand (LiveFirChain<double>& chain, int band, double hertz, double decibels, int shape)
{
    chain.setBand (band, hertz / testRate, db2lin (decibels), shape, false);
    chain.refresh();
    settle (chain);
}

double analogLevel (const EQBandSet<double>& bands, int band, double hertz)
{
    // The analog copy is evaluated at the angular frequency 2π·hertz in radians per second, with
    // no rate involved.
    return lin2db (bands.getAnalogCopy (band).response (2.0 * M_PI * hertz).magnitude());
}
}   // namespace

// Each rate fixes the oversampling factor, low-pass cutoff, FFT size, bins and crossfade length;
// the crossfade is 20 ms, for example 0.02 · 44100 = 882 and 0.02 · 100000 = 2000. Every prepare
// leaves the chain dirty and not crossfading, even when the same chain is prepared again.
TEST (LiveFirChain, PreparationByRate)
{
    struct Case
    {
        double rate;
        int factor;
        double cutoff;
        int fftSize;
        int crossfade;
    };
    const Case cases[] = {
        { 44100.0, 4, 20000.0, 256, 882 },  { 48000.0, 4, 20000.0, 288, 960 },   { 88200.0, 2, 30000.0, 512, 1764 },
        { 96000.0, 2, 30000.0, 576, 1920 }, { 100000.0, 1, 30000.0, 640, 2000 },
    };

    LiveFirChain<double> chain;
    for (const auto& c : cases)
    {
        chain.prepare (c.rate);
        EXPECT_EQ (chain.getOversamplingFactor(), c.factor) << c.rate;
        EXPECT_EQ (chain.getLowPassCutoff(), c.cutoff) << c.rate;
        EXPECT_EQ (chain.getFftSize(), c.fftSize) << c.rate;
        EXPECT_EQ (chain.getBins(), c.fftSize / 2) << c.rate;
        EXPECT_EQ (chain.getCrossfadeLength(), c.crossfade) << c.rate;
        EXPECT_TRUE (chain.isDirty());
        EXPECT_FALSE (chain.isCrossfading());
    }
}

TEST (LiveFirChain, HighBellNearNyquistFollowsTheAnalogCurveWithoutLatency)
{
    LiveFirChain<double> chain;
    // Band 2 becomes a +12 dB bell at 16 kHz, close to half of 44.1 kHz.
    settleOnBand (chain, 2, 16000.0, 12.0, bell);

    const auto h = impulseResponse (chain);
    // The chain reaches 10.93 dB at 20 kHz where the biquad alone gives 6.94, so the FIR makes up
    // what the biquad loses near half the rate.
    EXPECT_NEAR (levelAt (h, 20000.0), 10.93, 0.3);
    EXPECT_NEAR (levelAt (h, 12000.0), 10.35, 0.3);
    // Far below, at 1 kHz, the chain must match the analog curve within 0.05 dB.
    EXPECT_NEAR (levelAt (h, 1000.0), analogLevel (chain.getActiveBandSet(), 2, 1000.0), 0.05);

    // The plain biquad alone would read 6.94 and 9.99 dB there.
    const auto& section = chain.getActiveBandSet().getBandSection (2);
    auto biquadLevel = [&] (double hertz)
    {
        const double w = 2.0 * M_PI * hertz / testRate;
        return lin2db (section.responseAt (Complex (std::cos (w), -std::sin (w))).magnitude());
    };
    EXPECT_NEAR (biquadLevel (20000.0), 6.94, 0.05);
    EXPECT_NEAR (biquadLevel (12000.0), 9.99, 0.05);

    // No latency: the response starts at the first sample and is over within a few.
    double early = 0.0, total = 0.0;
    for (size_t n = 0; n < h.size(); ++n)
    {
        total += h[n] * h[n];
        if (n < 4)
            early += h[n] * h[n];
    }
    // The first sample carries more than half of the unit impulse, and over 95% of the energy lies
    // in the first four samples.
    EXPECT_GT (std::abs (h[0]), 0.5);
    EXPECT_GT (early / total, 0.95);
}

TEST (LiveFirChain, BandAboveTheBiquadLimitIsRealisedByTheFirAlone)
{
    LiveFirChain<double> chain;
    // At 18 kHz, band 2 has no biquad (mask value 4u, band 2, clear in the designed mask) yet
    // stays enabled, and the chain still follows the analog curve within 0.3 dB up to 20 kHz.
    settleOnBand (chain, 2, 18000.0, 12.0, bell);

    const auto& bands = chain.getActiveBandSet();
    EXPECT_EQ (bands.getDesignedMask() & 4u, 0u);
    EXPECT_NE (bands.getEnabledMask() & 4u, 0u);

    const auto h = impulseResponse (chain);
    for (double hertz : { 5000.0, 10000.0, 14000.0, 18000.0, 20000.0 })
        EXPECT_NEAR (levelAt (h, hertz), analogLevel (bands, 2, hertz), 0.3) << hertz;

    // Below the limit the biquad runs again.
    settleOnBand (chain, 2, 17000.0, 12.0, bell);
    // At 17 kHz the biquad comes back, so firOnlyFrequency · 44100 lies between 17 and 18 kHz.
    EXPECT_NE (chain.getActiveBandSet().getDesignedMask() & 4u, 0u);
}

TEST (LiveFirChain, HighShelfAboveNyquistRaisesTheTopAsFullQualityDoes)
{
    // 27489 Hz lies above 22050 Hz, half the test rate.
    const double hertz = 27489.0;
    LiveFirChain<double> chain;
    settleOnBand (chain, 2, hertz, 10.0, shelf);
    const auto h = impulseResponse (chain);

    // Full quality runs the same shelf at four times the rate.
    EQBandSet<double> full;
    // The reference set runs at 176.4 kHz, where 27489 Hz lies below half the rate.
    full.prepare (4.0 * testRate, 4, 1);
    full.setBand (2, hertz / (4.0 * testRate), db2lin (10.0), shelf, false);

    for (double f : { 16000.0, 18000.0, 20000.0 })
    {
        // Frequencies are normalised by the four-times rate here.
        const double w = 2.0 * M_PI * f / (4.0 * testRate);
        const double fullLevel =
            lin2db (full.getBandSection (2).responseAt (Complex (std::cos (w), -std::sin (w))).magnitude());
        // The reference really lifts these frequencies by over 2.5 dB, and the chain must come
        // within 0.5 dB of it.
        EXPECT_GT (fullLevel, 2.5) << f;
        EXPECT_NEAR (levelAt (h, f), fullLevel, 0.5) << f;
    }
}

TEST (LiveFirChain, FlatSettingsPassTheInputToRounding)
{
    LiveFirChain<double> chain;
    // Unit gain on all three bands; the frequencies 0.1, 0.2 and 0.3 are already fractions of the
    // rate.
    for (int band = 0; band < 3; ++band)
        chain.setBand (band, (band + 1) * 0.1, 1.0, bell, false);
    chain.refresh();
    settle (chain);

    const auto x = randomValues (2000, 41u);
    const auto y = runChain (chain, x, { 1, 32, 5, 33, 17 });
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR (y[i], x[i], 1e-12) << i;
    // A flat design is a single tap of 1 at the start.
    EXPECT_NEAR (chain.getActiveFir().getTaps()[0], 1.0, 1e-12);
}

TEST (LiveFirChain, StereoLanesMatchTheMonoChain)
{
    // Both chains get the same settings and start without settling, so the crossfade into the
    // first design is compared too; the stereo left lane must equal the mono output exactly, while
    // the right lane is fed half the input.
    LiveFirChain<double> mono;
    LiveFirChain<S_Sample> stereo;
    mono.setBand (1, 0.05, db2lin (6.0), 0, false);
    stereo.setBand (1, 0.05, db2lin (6.0), 0, false);
    mono.setEqSaturation (true);
    stereo.setEqSaturation (true);
    mono.setOutStageModel (2);
    stereo.setOutStageModel (2);
    mono.refresh();
    stereo.refresh();

    const auto x = randomValues (1500, 51u);
    size_t start = 0;
    for (int n : { 32, 7, 33, 32, 1 })
    {
        // Up to eight blocks of each size while the input lasts.
        for (int repeat = 0; repeat < 8 && start + (size_t) n <= x.size(); ++repeat, start += (size_t) n)
        {
            SampleBlock<double> m (n);
            SampleBlock<S_Sample> s (n);
            for (int i = 0; i < n; ++i)
            {
                m.samples[i] = x[start + (size_t) i];
                s.samples[i] = S_Sample (x[start + (size_t) i], 0.5 * x[start + (size_t) i]);
            }
            mono.process (m);
            stereo.process (s);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (s.samples[i].left(), m.samples[i]);
        }
    }
}

class LiveCrossfade : public ::testing::TestWithParam<bool>
{
};

// Run with EQ saturation off and on.
TEST_P (LiveCrossfade, GainChangeFadesLinearlyOverTwentyMilliseconds)
{
    const bool eqSaturation = GetParam();
    auto make = [&] (double decibels)
    {
        auto chain = std::make_unique<LiveFirChain<double>>();
        chain->setEqSaturation (eqSaturation);
        settleOnBand (*chain, 1, 1000.0, decibels, bell);
        return chain;
    };

    // Three chains: one that changes from +6 to +12 dB, and two settled on each end alone.
    auto changing = make (6.0);
    auto oldSide = make (6.0);
    auto newSide = make (12.0);

    // The first processed sample adopts the new design and starts the crossfade.
    changing->setBand (1, 1000.0 / testRate, db2lin (12.0), bell, false);
    changing->refresh();

    std::vector<double> x = randomValues (1200, 61u);
    for (auto& v : x)
        v *= 0.5;
    const std::vector<int> sizes { 32, 7, 33, 1, 32, 19 };
    const auto y = runChain (*changing, x, sizes);
    const auto a = runChain (*oldSide, x, sizes);
    const auto b = runChain (*newSide, x, sizes);

    const int length = changing->getCrossfadeLength();
    // 20 ms at 44.1 kHz, as in PreparationByRate.
    ASSERT_EQ (length, 882);
    double largestSideDifference = 0.0;
    for (int i = 0; i < (int) x.size(); ++i)
    {
        // The weight grows by 1/882 per sample: sample 441 takes half of each side, and from 882
        // on the output is the new side alone.
        const double xFade = std::min (i, length) / (double) length;
        const double expected = i < length ? a[(size_t) i] * (1.0 - xFade) + b[(size_t) i] * xFade : b[(size_t) i];
        ASSERT_NEAR (y[(size_t) i], expected, 1e-14) << i;
        largestSideDifference = std::max (largestSideDifference, std::abs (a[(size_t) i] - b[(size_t) i]));
    }
    // The two sides must really differ, or the blend check would pass whatever the weight.
    EXPECT_GT (largestSideDifference, 0.05);
}

INSTANTIATE_TEST_SUITE_P (EqSaturation, LiveCrossfade, ::testing::Bool());

TEST (LiveFirChain, TwoDesignsInARowLeaveOnlyTheSecond)
{
    LiveFirChain<double> chain;
    settleOnBand (chain, 1, 1000.0, 3.0, bell);

    // Two refreshes before any processing: the chain ends at the second design's +9 dB, not the
    // staged -9 dB.
    chain.setBand (1, 1000.0 / testRate, db2lin (-9.0), bell, false);
    chain.refresh();
    chain.setBand (1, 1000.0 / testRate, db2lin (9.0), bell, false);
    chain.refresh();
    settle (chain);

    EXPECT_NEAR (levelAt (impulseResponse (chain), 1000.0), 9.0, 0.05);
}

TEST (LiveFirChain, DesignWaitsForARunningCrossfade)
{
    LiveFirChain<double> chain;
    settleOnBand (chain, 1, 1000.0, 3.0, bell);
    chain.setBand (1, 1000.0 / testRate, db2lin (6.0), bell, false);
    chain.refresh();

    SampleBlock<double> block (32);
    chain.process (block);
    // The first block adopted the +6 dB design and started its crossfade.
    ASSERT_TRUE (chain.isCrossfading());

    chain.setBand (1, 1000.0 / testRate, db2lin (9.0), bell, false);
    chain.refresh();
    // 10 blocks of 32 are 320 samples, fewer than the crossfade's 882, so the +9 dB design must
    // still be waiting.
    for (int i = 0; i < 10; ++i)
    {
        SampleBlock<double> more (32);
        chain.process (more);
    }
    EXPECT_TRUE (chain.isStagedReady()) << "adopted only after the crossfade";
    settle (chain);
    EXPECT_NEAR (levelAt (impulseResponse (chain), 1000.0), 9.0, 0.05);
}

TEST (LiveFirChain, SettersMarkDirtyOnlyForChanges)
{
    LiveFirChain<double> chain;
    chain.setBand (0, 0.01, 2.0, shelf, false);
    chain.setHighPass (0.001, true);
    chain.refresh();
    EXPECT_FALSE (chain.isDirty());

    // Repeating the values already set, after a refresh, leaves the chain clean.
    chain.setBand (0, 0.01, 2.0, shelf, false);
    chain.setHighPass (0.001, true);
    chain.setOutDrive (1.0);
    chain.setOutStageModel (0);
    chain.setEqSaturation (false);
    chain.setModel (0, {});
    EXPECT_FALSE (chain.isDirty());

    // Unlike the other setters, setAutoGain marks dirty even when its value is unchanged.
    chain.setAutoGain (false);
    EXPECT_TRUE (chain.isDirty()) << "auto gain always asks for a new estimate";
    chain.refresh();

    // Only the bypass flag changes, and that counts; after the refresh the current settings show
    // it.
    chain.setBand (0, 0.01, 2.0, shelf, true);
    EXPECT_TRUE (chain.isDirty());
    chain.refresh();
    EXPECT_TRUE (chain.getCurrentSettings().bands[0].bypass);
}

TEST (LiveFirChain, ModelChangeRedesignsEveryBand)
{
    LiveFirChain<double> chain;
    settleOnBand (chain, 1, 2000.0, 9.0, bell);
    const double american = levelAt (impulseResponse (chain), 3000.0);

    chain.setModel (2, {});
    chain.refresh();
    settle (chain);
    const double german = levelAt (impulseResponse (chain), 3000.0);
    // Model 2 must move the same bell's 3 kHz level by more than 0.2 dB, and the adopted band set
    // reports model 2.
    EXPECT_GT (std::abs (american - german), 0.2);
    EXPECT_EQ (chain.getActiveBandSet().getModel(), 2);
}

TEST (LiveFirChain, AutoGainComesFromTheRefresh)
{
    LiveFirChain<double> chain;
    chain.setBand (1, 1000.0 / testRate, db2lin (12.0), bell, false);
    chain.setAutoGain (true);
    chain.refresh();
    settle (chain);
    // With +12 dB at 1 kHz, the auto gain factor falls below 0.7, about -3.1 dB, and the 1 kHz
    // level ends more than 3 dB under 12.
    EXPECT_LT (chain.getActiveBandSet().getAutoGainFactor(), 0.7);
    EXPECT_LT (levelAt (impulseResponse (chain), 1000.0), 12.0 - 3.0);
}

// Auto gain counts the bands that sound: a HIGH shelf moved across the frequency
// from which the FIR alone realises it keeps the level where the shelf leaves it.
TEST (LiveFirChain, AutoGainIsContinuousAcrossTheFirOnlyLimit)
{
    const auto levelWithHighShelfAt = [] (double hertz)
    {
        LiveFirChain<double> chain;
        chain.setAutoGain (true);
        settleOnBand (chain, 2, hertz, 12.0, shelf);
        return levelAt (impulseResponse (chain), 1000.0);
    };

    // firOnlyFrequency is a fraction of the rate; shelves 50 Hz below and above it put band 2 once
    // with and once without its biquad.
    const double limit = LiveFirChain<double>::firOnlyFrequency * testRate;
    const double below = levelWithHighShelfAt (limit - 50.0);
    const double above = levelWithHighShelfAt (limit + 50.0);
    EXPECT_LT (below, -0.2);   // auto gain takes the shelf's energy out
    // Crossing the limit may move the 1 kHz level by no more than 0.05 dB.
    EXPECT_NEAR (above, below, 0.05);
}

TEST (LiveFirChain, ResetClearsTheSignalState)
{
    LiveFirChain<double> chain;
    settleOnBand (chain, 0, 100.0, 12.0, bell);
    runChain (chain, randomValues (500, 71u));

    // After reset no crossfade remains, and 64 zeros in give exact zeros out, so nothing of the
    // 500 noise samples survives.
    chain.reset();
    EXPECT_FALSE (chain.isCrossfading());
    const auto silence = runChain (chain, std::vector<double> (64, 0.0));
    for (double v : silence)
        EXPECT_EQ (v, 0.0);
}

TEST (LiveFirChain, CustomModelTextCompilesIntoTheEditBandSet)
{
    LiveFirChain<double> chain;
    // A valid expression: the band set reports model 4 and no error.
    chain.setModel (1, "unity()");
    chain.refresh();
    settle (chain);
    EXPECT_EQ (chain.getActiveBandSet().getModel(), 4);
    EXPECT_TRUE (chain.takeExpressionError().isEmpty());

    // Text that fails to compile: the band set stays on model 1, the error is kept until taken
    // once, and the text is still stored in the current settings.
    chain.setModel (1, "1 +");
    chain.refresh();
    settle (chain);
    EXPECT_EQ (chain.getActiveBandSet().getModel(), 1);
    EXPECT_TRUE (chain.takeExpressionError().isNotEmpty());
    EXPECT_TRUE (chain.takeExpressionError().isEmpty()) << "taken once";
    EXPECT_EQ (chain.getCurrentSettings().expression, juce::String ("1 +"));
}

TEST (LiveFirChain, ClearingTheSignalStateKeepsTheDesign)
{
    LiveFirChain<double> chain;
    settleOnBand (chain, 0, 100.0, 12.0, bell);
    const auto before = impulseResponse (chain, 512);
    runChain (chain, randomValues (300, 81u));

    // clearSignalState empties the signal history without restaging: the chain is neither dirty
    // nor staged, and the impulse response equals the earlier one bit for bit.
    chain.clearSignalState();
    EXPECT_FALSE (chain.isDirty());
    EXPECT_FALSE (chain.isStagedReady());
    EXPECT_EQ (impulseResponse (chain, 512), before);
}

//==============================================================================
// The Live quality through the engine pair, as the processor drives it.
namespace
{
// The quality index render::Settings uses for Live; getQualityMode is checked against it.
constexpr int liveQuality = 2;

render::Settings liveSettings (double rate = testRate)
{
    render::Settings s;
    s.sampleRate = rate;
    s.quality = liveQuality;
    return s;
}

render::Signal noise (int length, unsigned seed)
{
    // The right channel uses the next seed, so the two channels differ.
    return { randomValues (length, seed), randomValues (length, seed + 1) };
}

/** A configured pair past the first adoption's crossfade. */
std::unique_ptr<EQEnginePair> settledPair (const render::Settings& settings)
{
    auto pair = std::make_unique<EQEnginePair>();
    render::configure (*pair, settings);
    // 2048 silent samples in both channels.
    render::process (*pair, render::Signal { std::vector<double> (2048), std::vector<double> (2048) });
    return pair;
}
}   // namespace

// At each rate the pair reports zero latency and no oversampling on the stereo engine, and an
// impulse keeps its peak at index 0.
TEST (LiveEngine, NoLatencyAtAnyRate)
{
    for (double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
    {
        auto s = liveSettings (rate);
        s.bands[1] = { false, 0, 1000.0, 6.0 };
        auto pair = settledPair (s);
        EXPECT_EQ (pair->getQualityMode(), liveQuality);
        EXPECT_EQ (pair->getLatency(), 0) << rate;
        EXPECT_EQ (pair->getStereoEngine().getOversamplingFactor(), 1);
        EXPECT_EQ (pair->getMonoEngine().getLatency(), 0);
        EXPECT_EQ (render::peakIndex (render::process (*pair, render::makeImpulse (512)).left), 0) << rate;
    }
}

TEST (LiveEngine, FlatSettingsPassTheInputToRounding)
{
    for (bool monoInput : { false, true })
    {
        auto s = liveSettings();
        // With mono input only the left channel is compared; channelMode follows the mono flag.
        s.monoInput = monoInput;
        s.channelMode = monoInput ? 0 : 1;
        auto pair = settledPair (s);
        const auto input = noise (3000, 91u);
        const auto output = render::process (*pair, input, 0);
        for (size_t i = 0; i < input.left.size(); ++i)
        {
            ASSERT_NEAR (output.left[i], input.left[i], 1e-12) << i;
            if (! monoInput)
            {
                ASSERT_NEAR (output.right[i], input.right[i], 1e-12) << i;
            }
        }
    }
}

TEST (LiveEngine, SettersReachTheLiveChainOfTheActiveEngine)
{
    auto s = liveSettings();
    s.bands[2] = { false, 1, 16000.0, 12.0 };
    s.bands[1] = { false, 0, 1000.0, -6.0 };
    const auto measured = render::measureMagnitudeDb (s, { 1000.0, 20000.0 });
    EXPECT_NEAR (measured[0], -6.0 + 0.165, 0.05) << "the HIGH bell's skirt adds 0.165 dB at 1 kHz";
    // The same 10.93 dB the chain alone reached at 20 kHz for a +12 dB bell at 16 kHz.
    EXPECT_NEAR (measured[1], 10.93, 0.3);

    EQEnginePair pair;
    render::configure (pair, s);
    // In Live, configure sends the bands to the live chains of both engines and leaves the Full
    // band set with none enabled.
    EXPECT_EQ (pair.getStereoEngine().getBandSet().getEnabledMask(), 0u) << "the Full band set is left alone";
    EXPECT_EQ (pair.getMonoEngine().getLiveChain().getCurrentSettings().bands[1].bypass, true) << "the idle engine too";
    EXPECT_EQ (pair.getStereoEngine().getLiveChain().getCurrentSettings().bands[1].gain, db2lin (-6.0));
}

TEST (LiveEngine, RefreshOnlyInLive)
{
    EQEnginePair pair;
    render::configure (pair, render::Settings {});
    // Full quality first: refreshLive must leave the live chain dirty.
    auto& chain = pair.getStereoEngine().getLiveChain();
    chain.setBand (1, 0.02, 2.0, 0, false);
    pair.refreshLive();
    EXPECT_TRUE (chain.isDirty()) << "Full quality: nothing to refresh";

    render::configure (pair, liveSettings());
    pair.setBand (1, 0.03, 2.0, 0, false);
    EXPECT_TRUE (chain.isDirty());
    // In Live, a pair setter reaches the chain, and refreshLive (false) stages its design.
    pair.refreshLive (false);
    EXPECT_FALSE (chain.isDirty());
    EXPECT_TRUE (chain.isStagedReady());
}

TEST (LiveEngine, MetersAndExpressionErrorsComeFromTheLiveChain)
{
    auto s = render::typicalSettings (testRate, liveQuality);
    auto pair = settledPair (s);
    // A half-amplitude 2 kHz sine with typical settings: both meters read nonzero from the live
    // chain, while the Full band set's meter stays at 0.
    render::process (*pair, render::makeSine (4096, 2000.0, testRate, 0.5));
    EXPECT_GT (pair->getOutStageLevel(), 0.01);
    EXPECT_GT (pair->getEqSatLevel(), 0.0);
    EXPECT_EQ (pair->getStereoEngine().getBandSet().getOutStageLevel(), 0.0)
        << "the Full band set's meters stand still";

    pair->setModel (EqModel::american, "1 +");
    // The pair hands out the live chain's compile error once.
    EXPECT_TRUE (pair->takeExpressionError().isNotEmpty());
    EXPECT_TRUE (pair->takeExpressionError().isEmpty());
}

TEST (FirFilter, WideAndPortableKernelsGiveTheSameBits)
{
    const int length = 128;
    const auto taps = randomValues (length, 95u);
    const auto x = randomValues (900, 96u);
    auto run = [&] (bool wide)
    {
        // The setting is global and stays on after the second run.
        setWideFirKernelsEnabled (wide);
        FirFilter<S_Sample> filter;
        // 117 of 128 taps, with the right lane fed 0.25 - v so it is no multiple of the left.
        filter.setDesign (taps.data(), 117, length);
        return runInBlocks (
            filter, x, mixedBlockSizes, 0, (int) x.size(), [] (double v) { return S_Sample (v, 0.25 - v); },
            [] (S_Sample v) { return v.right(); });
    };
    const auto portable = run (false);
    const auto wide = run (true);
    EXPECT_EQ (portable, wide);
}

namespace
{
/** A stereo chain's output for a noise input in blocks of many lengths, on the
    active kernel path. */
std::vector<double> oversampledPart (double rate, int model, bool eqSat)
{
    LiveFirChain<S_Sample> chain;
    chain.prepare (rate);
    chain.setBand (0, 100.0 / rate, db2lin (9.0), shelf, false);
    chain.setBand (1, 2000.0 / rate, db2lin (-6.0), bell, false);
    chain.setOutStageModel (model);
    chain.setEqSaturation (eqSat);
    // Refreshed but not settled, so the output includes adopting the first design and its
    // crossfade.
    chain.refresh();

    const auto x = randomValues (700, 61u);
    // Block lengths from 1 to 33.
    const std::vector<int> sizes { 1, 2, 3, 4, 5, 7, 8, 13, 32, 33 };
    std::vector<double> y;
    size_t next = 0;
    for (size_t start = 0; start < x.size();)
    {
        const int n = (int) std::min ((size_t) sizes[next++ % sizes.size()], x.size() - start);
        SampleBlock<S_Sample> block (n);
        for (int i = 0; i < n; ++i)
            block.samples[i] = S_Sample (x[start + (size_t) i], -0.7 * x[start + (size_t) i]);
        chain.process (block);
        for (int i = 0; i < n; ++i)
        {
            y.push_back (block.samples[i].left());
            y.push_back (block.samples[i].right());
        }
        start += (size_t) n;
    }
    return y;
}
}   // namespace

// On the widest path the oversampled part shares its loops (the two up-sampling
// low-passes in one, the OUT stage and saturator with the decimation low-pass in
// another); on the others each runs its own: the bits are the same for every
// block length, at both oversampling factors.
TEST (LiveFirChain, OversampledPartGivesTheSameBitsOnEveryKernelPath)
{
    struct Case
    {
        double rate;
        int model;
        bool eqSat;
    };
    // 44.1 kHz runs at factor 4 and 96 kHz at factor 2, per PreparationByRate; the cases vary the
    // OUT stage model and saturation.
    const Case cases[] = { { 44100.0, OutStageModel::silky, false },
                           { 44100.0, OutStageModel::silky, true },
                           { 44100.0, OutStageModel::linear, true },
                           { 96000.0, OutStageModel::silky, true } };
    for (const auto& c : cases)
    {
        std::vector<double> portable;
        // onEveryKernelPath visits portable first, so the reference exists before any comparison,
        // and restores the previously active path afterwards.
        onEveryKernelPath (
            [&] (FirKernelPath path)
            {
                // The portable path comes first: the others are compared with it.
                if (path == FirKernelPath::portable)
                {
                    portable = oversampledPart (c.rate, c.model, c.eqSat);
                    return;
                }
                EXPECT_EQ (oversampledPart (c.rate, c.model, c.eqSat), portable)
                    << c.rate << " " << c.model << " " << c.eqSat << " on " << firKernelPathName (path);
            });
    }
}
