/*
 * Tests the oversampling filters from prototype design down to the multiply-add kernels.
 * windowedSincDesign prototypes are checked through their frequency response for halfband
 * structure, stopband depth and passband flatness. HalfbandFir stages are checked for layout,
 * impulse delay, an up-then-down round trip, and identical results at every block size. The Eco
 * tables are checked entry by entry, and ShortOversamplingFilter is checked for its 16-sample
 * delay. The wide and portable FIR kernels must give bit-identical sums; those tests toggle
 * setWideFirKernelsEnabled and turn it back on before they end.
 */
#include "engine/fir/FirKernelPaths.h"
#include "engine/fir/FirKernels.h"
#include "engine/fir/FirSums.h"
#include "engine/oversampling/Oversampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <iostream>
#include <vector>

using namespace lustre::dsp;

namespace
{
constexpr double pi = 3.14159265358979323846;

// Evaluates the discrete-time Fourier transform at frequency (cycles per sample), the sum of
// taps[i]·e^(−j2πfi), and returns its magnitude in dB; a response of exactly zero gives −infinity.
double magnitudeDb (const std::vector<double>& taps, double frequency)
{
    std::complex<double> sum;
    for (std::size_t i = 0; i < taps.size(); ++i)
        sum += taps[i] * std::polar (1.0, -2.0 * pi * frequency * static_cast<double> (i));
    return 20.0 * std::log10 (std::abs (sum));
}

// Steps from `from` to Nyquist (0.5) in increments of 0.0005 and returns the highest dB value
// found; the −1000 start is replaced by the first real reading.
double worstStopband (const std::vector<double>& taps, double from)
{
    double worst = -1000.0;
    for (double f = from; f <= 0.5; f += 0.0005)
        worst = std::max (worst, magnitudeDb (taps, f));
    return worst;
}
}   // namespace

TEST (WindowedSinc, HalfbandZerosUnitSumAndSymmetry)
{
    for (int taps : { 345, 47 })
    {
        const auto h = windowedSincDesign (taps, 4.0);
        ASSERT_EQ (h.size(), static_cast<std::size_t> (taps));
        // For odd lengths taps/2 is the middle index: 172 for 345 taps and 23 for 47.
        const int centre = taps / 2;
        double sum = 0.0;
        for (int i = 0; i < taps; ++i)
        {
            sum += h[static_cast<std::size_t> (i)];
            // Symmetric to the rounding of the window's cosines.
            EXPECT_NEAR (h[static_cast<std::size_t> (i)], h[static_cast<std::size_t> (taps - 1 - i)], 1e-16);
            const int distance = std::abs (i - centre);
            // At every even nonzero distance from the centre the tap must be exactly 0.0, not
            // merely small.
            if (distance != 0 && distance % 2 == 0)
            {
                EXPECT_EQ (h[static_cast<std::size_t> (i)], 0.0) << "tap " << i;
            }
        }
        // Unit DC gain within 1e-14, with the centre tap near one half.
        EXPECT_NEAR (sum, 1.0, 1e-14);
        EXPECT_NEAR (h[static_cast<std::size_t> (centre)], 0.5, 0.01);
    }
}

TEST (WindowedSinc, StopbandsAsDesigned)
{
    // The 345-tap design must stay at or below −190 dB from 0.27 cycles per sample up to Nyquist.
    EXPECT_LE (worstStopband (windowedSincDesign (345, 4.0), 0.27), -190.0);
    // The short stage only has to clear the band above the chain's audio band.
    EXPECT_LE (worstStopband (windowedSincDesign (47, 4.0), 0.375), -100.0);
    // Passband: flat to well within a millidecibel up to 0.22 of the running rate.
    const auto longStage = windowedSincDesign (345, 4.0);
    // Checked in steps of 0.01 cycles per sample, with a tolerance of 1e-6 dB.
    for (double f = 0.0; f <= 0.22; f += 0.01)
        EXPECT_NEAR (magnitudeDb (longStage, f), 0.0, 1e-6) << f;
}

TEST (HalfbandFir, StageLayout)
{
    struct Case
    {
        int taps;
        int sideTaps;
        int history;
    };
    // Expected side-tap counts and history lengths: 345 taps give 172 and 173, and 47 taps give 24
    // and 24.
    for (const Case c : { Case { 345, 172, 173 }, Case { 47, 24, 24 } })
    {
        const HalfbandFir<double> up (c.taps, 2.0);
        EXPECT_EQ (up.getNumSideTaps(), c.sideTaps);
        EXPECT_EQ (up.getHistoryLength(), c.history);
        // The centre tap is the prototype's middle tap times the gain 2.0 passed to the
        // constructor; for 345 taps this comes to about 1.0, as the last check asserts.
        EXPECT_EQ (up.getCentreTap(), 2.0 * up.getPrototype()[static_cast<std::size_t> (c.taps / 2)]);
        // Zero-padded to a whole step of 8.
        for (int i = c.sideTaps; i < (c.sideTaps + 7) / 8 * 8; ++i)
            EXPECT_EQ (up.getSideTaps()[i], 0.0);
    }
    // Prototype centre near 0.5 times gain 2.0 gives about 1.0.
    EXPECT_NEAR (HalfbandFir<double> (345, 2.0).getCentreTap(), 1.0, 0.01);
}

// An impulse through interpolation lands at the documented delay (in
// input-rate samples) for both variants.
TEST (HalfbandFir, InterpolationDelay)
{
    struct Case
    {
        int taps;
        int delay;
    };
    for (const Case c : { Case { 345, 86 }, Case { 47, 12 } })
    {
        for (bool filtered : { true, false })
        {
            HalfbandFir<double> stage (c.taps, 2.0);
            std::vector<double> out;
            // Two hundred single-sample calls each yield a pair of outputs, so out holds 400
            // samples at twice the input rate.
            for (int m = 0; m < 200; ++m)
            {
                const double x = m == 0 ? 1.0 : 0.0;
                double pair[2];
                stage.interpolate (&x, 1, pair, filtered);
                out.push_back (pair[0]);
                out.push_back (pair[1]);
            }
            // The strict > keeps the earliest index when two magnitudes tie.
            int peak = 0;
            for (int i = 0; i < static_cast<int> (out.size()); ++i)
                if (std::fabs (out[static_cast<std::size_t> (i)]) > std::fabs (out[static_cast<std::size_t> (peak)]))
                    peak = i;
            // The delay is counted in input samples, so the output index doubles it: the peak
            // lands at 172 for 345 taps and at 24 for 47 taps.
            EXPECT_EQ (peak, 2 * c.delay) << c.taps << (filtered ? " fir" : " delay-only");
            if (! filtered)
            {
                // When unfiltered, the impulse arrives scaled by exactly the constructor's gain of
                // 2.0.
                EXPECT_EQ (out[static_cast<std::size_t> (peak)], 2.0);
            }
        }
    }
}

// Up by the long stage and straight down again: the signal comes back
// 86 + 85 = 171 samples later, sample for sample to within the filters' ripple.
TEST (HalfbandFir, RoundTripDelay)
{
    // The interpolator uses gain 2.0, which offsets the zero-stuffing, and the decimator uses gain
    // 1.0, so the round trip has unit gain.
    HalfbandFir<double> up (345, 2.0), down (345, 1.0);
    std::vector<double> input (600), output (600);
    // Two tones, at 0.05 and 0.19 cycles per input sample, both well inside the flat passband
    // checked earlier.
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = std::sin (2.0 * pi * 0.05 * static_cast<double> (i))
                   + 0.3 * std::sin (2.0 * pi * 0.19 * static_cast<double> (i));
    // Each pass turns 20 input samples into 40 high-rate samples, then back into 20.
    for (std::size_t i = 0; i < input.size(); i += 20)
    {
        double high[40];
        up.interpolate (&input[i], 20, high, true);
        down.decimate (high, 20, &output[i]);
    }
    // Starting at 400 skips the filters' start-up; i − 171 then runs from 229 upward, so it always
    // reads real input.
    for (std::size_t i = 400; i < output.size(); ++i)
        EXPECT_NEAR (output[i], input[i - 171], 1e-8);
}

// Whole blocks and one sample at a time leave identical output and history.
TEST (HalfbandFir, BlockSizeInvariance)
{
    std::vector<S_Sample> input (256);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = S_Sample (std::sin (0.37 * static_cast<double> (i)), std::cos (0.11 * static_cast<double> (i)));

    // Each call builds new stages, a 47-tap interpolator and a 345-tap decimator, and feeds them
    // in blocks of the given size; the last block may be short, e.g. 256 = 36·7 + 4.
    auto run = [&] (int block)
    {
        HalfbandFir<S_Sample> up (47, 2.0), down (345, 1.0);
        std::vector<S_Sample> high (512), low (256);
        for (int i = 0; i < 256; i += block)
        {
            const int n = std::min (block, 256 - i);
            up.interpolate (&input[static_cast<std::size_t> (i)], n, &high[static_cast<std::size_t> (2 * i)], true);
        }
        // Decimation runs in blocks of 2·block output samples, reading twice as many high-rate
        // samples from high[2·i].
        for (int i = 0; i < 256; i += 2 * block)
        {
            const int n = std::min (2 * block, 256 - i);
            down.decimate (&high[static_cast<std::size_t> (2 * i)], n, &low[static_cast<std::size_t> (i)]);
        }
        return low;
    };
    // The one-sample run is the reference, and ASSERT_EQ demands bit-identical lanes for every
    // other block size.
    const auto reference = run (1);
    for (int block : { 7, 32, 64 })
    {
        const auto other = run (block);
        for (std::size_t i = 0; i < reference.size(); ++i)
        {
            ASSERT_EQ (other[i].left(), reference[i].left()) << block << " @" << i;
            ASSERT_EQ (other[i].right(), reference[i].right()) << block << " @" << i;
        }
    }
}

TEST (EcoTables, EntriesAsTabled)
{
    const double* t2 = ecoFilter2xTable();
    EXPECT_EQ (t2[32], 0.5000002384185791);
    EXPECT_EQ (t2[31], 0.31673935055732727);
    EXPECT_EQ (t2[35], -0.10147588700056076);
    EXPECT_EQ (t2[63], -1.3862591913493816e-05);
    EXPECT_EQ (t2[0], 0.0);
    double sum2 = 0.0;
    for (int i = 0; i < ecoFilter2xSize; ++i)
    {
        sum2 += t2[i];
        // Every entry must be exactly representable as a float.
        EXPECT_EQ (static_cast<double> (static_cast<float> (t2[i])), t2[i]);
        if (i > 0)
        {
            // Symmetry about entry 32: t2[i] equals t2[64 − i] for i from 1 up; entry 0 has no
            // partner and must be 0.
            EXPECT_EQ (t2[i], t2[64 - i]);
        }
        // Every second entry away from the centre must be exactly zero, the halfband pattern.
        if (i != 32 && (i - 32) % 2 == 0)
        {
            EXPECT_EQ (t2[i], 0.0);
        }
    }
    // The sum is close to 1 but not exactly 1, and is pinned to its exact value within 1e-15.
    EXPECT_NEAR (sum2, 0.9999964562211971, 1e-15);

    // The 4x table follows the same rules around entry 64: symmetric as t4[i] = t4[128 − i], and
    // zero at every fourth entry from the centre.
    const double* t4 = ecoFilter4xTable();
    EXPECT_EQ (t4[64], 0.25);
    EXPECT_EQ (t4[63], 0.22479259967803955);
    EXPECT_EQ (t4[66], 0.1583460569381714);
    EXPECT_EQ (t4[61], 0.07417090237140656);
    EXPECT_EQ (t4[127], -2.1442660909087863e-06);
    double sum4 = 0.0;
    for (int i = 0; i < ecoFilter4xSize; ++i)
    {
        sum4 += t4[i];
        EXPECT_EQ (static_cast<double> (static_cast<float> (t4[i])), t4[i]);
        if (i > 0)
        {
            EXPECT_EQ (t4[i], t4[128 - i]);
        }
        if (i != 64 && (i - 64) % 4 == 0)
        {
            EXPECT_EQ (t4[i], 0.0);
        }
    }
    EXPECT_NEAR (sum4, 0.9999974112979544, 1e-15);
}

// A zero-stuffed signal meets only the centre tap: the Eco decimators return
// the input 16 host samples later, scaled by step x centre.
TEST (ShortOversamplingFilter, ZeroStuffedPassesAtSixteenSamples)
{
    struct Case
    {
        const double* table;
        int size;
        int step;
        double gain;
    };
    // Expected gain is step × centre tap: 2 × 0.5000002384185791 = 1.0000004768371582 for the 2x
    // table, and 4 × 0.25 = 1.0 for the 4x table.
    for (const Case c :
         { Case { ecoFilter2xTable(), 64, 2, 1.0000004768371582 }, Case { ecoFilter4xTable(), 128, 4, 1.0 } })
    {
        ShortOversamplingFilter<S_Sample> filter (c.table, c.size, c.step);
        std::vector<double> input (100);
        for (std::size_t i = 0; i < input.size(); ++i)
            input[i] = std::sin (0.3 * static_cast<double> (i)) + 0.1;
        for (std::size_t j = 0; j < input.size(); ++j)
        {
            // Only group[0] is nonzero, so the group is zero-stuffed; the right lane carries the
            // negated signal to show the lanes stay separate.
            S_Sample group[4] {};
            group[0] = S_Sample (c.step * input[j], -c.step * input[j]);
            const S_Sample y = filter.decimate (group);
            // The first 16 outputs must be exactly zero, and the outputs after them must exactly
            // equal the delayed input times the gain.
            const double expected = j >= 16 ? input[j - 16] * c.gain : 0.0;
            ASSERT_EQ (y.left(), expected) << j;
            ASSERT_EQ (y.right(), -expected) << j;
        }
    }
}

// The wide kernels give exactly the portable kernels' sums.
TEST (FirKernels, WideAndPortableSumsAreIdentical)
{
    std::vector<double> values (200);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = std::sin (1.3 * static_cast<double> (i)) / static_cast<double> (i + 1);
    // The signals mix a large cosine with a small decaying term; the stereo right lane is −0.5
    // times the left plus 1e-9, so the two lanes differ.
    AlignedArray<S_Sample> stereo (300);
    AlignedArray<double> mono (300);
    for (std::size_t i = 0; i < 300; ++i)
    {
        mono[i] = std::cos (0.7 * static_cast<double> (i)) * 1e3 + 1.0 / static_cast<double> (i + 2);
        stereo[i] = S_Sample (mono[i], -0.5 * mono[i] + 1e-9);
    }

    // Offsets 0 to 39 start the reads at every alignment; with 172 taps the furthest read is index
    // 210, inside the 300 samples.
    for (const int count : { 24, 128, 172 })
    {
        FirTapSet taps;
        taps.assign (values.data(), count);
        for (int offset = 0; offset < 40; ++offset)
        {
            // Portable results are computed first with the wide kernels off, then compared bit for
            // bit with the wide kernels on.
            setWideFirKernelsEnabled (false);
            const double monoPortable = firSum (mono.data() + offset, taps);
            const S_Sample stereoPortable = firSum (stereo.data() + offset, taps);
            const double monoQuarterPortable = quarterbandSum (mono.data() + offset, taps);
            const S_Sample stereoQuarterPortable = quarterbandSum (stereo.data() + offset, taps);
            setWideFirKernelsEnabled (true);
            // firDotProduct must also match the portable mono sum exactly.
            ASSERT_EQ (monoPortable, firDotProduct (mono.data() + offset, taps.data(), count));
            ASSERT_EQ (firSum (mono.data() + offset, taps), monoPortable) << count << " @" << offset;
            ASSERT_EQ (quarterbandSum (mono.data() + offset, taps), monoQuarterPortable) << count << " @" << offset;
            const S_Sample wide = firSum (stereo.data() + offset, taps);
            const S_Sample wideQuarter = quarterbandSum (stereo.data() + offset, taps);
            for (const int lane : { 0, 1 })
            {
                ASSERT_EQ (sampleLane (wide, lane), sampleLane (stereoPortable, lane)) << count << " @" << offset;
                ASSERT_EQ (sampleLane (wideQuarter, lane), sampleLane (stereoQuarterPortable, lane))
                    << count << " @" << offset;
            }
            // A lane of the stereo sum is the mono sum of that lane's signal.
            ASSERT_EQ (wide.left(), monoPortable);
        }

        // Runs of consecutive outputs, as the stages compute them.
        for (const bool wideOn : { false, true })
        {
            setWideFirKernelsEnabled (wideOn);
            double monoSums[7];
            S_Sample stereoSums[7];
            // Seven consecutive outputs from mono + 3: output i must equal a dot product starting
            // at index 3 + (6 − i), so output 0 starts at 9 and output 6 at 3.
            firSums (mono.data() + 3, 7, taps, monoSums);
            firSums (stereo.data() + 3, 7, taps, stereoSums);
            for (int i = 0; i < 7; ++i)
            {
                const double expected = firDotProduct (mono.data() + 3 + (6 - i), taps.data(), count);
                ASSERT_EQ (monoSums[i], expected) << count << " output " << i;
                ASSERT_EQ (stereoSums[i].left(), expected) << count << " output " << i;
                ASSERT_EQ (stereoSums[i].right(),
                           firDotProductStereo (stereo.data() + 3 + (6 - i), taps.data(), count).right());
            }
        }
        // Leaves the wide kernels enabled for whatever runs next.
        setWideFirKernelsEnabled (true);
    }
    // Only prints which path ran; the test passes either way.
    std::cout << (wideFirKernelsAvailable() ? "wide kernels in use\n" : "no wide kernels on this processor\n");
}

// The plain-array forms read any alignment and agree with the tap-set forms.
TEST (FirKernels, PlainArrayFormsMatch)
{
    std::vector<double> values (64);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = std::cos (0.9 * static_cast<double> (i)) / static_cast<double> (i + 1);
    FirTapSet taps;
    taps.assign (values.data(), 40);
    // Copies one entry off the tap set's alignment.
    AlignedArray<double> plain (49);
    AlignedArray<S_Sample> duplicated (49);
    for (int i = 0; i < 40; ++i)
    {
        plain[static_cast<std::size_t> (i + 1)] = values[static_cast<std::size_t> (i)];
        duplicated[static_cast<std::size_t> (i + 1)] = S_Sample (values[static_cast<std::size_t> (i)]);
    }
    AlignedArray<S_Sample> stereo (80);
    AlignedArray<double> mono (80);
    for (std::size_t i = 0; i < 80; ++i)
    {
        mono[i] = std::sin (0.3 * static_cast<double> (i));
        stereo[i] = S_Sample (mono[i], 2.0 * mono[i]);
    }
    for (const bool wideOn : { false, true })
    {
        setWideFirKernelsEnabled (wideOn);
        for (int offset = 0; offset < 20; ++offset)
        {
            ASSERT_EQ (firSum (mono.data() + offset, plain.data() + 1, 40), firSum (mono.data() + offset, taps));
            // The plain stereo form takes one array with each tap duplicated into both lanes plus
            // the plain taps, and must match the tap-set form in both lanes.
            const S_Sample a = firSum (stereo.data() + offset, duplicated.data() + 1, plain.data() + 1, 40);
            const S_Sample b = firSum (stereo.data() + offset, taps);
            ASSERT_EQ (a.left(), b.left());
            ASSERT_EQ (a.right(), b.right());
        }
    }
    // Turns the wide kernels back on before returning.
    setWideFirKernelsEnabled (true);
}
