/*
 * Tests the filter designers. Bells and shelves are checked at DC, at the design frequency and at
 * Nyquist, in both the digital Biquad and its AnalogSection copy. Degenerate inputs must give
 * identity or plain-gain sections. Further groups cover the small low- and high-pass designers,
 * the Chebyshev cascade and the analog helpers. Digital frequencies are fractions of the 48 kHz
 * rate and are read back through the shared pointAt and magnitudeDb helpers, while analog
 * responses take radians per second, hence 2π·hertz.
 */
#include "engine/filters/FilterDesign.h"
#include "engine/primitives/Decibels.h"
#include "tests/engine/dsp_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace lustre::dsp;

namespace
{
using dsptest::magnitudeDb;
using dsptest::pi;
using dsptest::pointAt;

// Every design uses 48000, so 0.5 as a fraction is Nyquist, 24000 Hz.
constexpr double rate = 48000.0;

// digitalDb takes a fraction of the rate; analogDb takes hertz and converts them to radians per
// second.
double digitalDb (const Biquad<double>& section, double f) { return magnitudeDb (section.responseAt (pointAt (f))); }
double analogDb (const AnalogSection& analog, double hertz) { return magnitudeDb (analog.response (2.0 * pi * hertz)); }

// ---------------------------------------------------------------------------
// Bells and shelves hit their gains where they are designed to.

enum class Kind
{
    bell,
    lowShelf,
    highShelf
};

struct GainCase
{
    // The name becomes the suffix of the test name through the generator in the instantiation.
    std::string name;
    Kind kind;
    double gainDb;
    // This is the Q of a bell or the slope of a shelf; it reaches the designer unchanged.
    double qOrSlope;
    double hertz;
};

class DesignerGains : public ::testing::TestWithParam<GainCase>
{
};

// Sends each kind to its designer, which fills the digital section and the analog copy in one
// call.
void design (const GainCase& c, Biquad<double>& section, AnalogSection& analog)
{
    const double G = db2lin (c.gainDb);
    const double f = c.hertz / rate;
    switch (c.kind)
    {
        case Kind::bell:
            designBell (G, c.qOrSlope, f, rate, section, analog);
            break;
        case Kind::lowShelf:
            designLowShelf (G, c.qOrSlope, f, rate, section, analog);
            break;
        case Kind::highShelf:
            designHighShelf (G, c.qOrSlope, f, rate, section, analog);
            break;
    }
}

TEST_P (DesignerGains, ReachTheirGainsAtTheDesignPoints)
{
    const GainCase& c = GetParam();
    Biquad<double> section;
    AnalogSection analog;
    design (c, section, analog);
    const double f = c.hertz / rate;

    switch (c.kind)
    {
        // A bell reaches its full gain at the centre and 0 dB at DC. The analog copy is read at
        // 1e-3 Hz, where the looser 1e-6 allows for being near but not at DC.
        case Kind::bell:
            EXPECT_NEAR (digitalDb (section, f), c.gainDb, 1e-9);
            EXPECT_NEAR (analogDb (analog, c.hertz), c.gainDb, 1e-9);
            EXPECT_NEAR (digitalDb (section, 0.0), 0.0, 1e-9);
            EXPECT_NEAR (analogDb (analog, 1e-3), 0.0, 1e-6);
            break;
        // A low shelf has its full gain at DC, half its dB gain at the design frequency (5 dB for
        // a 10 dB shelf) and 0 dB at Nyquist. Analog 1e9 Hz stands in for far above the corner.
        case Kind::lowShelf:
            EXPECT_NEAR (digitalDb (section, 0.0), c.gainDb, 1e-9);
            EXPECT_NEAR (digitalDb (section, f), c.gainDb / 2.0, 1e-9);
            EXPECT_NEAR (digitalDb (section, 0.5), 0.0, 1e-9);
            EXPECT_NEAR (analogDb (analog, 0.0), c.gainDb, 1e-9);
            EXPECT_NEAR (analogDb (analog, c.hertz), c.gainDb / 2.0, 1e-9);
            EXPECT_NEAR (analogDb (analog, 1e9), 0.0, 1e-6);
            break;
        case Kind::highShelf:
            EXPECT_NEAR (digitalDb (section, 0.0), 0.0, 1e-9);
            EXPECT_NEAR (digitalDb (section, f), c.gainDb / 2.0, 1e-9);
            EXPECT_NEAR (digitalDb (section, 0.5), c.gainDb, 1e-9);
            EXPECT_NEAR (analogDb (analog, 0.0), 0.0, 1e-9);
            EXPECT_NEAR (analogDb (analog, c.hertz), c.gainDb / 2.0, 1e-9);
            EXPECT_NEAR (analogDb (analog, 1e9), c.gainDb, 1e-6);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P (FilterDesign, DesignerGains,
                          ::testing::Values (GainCase { "BellBoostLow", Kind::bell, 12.0, 0.7, 60.0 },
                                             GainCase { "BellCutMid", Kind::bell, -9.5, 2.5, 1000.0 },
                                             GainCase { "BellBoostHigh", Kind::bell, 6.0, 1.0, 15000.0 },
                                             GainCase { "BellNearNyquist", Kind::bell, 4.0, 0.5, 22000.0 },
                                             GainCase { "LowShelfBoost", Kind::lowShelf, 10.0, 0.8, 100.0 },
                                             GainCase { "LowShelfCut", Kind::lowShelf, -15.0, 0.3, 800.0 },
                                             GainCase { "HighShelfBoost", Kind::highShelf, 8.0, 0.9, 8000.0 },
                                             GainCase { "HighShelfCut", Kind::highShelf, -12.0, 0.5, 3000.0 },
                                             GainCase { "HighShelfJustBelowLimit", Kind::highShelf, 5.0, 1.0,
                                                        0.3899 * rate }),
                          [] (const ::testing::TestParamInfo<GainCase>& testInfo) { return testInfo.param.name; });

TEST (DesignerGains, BellsReadTheirExactLinearGainAtTheirFrequency)
{
    // Bit-level closeness on the linear scale, not only in dB.
    for (double gainDb : { -18.0, -3.0, 3.0, 18.0 })
    {
        Biquad<double> section;
        AnalogSection analog;
        designBell (db2lin (gainDb), 1.2, 2500.0 / rate, rate, section, analog);
        // The tolerance scales with the gain, so it is relative: 1e-12 of the linear value.
        EXPECT_NEAR (section.responseAt (pointAt (2500.0 / rate)).magnitude(), db2lin (gainDb),
                     1e-12 * db2lin (gainDb));
        EXPECT_NEAR (analog.response (2.0 * pi * 2500.0).magnitude(), db2lin (gainDb), 1e-12 * db2lin (gainDb));
    }
}

// ---------------------------------------------------------------------------
// Degenerate settings give flat, stable sections.

TEST (DegenerateDesigns, NonPositiveQOrSlopeIsFlat)
{
    const double G = db2lin (9.0);
    const double f = 1000.0 / rate;
    // Q of 0 or below turns the bell and the high shelf into the identity, and the low shelf into
    // a flat gain.
    for (double q : { 0.0, -1.0 })
    {
        Biquad<double> bell, high, low;
        AnalogSection bellAnalog, highAnalog, lowAnalog;
        designBell (G, q, f, rate, bell, bellAnalog);
        designHighShelf (G, q, f, rate, high, highAnalog);
        designLowShelf (G, q, f, rate, low, lowAnalog);

        EXPECT_TRUE (bell.isIdentity()) << q;
        EXPECT_TRUE (high.isIdentity()) << q;
        EXPECT_EQ (bellAnalog, AnalogSection()) << q;
        EXPECT_EQ (highAnalog, AnalogSection()) << q;
        // A low shelf without slope is a flat gain G, as a plain gain section.
        EXPECT_EQ (low.b0, G) << q;
        EXPECT_EQ (low.b1, 0.0);
        EXPECT_EQ (low.b2, 0.0);
        EXPECT_EQ (low.a1, 0.0);
        EXPECT_EQ (low.a2, 0.0);
        // The analog copy of the low shelf is the same flat G at every frequency.
        for (double hz : { 10.0, 1000.0, 20000.0 })
            EXPECT_NEAR (lowAnalog.response (2.0 * pi * hz).magnitude(), G, 1e-12);
    }
}

TEST (DegenerateDesigns, HighShelfFromThirtyNinePercentOfTheRateIsIdentityButKeepsItsAnalogCopy)
{
    // From 0.39 upward the digital high shelf is the identity, while the analog copy stays a 6 dB
    // shelf: 3 dB at f·rate and 6 dB far above.
    for (double f : { 0.39, 0.42, 0.5, 0.7 })
    {
        Biquad<double> section;
        // One tick puts 1.0 into x1, so the check below can see whether designing touched the
        // state.
        section.tick (1.0);
        AnalogSection analog;
        designHighShelf (db2lin (6.0), 1.0, f, rate, section, analog);
        EXPECT_EQ (section.b0, 1.0) << f;
        EXPECT_TRUE (section.isIdentity()) << f;
        EXPECT_EQ (section.x1, 1.0) << "designers leave the state alone";
        EXPECT_NEAR (analogDb (analog, f * rate), 3.0, 1e-9) << f;
        EXPECT_NEAR (analogDb (analog, 1e9), 6.0, 1e-6) << f;
    }
}

TEST (DegenerateDesigns, HighShelfBelowTheLimitUsesTheCorrectedSlope)
{
    const double G = db2lin (7.0);
    const double f = 0.3;
    Biquad<double> section;
    AnalogSection analog;
    designHighShelf (G, 0.8, f, rate, section, analog);
    // Below the limit the designer passes the Q through highShelfQCorrection. b1 must equal the
    // corrected transform exactly and differ from the uncorrected one.
    const Biquad<double> corrected = bilinearTransform (highShelfPrototype (G, highShelfQCorrection (0.8, f, G)), f);
    const Biquad<double> uncorrected = bilinearTransform (highShelfPrototype (G, 0.8), f);
    EXPECT_EQ (section.b1, corrected.b1);
    EXPECT_NE (section.b1, uncorrected.b1);
    // At 0.45, above the limit, the correction returns 0.
    EXPECT_EQ (highShelfQCorrection (0.8, 0.45, G), 0.0);
}

TEST (DegenerateDesigns, AtOrAboveHalfTheRateTheTransformIsAPlainGain)
{
    const AnalogSection shelf = lowShelfPrototype (db2lin (6.0), 1.0);
    for (double f : { 0.5, 0.6, 1.0 })
    {
        const Biquad<double> s = bilinearTransform (shelf, f);
        // At or above 0.5 the transform collapses to the DC gain N0/D0 with no memory terms.
        EXPECT_DOUBLE_EQ (s.b0, shelf.N0 / shelf.D0) << f;
        EXPECT_EQ (s.b1, 0.0);
        EXPECT_EQ (s.b2, 0.0);
        EXPECT_EQ (s.a1, 0.0);
        EXPECT_EQ (s.a2, 0.0);
    }
    // A prototype without s terms is the same plain gain at any frequency.
    const Biquad<double> flat = bilinearTransform (AnalogSection (0, 0, 3.0, 0, 0, 2.0), 0.1);
    EXPECT_EQ (flat.b0, 1.5);
    EXPECT_EQ (flat.a1, 0.0);
    EXPECT_EQ (flat.a2, 0.0);

    // A bell at half the rate: its digital Q is 0, so the section is the identity
    // while the analog copy keeps the bell.
    Biquad<double> bell;
    AnalogSection analog;
    designBell (db2lin (6.0), 1.0, 0.5, rate, bell, analog);
    EXPECT_TRUE (bell.isIdentity());
    EXPECT_NEAR (analogDb (analog, 0.5 * rate), 6.0, 1e-9);
    // With second argument 0, bellDigitalQ gives back its first argument, 2.0.
    EXPECT_NEAR (bellDigitalQ (2.0, 0.0), 2.0, 1e-15);
}

TEST (DegenerateDesigns, FirstOrderTransformGuardsItsDivisor)
{
    // The pre-warping constant at f = 0.25, computed as the transform does.
    const double K = 1.0 / std::tan (2.0 * pi * 0.25 * 0.5);
    // E = D0 + K*D1 = 0.
    const FirstOrderFilter<double> guarded = bilinearTransformFirstOrder (AnalogFirstOrder (1.0, 1.0, -1.0, K), 0.25);
    EXPECT_TRUE (guarded.isIdentity());
    // F = D0 - K*D1 = 0 is an ordinary design: a first-order low-pass with its pole at z = 0.
    const FirstOrderFilter<double> lowPass = bilinearTransformFirstOrder (AnalogFirstOrder (0.0, 1.0, 1.0, K), 0.25);
    // The transform of 1/(s+K) gives b0 = b1 = 1/(2K), about 0.5.
    EXPECT_DOUBLE_EQ (lowPass.b0, 1.0 / (2.0 * K));
    EXPECT_DOUBLE_EQ (lowPass.b1, 1.0 / (2.0 * K));
    EXPECT_EQ (lowPass.a1, 0.0);
    // Above half the rate: plain gain.
    const FirstOrderFilter<double> above = bilinearTransformFirstOrder (AnalogFirstOrder (2.0, 4.0, 1.0, 2.0), 0.7);
    EXPECT_EQ (above.b0, 2.0);
    EXPECT_EQ (above.b1, 0.0);
    EXPECT_EQ (above.a1, 0.0);
}

TEST (DegenerateDesigns, NonFiniteDesignsFallBackToTheIdentity)
{
    // AnalogSection takes N2, N1, N0, D2, D1, D0, as the resonator below shows, so this
    // denominator is all zero. At 1e-300, K is about 3e299 and K² overflows, so the coefficients
    // are not finite.
    EXPECT_TRUE (bilinearTransform (AnalogSection (1, 1, 1, 0, 0, 0), 0.0 + 1e-300).isIdentity());
    // The second argument is the magnitude at f (0.72 gives 0.72 below); 0 falls back to the
    // identity.
    EXPECT_TRUE (designLowPassBilinear (0.1, 0.0).isIdentity());
}

// ---------------------------------------------------------------------------
// Small designers

struct SmallDesignCase
{
    std::string name;
    Biquad<double> section;
    double dcGain;
    double nyquistGain;
};

TEST (SmallDesigners, PassOrStopAsTheirKindSaysAtTheEdges)
{
    const SmallDesignCase cases[] = {
        { "lowPass2", designLowPass2 (0.01), 1.0, 0.0 },
        { "lowPassBilinear", designLowPassBilinear (0.05, 0.72), 1.0, 0.0 },
        { "highPass2", designHighPass2 (0.01, 0.7071067811865476), 0.0, 1.0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (c.section.responseAt (pointAt (0.0)).magnitude(), c.dcGain, 1e-12) << c.name;
        EXPECT_NEAR (c.section.responseAt (pointAt (0.5)).magnitude(), c.nyquistGain, 1e-12) << c.name;
    }
    EXPECT_NEAR (designLowPass1 (0.1).responseAt (pointAt (0.0)).magnitude(), 1.0, 1e-15);
    // The one-pole low- and high-pass are both √0.5, -3.01 dB, at their design frequency.
    EXPECT_NEAR (designLowPass1 (0.1).responseAt (pointAt (0.1)).magnitude(), std::sqrt (0.5), 1e-12);
    EXPECT_NEAR (designHighPass1 (0.1).responseAt (pointAt (0.1)).magnitude(), std::sqrt (0.5), 1e-12);
    EXPECT_NEAR (designHighPass1 (0.1).responseAt (pointAt (0.0)).magnitude(), 0.0, 1e-15);
    EXPECT_NEAR (designLowPassBilinear (0.05, 0.72).responseAt (pointAt (0.05)).magnitude(), 0.72, 1e-12);
}

TEST (SmallDesigners, AtHalfTheRateLowPassesPassAndHighPassesStop)
{
    // At or above half the rate the low-passes become the identity, and the high-passes zero every
    // coefficient, so they output silence.
    for (double f : { 0.5, 0.75 })
    {
        EXPECT_TRUE (designLowPass1 (f).isIdentity()) << f;
        EXPECT_TRUE (designLowPass2 (f).isIdentity()) << f;
        EXPECT_TRUE (designLowPassBilinear (f, 0.7).isIdentity()) << f;
        const FirstOrderFilter<double> hp1 = designHighPass1 (f);
        EXPECT_EQ (hp1.b0, 0.0);
        EXPECT_EQ (hp1.b1, 0.0);
        EXPECT_EQ (hp1.a1, 0.0);
        const Biquad<double> hp2 = designHighPass2 (f, 1.0);
        EXPECT_EQ (hp2.b0, 0.0);
        EXPECT_EQ (hp2.b1, 0.0);
        EXPECT_EQ (hp2.b2, 0.0);
        EXPECT_EQ (hp2.a1, 0.0);
        EXPECT_EQ (hp2.a2, 0.0);
    }
}

TEST (SmallDesigners, HighPassPairIsAThirdOrderButterworth)
{
    // The corner is 80 Hz; a first-order section plus a second-order one with Q 1 form the
    // third-order Butterworth.
    const double f = 80.0 / rate;
    HighPassFilter<double> highPass;
    highPass.firstOrder.setCoefficients (designHighPass1 (f));
    highPass.secondOrder.setCoefficients (designHighPass2 (f, 1.0));
    EXPECT_NEAR (magnitudeDb (highPass.responseAt (pointAt (f))), -3.0103, 1e-3);
    EXPECT_EQ (highPass.responseAt (pointAt (0.0)).magnitude(), 0.0);
    EXPECT_NEAR (highPass.responseAt (pointAt (0.25)).magnitude(), 1.0, 1e-6);
    // Third order: about 18 dB per octave well below the corner.
    const double slope =
        magnitudeDb (highPass.responseAt (pointAt (f / 8.0))) - magnitudeDb (highPass.responseAt (pointAt (f / 16.0)));
    EXPECT_NEAR (slope, 18.06, 0.1);
    // And the signal itself: a sine at the corner comes out 3 dB down.
    EXPECT_NEAR (20.0
                     * std::log10 (dsptest::measuredSineGain (highPass.secondOrder, f)
                                   * dsptest::measuredSineGain (highPass.firstOrder, f)),
                 -3.0103, 2e-3);
}

// ---------------------------------------------------------------------------
// Chebyshev

TEST (ChebyshevLowPass, HasUnityDcGainAndRipplesWithinItsBound)
{
    // Each of the 4 sections has unity DC gain, so the cascade starts at 0 dB. 0.05 is the ripple
    // bound in dB.
    const auto prototype = chebyshevPrototype (4, 0.05);
    ASSERT_EQ (prototype.size(), 4u);
    for (const auto& s : prototype)
        EXPECT_DOUBLE_EQ (s.N0 / s.D0, 1.0);

    BiquadCascade<double> cascade (4);
    const double fc = 0.2;
    cascade.designChebyshevLowPass (fc, 0.05);

    auto cascadeDb = [&] (double f)
    {
        Complex h (1.0);
        for (const auto& s : cascade.sections)
            h *= s.responseAt (pointAt (f));
        return magnitudeDb (h);
    };
    EXPECT_NEAR (cascadeDb (0.0), 0.0, 1e-12);
    double highest = -1.0, lowest = 1.0;
    // 401 evenly spaced points from 0 to fc look for the highest and lowest passband gain.
    for (int i = 0; i <= 400; ++i)
    {
        const double db = cascadeDb (fc * i / 400.0);
        highest = std::max (highest, db);
        lowest = std::min (lowest, db);
    }
    EXPECT_LE (highest, 0.05 + 1e-9);
    EXPECT_GE (highest, 0.049);   // it does ripple up to the bound
    EXPECT_GE (lowest, -1e-9);
    // At 0.3, above fc = 0.2, the cascade must be more than 20 dB down.
    EXPECT_LT (cascadeDb (0.3), -20.0);

    // The run form agrees: the DC level of a long constant input is 1.
    std::vector<double> block (32);
    // 100 blocks of 32 give 3200 samples processed in place, long enough for the output to settle
    // at the DC level.
    for (int i = 0; i < 100; ++i)
    {
        std::fill (block.begin(), block.end(), 1.0);
        cascade.process (block.data(), block.data(), 32);
    }
    EXPECT_NEAR (block.back(), 1.0, 1e-9);
}

TEST (ChebyshevLowPass, NoSectionsForACountOfZeroOrLess)
{
    // A count of zero or a negative count yields an empty prototype rather than failing.
    EXPECT_TRUE (chebyshevPrototype (0, 0.05).empty());
    EXPECT_TRUE (chebyshevPrototype (-3, 0.05).empty());
}

// ---------------------------------------------------------------------------
// Analog helpers

TEST (AnalogSections, ParallelFirstOrderIsTheSumOfBothResponses)
{
    const AnalogFirstOrder p (0.0, 2.0, 1.0, 3.0);   // 2 / (s + 3)
    const AnalogFirstOrder r (1.5, -1.0, 0.5, 4.0);   // (1.5 s - 1) / (0.5 s + 4)
    const AnalogSection sum = parallelFirstOrder (p, r);
    // w = 0 checks the DC sum, 2/3 + (-1/4); the rest check the complex sum at rising frequencies.
    for (double w : { 0.0, 0.3, 2.0, 17.0, 1000.0 })
    {
        const Complex expected = p.response (w) + r.response (w);
        const Complex actual = sum.response (w);
        EXPECT_NEAR (actual.re, expected.re, 1e-12) << w;
        EXPECT_NEAR (actual.im, expected.im, 1e-12) << w;
    }
}

TEST (AnalogSections, ResponseIsNaNWhereTheDenominatorVanishes)
{
    const AnalogSection resonator (0, 0, 1, 1, 0, 1);   // 1 / (s^2 + 1): pole at s = j
    const Complex atPole = resonator.response (1.0);
    EXPECT_TRUE (std::isnan (atPole.re) && std::isnan (atPole.im));

    ResponseGrid grid;
    const double hertz[] = { 100.0, 200.0, 300.0 };
    makeResponseGrid (hertz, 3, rate, grid);
    // The grid holds three points, but response fills only the two entries out holds and does not
    // resize it. The default AnalogSection is unity, hence 1 + 0j.
    std::vector<Complex> out (2);   // only as many entries as the output holds
    AnalogSection().response (grid, out);
    EXPECT_EQ (out.size(), 2u);
    EXPECT_EQ (out[1], Complex (1.0, 0.0));
}

TEST (AnalogSections, FirstOrderDesignKeepsAnAnalogCopyInRadiansPerSecond)
{
    // One pole at the design frequency: -3 dB there in both copies.
    const AnalogFirstOrder onePole (0.0, 1.0, 1.0, 1.0);
    FirstOrderFilter<double> section;
    AnalogFirstOrder analog;
    designFirstOrderFromPrototype (onePole, 500.0 / rate, rate, section, analog);
    EXPECT_NEAR (magnitudeDb (section.responseAt (pointAt (500.0 / rate))), -3.0103, 1e-4);
    EXPECT_NEAR (magnitudeDb (analog.response (2.0 * pi * 500.0)), -3.0103, 1e-4);
}
}   // namespace
