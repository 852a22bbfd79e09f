/*
 * Checks FftSetup's real-input transform against a direct DFT at the sizes the engine uses, in
 * both directions and in place. It also covers unusable sizes, re-creating a setup, and how
 * nearestFftSize rounds requested lengths. Spectra use a packed layout: element 0 holds the DC
 * bin, element 1 the Nyquist bin, and elements 2k and 2k+1 the real and imaginary parts of bin k.
 * The backward transform is unscaled, so forward then backward returns n times the input.
 */
#include "engine/primitives/FftSetup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace lustre::dsp;

namespace
{
std::vector<double> randomSignal (int n, unsigned seed)
{
    // A fixed seed gives the same uniform [-1, 1) signal on every run.
    std::mt19937 engine (seed);
    std::uniform_real_distribution<double> value (-1.0, 1.0);
    std::vector<double> signal ((size_t) n);
    for (auto& x : signal)
        x = value (engine);
    return signal;
}

/** The ordered real layout computed by a plain DFT: DC, Nyquist, then Re/Im pairs. */
std::vector<double> naiveForward (const std::vector<double>& x)
{
    // n is taken as even, so bin n/2 is the Nyquist bin.
    const int n = (int) x.size();
    std::vector<double> packed ((size_t) n);
    // Only bins 0..n/2 are computed, because the upper half of a real signal's spectrum mirrors
    // the lower half as conjugates.
    for (int k = 0; k <= n / 2; ++k)
    {
        double re = 0.0, im = 0.0;
        for (int t = 0; t < n; ++t)
        {
            // Reducing k * t modulo n, in long, keeps the angle within one turn so cos and sin get
            // small, accurate arguments.
            const double angle = -2.0 * M_PI * (double) ((long) k * t % n) / n;
            re += x[(size_t) t] * std::cos (angle);
            im += x[(size_t) t] * std::sin (angle);
        }
        // DC and Nyquist have zero imaginary parts for real input, so their real parts share the
        // first pair of slots.
        if (k == 0)
            packed[0] = re;
        else if (k == n / 2)
            packed[1] = re;
        else
        {
            packed[(size_t) (2 * k)] = re;
            packed[(size_t) (2 * k + 1)] = im;
        }
    }
    return packed;
}

/** The unscaled inverse of a packed half spectrum of a real signal. */
std::vector<double> naiveBackward (const std::vector<double>& packed)
{
    const int n = (int) packed.size();
    std::vector<double> x ((size_t) n);
    for (int t = 0; t < n; ++t)
    {
        // The DC term plus the Nyquist term, whose factor cos(pi t) alternates as +1, -1.
        double sum = packed[0] + packed[1] * ((t % 2 == 0) ? 1.0 : -1.0);
        for (int k = 1; k < n / 2; ++k)
        {
            const double angle = 2.0 * M_PI * (double) ((long) k * t % n) / n;
            // Bins 1..n/2-1 count twice, for their conjugate mirrors, and Re(X e^{i angle}) = re
            // cos - im sin.
            sum +=
                2.0 * (packed[(size_t) (2 * k)] * std::cos (angle) - packed[(size_t) (2 * k + 1)] * std::sin (angle));
        }
        x[(size_t) t] = sum;
    }
    return x;
}

double maxAbsDifference (const std::vector<double>& a, const std::vector<double>& b)
{
    double worst = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max (worst, std::abs (a[i] - b[i]));
    return worst;
}
}   // namespace

class FftSetupSizes : public ::testing::TestWithParam<int>
{
};

TEST_P (FftSetupSizes, ForwardMatchesPlainDftInOrderedLayout)
{
    const int n = GetParam();
    const FftSetup setup (n);
    ASSERT_TRUE (setup.isValid());
    ASSERT_EQ (setup.getSize(), n);

    // Each size gets its own seed, so sizes don't share test data.
    const auto x = randomSignal (n, 17u + (unsigned) n);
    std::vector<double> spectrum ((size_t) n);
    setup.transform (x.data(), spectrum.data(), FftSetup::forward);

    EXPECT_LT (maxAbsDifference (spectrum, naiveForward (x)), 1e-10);
}

TEST_P (FftSetupSizes, BackwardMatchesPlainInverseUnscaled)
{
    const int n = GetParam();
    const FftSetup setup (n);
    // Random values work directly as a spectrum, since the packed layout has exactly n free reals.
    const auto packed = randomSignal (n, 91u + (unsigned) n);
    std::vector<double> signal ((size_t) n);
    setup.transform (packed.data(), signal.data(), FftSetup::backward);

    EXPECT_LT (maxAbsDifference (signal, naiveBackward (packed)), 1e-10);
}

TEST_P (FftSetupSizes, RoundTripScalesByN)
{
    const int n = GetParam();
    const FftSetup setup (n);
    const auto x = randomSignal (n, 5u);
    std::vector<double> buffer = x;

    // In place in both directions.
    setup.transform (buffer.data(), buffer.data(), FftSetup::forward);
    setup.transform (buffer.data(), buffer.data(), FftSetup::backward);

    for (int i = 0; i < n; ++i)
        EXPECT_NEAR (buffer[(size_t) i], n * x[(size_t) i], 1e-11 * n) << "at " << i;
}

// These are the sizes NearestFftSize maps the 44.1, 48 and 96 kHz host rates to.
INSTANTIATE_TEST_SUITE_P (LiveSizes, FftSetupSizes, ::testing::Values (256, 288, 576));

TEST (FftSetup, UnusableSizesGiveNoSetup)
{
    for (int n : { 0, 1, 7, -4 })
    {
        FftSetup setup (n);
        EXPECT_FALSE (setup.isValid()) << n;
        EXPECT_EQ (setup.getSize(), 0) << n;

        std::vector<double> buffer (8, 3.0);
        // Transforming with an invalid setup must leave the buffer unchanged.
        setup.transform (buffer.data(), buffer.data(), FftSetup::forward);
        EXPECT_EQ (buffer[0], 3.0);
    }
}

TEST (FftSetup, RecreateReplacesTheSize)
{
    FftSetup setup (256);
    // create on a live setup succeeds and replaces its size.
    ASSERT_TRUE (setup.create (288));
    EXPECT_EQ (setup.getSize(), 288);
    setup.destroy();
    EXPECT_FALSE (setup.isValid());
}

TEST (NearestFftSize, SizesForTheHostRates)
{
    struct Case
    {
        double rate;
        int size;
    };
    for (const Case c : { Case { 44100.0, 256 }, Case { 48000.0, 288 }, Case { 88200.0, 512 }, Case { 96000.0, 576 } })
    {
        // Traced: 44100 * 0.0029 = 127.89, ceil 128, doubled 256; 48000 gives 139.2 -> 140 -> 280,
        // rounded up to 288; 88200 gives 256 -> 512; 96000 gives 278.4 -> 279 -> 558, rounded up
        // to 576.
        const int wanted = 2 * (int) std::ceil (0.0029 * c.rate);
        EXPECT_EQ (nearestFftSize (wanted), c.size) << c.rate;
    }
}

TEST (NearestFftSize, FormAndFallback)
{
    EXPECT_EQ (nearestFftSize (96), 96);   // 2^5 * 3
    EXPECT_EQ (nearestFftSize (97), 128);   // a >= 5 leaves no candidate below 2^7
    // 288 = 2^5 * 9 is the first accepted size at or above 280.
    EXPECT_EQ (nearestFftSize (280), 288);
    EXPECT_EQ (nearestFftSize (1000), 1024);   // no multiple of 32 of that form in 1000..1023
}
