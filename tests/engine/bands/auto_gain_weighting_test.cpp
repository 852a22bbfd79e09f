/*
 * Tests AutoGainWeighting's grid of 31 third-octave frequencies from 20 Hz to 20480 Hz, its
 * C-weighting curve, and weightedLevel. weightedLevel reduces a complex response on that grid to
 * one magnitude that never drops below 1e-6. Bells from designBell, evaluated on a grid made from
 * the same frequencies, check that mid frequencies weigh more than the edges. The integrate step
 * is pinned to the square root of a trapezoid sum over hertz.
 */
#include "engine/bands/AutoGainWeighting.h"
#include "engine/filters/FilterDesign.h"
#include "engine/primitives/Decibels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace lustre::dsp;

namespace
{
TEST (AutoGainWeightingGrid, IsThirdOctavesFromTwentyHertz)
{
    // 20480 = 20 · 2^10, so ten octaves at three steps each give 30 steps and 31 points. f[3] lies
    // one octave up, at 40 Hz.
    const AutoGainWeighting weighting (20.0, 20480.0);
    const auto& f = weighting.getFrequencies();
    EXPECT_EQ (weighting.getCount(), 31u);
    EXPECT_NEAR (f[0], 20.0, 1e-12);
    EXPECT_NEAR (f[3], 40.0, 1e-12);
    EXPECT_NEAR (f[30], 20480.0, 1e-9);
    for (int i = 0; i < 31; ++i)
        EXPECT_NEAR (f[static_cast<std::size_t> (i)], 20.0 * std::pow (2.0, i / 3.0),
                     1e-9 * f[static_cast<std::size_t> (i)])
            << i;
}

TEST (AutoGainWeightingCurve, CWeightingHasItsKnownShape)
{
    struct Case
    {
        double hz;
        double magnitude;
        double tolerance;
    };
    // The magnitude is 1 at 1 kHz, about 0.49 (−6.2 dB) at 20 Hz and about 0.26 (−11.7 dB) at
    // 20480 Hz.
    const Case cases[] = { { 1000.0, 1.0, 0.01 }, { 20.0, 0.49, 0.01 }, { 20480.0, 0.26, 0.01 } };
    for (const auto& c : cases)
        EXPECT_NEAR (cWeightingMagnitude (c.hz), c.magnitude, c.tolerance) << c.hz;
    // Flat in the middle, falling at both ends.
    EXPECT_GT (cWeightingMagnitude (200.0), cWeightingMagnitude (50.0));
    EXPECT_GT (cWeightingMagnitude (2000.0), cWeightingMagnitude (12000.0));
}

TEST (AutoGainWeightingLevel, ConstantMagnitudesGiveThatMagnitude)
{
    const AutoGainWeighting weighting;
    struct Case
    {
        Complex value;
        double level;
    };
    // Only the magnitude counts: 0.6−0.8j has magnitude 1, and −2 gives 2. Zero is lifted to the
    // 1e-6 floor.
    const Case cases[] = {
        { { 1.0, 0.0 }, 1.0 },  { { 0.0, 0.5 }, 0.5 },  { { -2.0, 0.0 }, 2.0 },
        { { 0.6, -0.8 }, 1.0 }, { { 0.0, 0.0 }, 1e-6 },
    };
    for (const auto& c : cases)
    {
        const std::vector<Complex> response (31, c.value);
        EXPECT_NEAR (weighting.weightedLevel (response), c.level, 1e-14 * (1.0 + c.level))
            << c.value.re << " " << c.value.im;
    }
}

TEST (AutoGainWeightingLevel, NeverFallsBelowTheFloorAndTreatsMissingEntriesAsSilence)
{
    const AutoGainWeighting weighting;
    // A level of 1e-9 lies below the floor, so the result is exactly 1e-6, as it is for an empty
    // response.
    EXPECT_EQ (weighting.weightedLevel (std::vector<Complex> (31, Complex (1e-9, 0.0))), 1e-6);
    EXPECT_EQ (weighting.weightedLevel (std::vector<Complex>()), 1e-6);
    const double full = weighting.weightedLevel (std::vector<Complex> (31, Complex (1.0)));
    // The 16 missing entries count as silence, so the level drops but stays above zero.
    const double half = weighting.weightedLevel (std::vector<Complex> (15, Complex (1.0)));
    EXPECT_LT (half, full);
    EXPECT_GT (half, 0.0);
}

TEST (AutoGainWeightingLevel, WeighsTheMiddleMoreThanTheEdges)
{
    // The same +12 dB bell counts more at 2 kHz than at 30 Hz, and a bell's level
    // lies between unity and its peak gain.
    const AutoGainWeighting weighting;
    const double rate = 48000.0;
    ResponseGrid grid;
    makeResponseGrid (weighting.getFrequencies().data(), 31, rate, grid);

    auto levelOfBell = [&] (double hertz)
    {
        Biquad<double> bell;
        AnalogSection analog;
        // The centre frequency is passed normalised by the 48 kHz rate, together with a 12 dB
        // linear gain.
        designBell (db2lin (12.0), 1.0, hertz / rate, rate, bell, analog);
        std::vector<Complex> response;
        bell.response (grid, response);
        return weighting.weightedLevel (response);
    };
    const double low = levelOfBell (30.0);
    const double mid = levelOfBell (2000.0);
    EXPECT_GT (mid, low);
    EXPECT_GT (low, 1.0);
    EXPECT_LT (mid, db2lin (12.0));
}

TEST (AutoGainWeightingIntegral, IsTheRootOfTheTrapezoidSumOverHertz)
{
    const AutoGainWeighting weighting;
    std::array<double, 31> ones {};
    ones.fill (1.0);
    const auto& f = weighting.getFrequencies();
    // A constant 1 makes the trapezoid sum exactly f[30] − f[0] = 20460, so the result is √20460 ≈
    // 143.0.
    EXPECT_NEAR (weighting.integrate (ones), std::sqrt (f[30] - f[0]), 1e-9);
    EXPECT_DOUBLE_EQ (weighting.getNormaliser(), weighting.integrate (weighting.getWeights()));
}
}   // namespace
