#include "engine/LiveFirChain.h"

#include "engine/Decibels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
/** A smooth random magnitude curve: a few random cosines in the log domain. */
std::vector<double> smoothMagnitude (int bins, unsigned seed)
{
    std::mt19937 engine (seed);
    std::uniform_real_distribution<double> amplitude (-0.6, 0.6);
    double weights[4];
    for (auto& w : weights)
        w = amplitude (engine);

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
            const double angle = -M_PI * k * n / bins;
            sum += Complex (taps[n] * std::cos (angle), taps[n] * std::sin (angle));
        }
        response[(size_t) k] = sum;
    }
    return response;
}
} // namespace

class CorrectionDesignSizes : public ::testing::TestWithParam<int> {};

TEST_P (CorrectionDesignSizes, MinimumPhaseKeepsTheRequestedMagnitude)
{
    LiveCorrectionDesigner designer;
    designer.prepare (GetParam());
    const int bins = designer.getBins();
    ASSERT_EQ (bins, GetParam() / 2);

    auto m = smoothMagnitude (bins, 3u);
    m[5] = 0.0;      // raised to the floor
    m[6] = -2.0;     // sign ignored
    std::vector<Complex> h ((size_t) (bins + 1));
    designer.minimumPhaseFir (m.data(), h.data());

    for (int k = 0; k <= bins; ++k)
    {
        const double expected = std::max (std::abs (m[(size_t) k]), db2lin (-144.0));
        EXPECT_NEAR (h[(size_t) k].magnitude() / expected, 1.0, 1e-12) << "bin " << k;
    }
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
        EXPECT_EQ (value.re, 1.0);
        EXPECT_EQ (value.im, 0.0);
    }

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
        digital[(size_t) k] = Complex (1.0 + 0.5 * x * x, 0.0);
        ideal[(size_t) k] = Complex (0.0, 1.0 + 2.0 * x * x * x);   // phase does not matter
    }

    const int count = designer.correctionTarget (digital.data(), ideal.data());
    ASSERT_GT (count, 0);
    ASSERT_LE (count, bins);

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
        ideal[(size_t) k] = Complex (db2lin (6.0 * x * x));
    }
    const int count = designer.correctionTarget (digital.data(), ideal.data());
    const double* taps = designer.getTaps();
    const double threshold = db2lin (-100.0);

    ASSERT_GT (count, 0);
    int last = bins - 1;
    while (last >= 0 && std::abs (taps[last]) <= threshold)
        --last;
    ASSERT_GE (last, 0);
    EXPECT_GE (count, last + 1);
    for (int k = last + 1; k < count; ++k)
        EXPECT_GT (taps[last] * taps[k], 0.0) << "no sign change inside the kept taps";
    if (count < bins)
        EXPECT_LE (taps[last] * taps[count], 0.0);
}
