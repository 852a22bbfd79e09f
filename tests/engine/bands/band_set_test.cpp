// The band set's designs: the model curves, the band and high-pass designs as
// measured from processed signals, the masks, auto gain and copying.

#include "tests/engine/band_set_support.h"

#include "engine/bands/BandSettings.h"
#include "engine/bands/EQBandSet.h"
#include "engine/bands/EqModelCurves.h"
#include "engine/filters/FilterDesign.h"
#include "engine/primitives/Decibels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace lustre::dsp;

using namespace bandtest;

namespace
{
// Frequencies are passed as hertz divided by this rate, so 300 Hz becomes about 0.0017.
constexpr double fullRate = 176400.0;   // Full's 4x rate for 44.1 kHz

double round6 (double x) { return std::floor (x * 1e6 + 0.5) / 1e6; }

template <typename T>
std::unique_ptr<EQBandSet<T>> preparedSet (double rate)
{
    auto set = std::make_unique<EQBandSet<T>>();
    set->prepare (rate, 1, 1);
    // Clears the state after prepare so each test starts from rest.
    set->reset();
    return set;
}

std::vector<double> bandsImpulseResponse (EQBandSet<double>& set, std::size_t length)
{
    // Impulse response of length samples, run through the set in Chain::eco mode.
    return runChain (set, impulse (length), Chain::eco);
}
}   // namespace

// ---- model curves ----------------------------------------------------------

struct CurveRow
{
    double decibels;
    // Bell Q for four models, the soviet shelf slope with arguments 0.75 and 0.5, and the german
    // shelf slope, all rounded to six places.
    double americanQ, britishQ, germanQ, sovietQ, sovietLowS, germanShelfS;
};

TEST (EqModelCurves, TableOfQAndSlopeByGain)
{
    const CurveRow rows[] = {
        { -15, 0.638004, 1.933171, 0.520283, 0.476403, 0.377812, 0.496751 },
        { -6, 0.482367, 1.104415, 0.318041, 0.754115, 0.608819, 0.275340 },
        { -1, 0.247182, 0.350625, 0.267554, 1.000000, 1.000000, 0.174705 },
        { 0, 0.186417, 0.222419, 0.266052, 1.000000, 1.000000, 0.156495 },
        { 1, 0.247182, 0.240064, 0.267554, 1.000000, 1.000000, 0.174705 },
        { 6, 0.482367, 0.332109, 0.318041, 0.608819, 0.754115, 0.275340 },
        { 12, 0.613581, 0.450963, 0.448152, 0.427185, 0.535460, 0.417195 },
        { 15, 0.638004, 0.513827, 0.520283, 0.377812, 0.476403, 0.496751 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.decibels);
        const double G = db2lin (row.decibels);
        EXPECT_EQ (round6 (bellQForModel (EqModel::american, G)), row.americanQ);
        EXPECT_EQ (round6 (bellQForModel (EqModel::british, G)), row.britishQ);
        EXPECT_EQ (round6 (bellQForModel (EqModel::german, G)), row.germanQ);
        EXPECT_EQ (round6 (bellQForModel (EqModel::soviet, G)), row.sovietQ);
        // The soviet shelf slope equals the soviet bell Q at every listed gain.
        EXPECT_EQ (round6 (shelfSlopeForModel (EqModel::soviet, G)), row.sovietQ);
        // This column mirrors sovietQ across 0 dB: -6 dB gives 0.608819, the sovietQ value at +6.
        EXPECT_EQ (round6 (sovietShelfSlope (G, 0.75, 0.5)), row.sovietLowS);
        EXPECT_EQ (round6 (shelfSlopeForModel (EqModel::german, G)), row.germanShelfS);
        // British and american shelf slopes are the constants 0.2 and 0.5 at every gain.
        EXPECT_EQ (shelfSlopeForModel (EqModel::british, G), 0.2);
        EXPECT_EQ (shelfSlopeForModel (EqModel::american, G), 0.5);
        // Model indices outside the known ones give 0.5, both for bell Q (7) and shelf slope (-1).
        EXPECT_EQ (bellQForModel (7, G), 0.5);
        EXPECT_EQ (shelfSlopeForModel (-1, G), 0.5);
    }
}

TEST (EqModelCurves, BritishBellJumpsAtZeroDecibels)
{
    EXPECT_DOUBLE_EQ (bellQForModel (EqModel::british, 1.0), 0.222419);
    // Q is 0.222419 at exactly unity gain but about 0.174721 one ulp below, so the curve is
    // discontinuous at 0 dB.
    EXPECT_NEAR (bellQForModel (EqModel::british, std::nextafter (1.0, 0.0)), 0.174721, 1e-12);
}

TEST (EqModelCurves, SovietLowShelfMirrorsHighShelf)
{
    // Inverting the gain and swapping the last two arguments gives the same slope at each tested
    // gain.
    for (double dB : { -18.0, -3.0, 2.0, 9.0 })
        EXPECT_DOUBLE_EQ (sovietShelfSlope (db2lin (dB), 0.75, 0.5), sovietShelfSlope (1.0 / db2lin (dB), 0.5, 0.75));
}

// ---- designs measured from the processed signal --------------------------

TEST (BandSet, ProcessingAgreesWithComputedResponse)
{
    for (int model = 0; model < 4; ++model)
    {
        SCOPED_TRACE (model);
        auto set = preparedSet<double> (fullRate);
        set->setModel (model);
        set->setBand (0, 300.0 / fullRate, db2lin (5.0), 0, false);
        set->setBand (1, 2000.0 / fullRate, db2lin (-7.0), 1, false);
        set->setBand (2, 9000.0 / fullRate, db2lin (4.0), 0, false);
        set->setHighPass (120.0 / fullRate, true);
        set->reset();

        // For each model, the DFT of the processed impulse response at each grid point must match
        // computeResponse to 1e-10 in both parts.
        const auto h = bandsImpulseResponse (*set, 1u << 16);
        std::vector<Complex> response (set->getGrid().size());
        set->computeResponse (set->getGrid(), response, nullptr, false);
        for (std::size_t i = 0; i < response.size(); ++i)
        {
            const Complex measured = dft (h, set->getGrid().points[i]);
            EXPECT_NEAR (measured.re, response[i].re, 1e-10) << i;
            EXPECT_NEAR (measured.im, response[i].im, 1e-10) << i;
        }
    }
}

// Model, bell gain in dB, and the expected level in dB at 2 kHz for a bell centred at 1 kHz.
struct BellRow
{
    int model;
    double gainDb;
    double atTwoKilohertz;
};

TEST (BandSet, BellsOfEachModel)
{
    const BellRow rows[] = {
        { EqModel::american, 12, 6.431 }, { EqModel::british, 12, 7.968 },    { EqModel::german, 12, 7.997 },
        { EqModel::soviet, 12, 8.219 },   { EqModel::american, -12, -6.431 }, { EqModel::british, -12, -1.854 },
        { EqModel::german, -12, -7.997 }, { EqModel::soviet, -12, -7.128 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::to_string (row.model) + " " + std::to_string (row.gainDb));
        for (int band = 0; band < 3; ++band)
        {
            auto set = preparedSet<double> (fullRate);
            set->setModel (row.model);
            // Types are chosen so every band is a bell: type 1 on LOW and HIGH, type 0 on MID.
            set->setBand (band, 1000.0 / fullRate, db2lin (row.gainDb), band == 1 ? 0 : 1, false);
            const auto h = bandsImpulseResponse (*set, 1u << 15);
            EXPECT_NEAR (magnitudeDbAt (h, 1000.0 / fullRate), row.gainDb, 0.02);
            // The octave level shows the model's width. The british -12 dB cut is already back to
            // -1.854 at 2 kHz, much narrower than its boost.
            EXPECT_NEAR (magnitudeDbAt (h, 2000.0 / fullRate), row.atTwoKilohertz, 0.02);
        }
    }
}

TEST (BandSet, NarrowMidBellHasRootTwoTimesTheQ)
{
    for (int model = 0; model < 4; ++model)
    {
        auto set = preparedSet<double> (fullRate);
        set->setModel (model);
        const double G = db2lin (7.5);
        const double f = 1500.0 / fullRate;
        set->setBand (1, f, G, 1, false);
        Biquad<double> expected;
        AnalogSection expectedAnalog;
        // 1.4142135623730951 is the square root of two: MID with type 1 uses the model's bell Q
        // times root two.
        designBell (G, bellQForModel (model, G) * 1.4142135623730951, f, fullRate, expected, expectedAnalog);
        EXPECT_EQ (set->getAnalogCopy (1), expectedAnalog);
        EXPECT_EQ (set->getBandSection (1).b0, expected.b0);
        EXPECT_EQ (set->getBandSection (1).a1, expected.a1);
    }
}

TEST (BandSet, ShelvesHaveHalfTheirGainAtTheSetFrequency)
{
    for (int model = 0; model < 4; ++model)
        for (double gainDb : { -10.0, 8.0 })
        {
            SCOPED_TRACE (std::to_string (model) + " " + std::to_string (gainDb));
            auto low = preparedSet<double> (fullRate);
            low->setModel (model);
            low->setBand (0, 200.0 / fullRate, db2lin (gainDb), 0, false);
            const auto hl = bandsImpulseResponse (*low, 1u << 16);
            // A shelf reaches half its decibel gain at the set frequency. Near DC (5 Hz) the full
            // gain is checked, with a looser 0.25 dB.
            EXPECT_NEAR (magnitudeDbAt (hl, 200.0 / fullRate), gainDb / 2.0, 0.02);
            EXPECT_NEAR (magnitudeDbAt (hl, 5.0 / fullRate), gainDb, 0.25);

            auto high = preparedSet<double> (fullRate);
            high->setModel (model);
            high->setBand (2, 6000.0 / fullRate, db2lin (gainDb), 0, false);
            const auto hh = bandsImpulseResponse (*high, 1u << 14);
            EXPECT_NEAR (magnitudeDbAt (hh, 6000.0 / fullRate), gainDb / 2.0, 0.02);
            // The high shelf leaves DC at 0 dB.
            EXPECT_NEAR (magnitudeDbAt (hh, 0.0), 0.0, 0.25);
        }
}

TEST (BandSet, HighPassIsThirdOrderButterworth)
{
    auto set = preparedSet<double> (fullRate);
    set->setHighPass (400.0 / fullRate, true);
    set->reset();
    const auto h = bandsImpulseResponse (*set, 1u << 15);
    EXPECT_NEAR (magnitudeDbAt (h, 400.0 / fullRate), -3.01, 0.01);
    // Third-order Butterworth: 1 / sqrt(1 + (400/200)^6) = 1 / sqrt(65), about -18.13 dB an octave
    // below the cutoff.
    EXPECT_NEAR (magnitudeDbAt (h, 200.0 / fullRate), -18.1, 0.05);
    EXPECT_NEAR (magnitudeDbAt (h, 8000.0 / fullRate), 0.0, 0.01);
}

TEST (BandSet, CustomModelDesignsThroughTheExpression)
{
    auto set = preparedSet<double> (fullRate);
    // LOW is designed with the built-in model before custom is chosen; the second half checks that
    // this design is kept.
    set->setBand (0, 0.002, db2lin (3.0), 0, false);   // built-in American shelf first
    ASSERT_TRUE (set->getExpression().compile ("filter(band, peak(gain, 0.7, freq))"));
    set->setModel (EqModel::custom);
    const double G = db2lin (-5.0), f = 0.01;
    set->setBand (1, f, G, 0, false);
    Biquad<double> expected;
    AnalogSection expectedAnalog;
    designBell (G, 0.7, f, fullRate, expected, expectedAnalog);
    EXPECT_EQ (set->getBandSection (1).b0, expected.b0);
    EXPECT_EQ (set->getBandSection (1).a2, expected.a2);
    // The analog D1 is compared within 1e-18 rather than exactly.
    EXPECT_NEAR (set->getAnalogCopy (1).D1, expectedAnalog.D1, 1e-18);

    // An expression that designs nothing leaves the band as it was.
    const Biquad<double> before = set->getBandSection (0);
    ASSERT_TRUE (set->getExpression().compile ("gain * 2"));
    set->setBand (0, 0.004, db2lin (9.0), 0, false);
    EXPECT_EQ (set->getBandSection (0).b1, before.b1);
    EXPECT_EQ (set->getBandSection (0).a1, before.a1);
    // gain * 2 leaves no error.
    EXPECT_EQ (set->getExpression().takeError(), juce::String());
}

// ---- masks -----------------------------------------------------------------

TEST (BandSet, MasksFollowBypassGainAndDesign)
{
    auto set = preparedSet<double> (fullRate);
    set->setBand (0, 0.001, db2lin (3.0), 0, false);
    set->setBand (1, 0.01, db2lin (-3.0), 0, false);
    set->setBand (2, 0.45, db2lin (2.0), 0, false);   // a high shelf this high is the identity
    // Bits 1, 2 and 4 stand for LOW, MID and HIGH.
    EXPECT_EQ (set->getEnabledMask(), 7u);
    EXPECT_EQ (set->getDesignedMask(), 7u);
    // Boost mask 5 is LOW (+3 dB) and HIGH (+2 dB); MID is cut.
    EXPECT_EQ (set->getBoostMask(), 5u);
    // Flat mask 4 is HIGH alone, whose shelf at 0.45 of the rate is the identity.
    EXPECT_EQ (set->getFlatMask(), 4u);

    const Biquad<double> before = set->getBandSection (2);
    // Bypassing HIGH (last argument true) clears its enabled, designed and boost bits and leaves
    // its coefficients as they were.
    set->setBand (2, 0.2, db2lin (9.0), 1, true);
    EXPECT_EQ (set->getEnabledMask(), 3u);
    EXPECT_EQ (set->getDesignedMask(), 3u);
    EXPECT_EQ (set->getBoostMask(), 1u);
    EXPECT_EQ (set->getFlatMask(), 0u);   // a bypass clears every flat bit
    EXPECT_EQ (set->getBandSection (2).b0, before.b0);
    EXPECT_EQ (set->getBandSection (2).a2, before.a2);

    // Indices 3 and -1 are ignored, so the masks stay unchanged.
    set->setBand (3, 0.1, 2.0, 0, false);
    set->setBand (-1, 0.1, 2.0, 0, false);
    EXPECT_EQ (set->getEnabledMask(), 3u);
    EXPECT_EQ (set->getBoostMask(), 1u);
}

TEST (BandSet, HighShelfAtOrAboveLimitIsFlatExceptBritish)
{
    for (int model = 0; model < 4; ++model)
    {
        auto set = preparedSet<double> (44100.0);
        set->setModel (model);
        // At 44.1 kHz, 0.39 of the rate, a high shelf is flat for every model except british.
        set->setBand (2, 0.39, db2lin (6.0), 0, false);
        const bool flat = (set->getFlatMask() & 4u) != 0;
        EXPECT_EQ (flat, model != EqModel::british) << model;
        set->setBand (2, 0.39, db2lin (6.0), 1, false);   // a bell there is designed
        EXPECT_EQ (set->getFlatMask() & 4u, 0u);
    }
}

// ---- auto gain ---------------------------------------------------------------

TEST (BandSet, AutoGainOfAnAmericanBell)
{
    auto set = preparedSet<double> (fullRate);
    set->setAutoGain (true);
    set->setBand (1, 1000.0 / fullRate, db2lin (6.0), 0, false);
    // An american +6 dB bell gives an auto gain factor of about 0.7309, which is -2.72 dB.
    EXPECT_NEAR (set->getAutoGainFactor(), 0.7309, 5e-4);
    EXPECT_NEAR (lin2db (set->getAutoGainFactor()), -2.72, 0.01);
}

TEST (BandSet, AutoGainLeavesTheHighPassOutAndKeepsTheFactorWhenOff)
{
    auto set = preparedSet<double> (fullRate);
    set->setAutoGain (true);
    set->setBand (0, 100.0 / fullRate, db2lin (-4.0), 1, false);
    const double factor = set->getAutoGainFactor();
    set->setHighPass (2000.0 / fullRate, true);
    // Turning the high-pass on leaves the factor unchanged.
    EXPECT_EQ (set->getAutoGainFactor(), factor);

    set->setAutoGain (false);
    set->setBand (0, 100.0 / fullRate, db2lin (8.0), 1, false);
    // With auto gain off, the factor keeps its last value despite the new band gain.
    EXPECT_EQ (set->getAutoGainFactor(), factor);

    EQBandSet<double> unprepared;
    unprepared.setAutoGain (true);
    unprepared.setBand (1, 0.01, db2lin (6.0), 0, false);
    // An unprepared set keeps the factor at 1.
    EXPECT_EQ (unprepared.getAutoGainFactor(), 1.0);
}

TEST (BandSet, IdealResponseUsesAnalogCopiesOfEnabledBands)
{
    auto set = preparedSet<double> (44100.0);
    set->setBand (2, 0.42, db2lin (6.0), 1, false);
    // With the designed bit cleared, the digital response at the top grid point is exactly 1,
    // while the ideal one still uses HIGH's analog copy.
    set->clearDesignedBit (2);
    std::vector<Complex> digital (set->getGrid().size()), ideal (set->getGrid().size());
    set->computeResponse (set->getGrid(), digital, nullptr, false);
    set->computeResponse (set->getGrid(), ideal, nullptr, true);
    EXPECT_EQ (digital.back(), Complex (1.0, 0.0));
    const double omega = set->getGrid().angularFrequencies.back();
    EXPECT_EQ (ideal.back(), set->getAnalogCopy (2).response (omega));
}

// ---- lifecycle and copies ----------------------------------------------------

TEST (BandSet, SwitchAndRampLengthsAreFiftyMilliseconds)
{
    // Each length is 50 ms at its rate: 48000 × 0.05 = 2400.
    const std::pair<double, unsigned> rows[] = { { 48000.0, 2400u }, { 44100.0, 2205u }, { 176400.0, 8820u } };
    for (const auto& [rate, length] : rows)
    {
        EQBandSet<S_Sample> set;
        set.prepare (rate, 1, 1);
        EXPECT_EQ (set.getSwitchLength(), length);
        EXPECT_EQ (set.getRampLength(), length);
        // The ramp starts finished at its full length and the switch starts at 0.
        EXPECT_EQ (set.getRampPosition(), length);
        EXPECT_EQ (set.getSwitchPosition(), 0u);
    }
}

TEST (BandSet, CopyFromCarriesTheDesignNotTheState)
{
    auto source = preparedSet<double> (fullRate);
    source->setModel (EqModel::german);
    source->setBand (0, 0.002, db2lin (4.0), 0, false);
    source->setBand (1, 0.01, db2lin (-5.0), 1, false);
    source->setHighPass (0.0005, true);
    source->setOutStageModel (OutStageModel::deep);
    source->setOutDrive (2.5);
    source->setEqSaturation (true);

    auto target = preparedSet<double> (fullRate);
    // Give the target some state of its own, which the copy must keep.
    runChain (*target, sine (100, 0.01, 0.5), Chain::full);
    const double stateBefore = target->getBandSection (0).y1;
    target->copyFrom (*source);

    EXPECT_EQ (target->getModel(), EqModel::german);
    EXPECT_EQ (target->getDesignedMask(), source->getDesignedMask());
    EXPECT_EQ (target->getFlatMask(), source->getFlatMask());
    EXPECT_EQ (target->getBandSection (1).b1, source->getBandSection (1).b1);
    EXPECT_EQ (target->getAnalogCopy (0), source->getAnalogCopy (0));
    EXPECT_EQ (target->getBandSection (0).y1, stateBefore);
    EXPECT_EQ (target->getOutStageModel(), OutStageModel::deep);
    EXPECT_EQ (target->getOutDrive(), 2.5);
    EXPECT_TRUE (target->isEqSaturationOn());
    // The high-pass setting is copied too; the source turned it on.
    EXPECT_FALSE (target->isHighPassOff());

    // Same design and same (fresh) state: the same output.
    source->reset();
    target->reset();
    const auto input = sine (4000, 0.003, 0.7);
    // After resetting both, identical designs must give bit-identical output.
    EXPECT_EQ (runChain (*source, input, Chain::full), runChain (*target, input, Chain::full));
}

TEST (BandSet, CopyFromTakesADifferentSwitchLength)
{
    auto source = preparedSet<double> (48000.0);
    EQBandSet<double> target;   // never prepared: length 1600
    target.setHighPass (0.01, true);
    ASSERT_EQ (target.getSwitchPosition(), 0u);
    // copyFrom takes the source's 2400 switch length. The source's high-pass is off, so the
    // position stays 0.
    target.copyFrom (*source);   // source high-pass off
    EXPECT_EQ (target.getSwitchLength(), 2400u);
    EXPECT_EQ (target.getSwitchPosition(), 0u);

    source->setHighPass (0.01, true);
    EQBandSet<double> another;
    another.copyFrom (*source);
    // With the source's high-pass on, a fresh target's switch position starts at the full 2400.
    EXPECT_EQ (another.getSwitchPosition(), 2400u);
}

TEST (BandSet, CopyStateContinuesTheSignalSeamlessly)
{
    auto a = preparedSet<double> (fullRate);
    a->setBand (0, 0.002, db2lin (4.0), 1, false);
    a->setHighPass (0.001, true);
    a->setOutStageModel (OutStageModel::mellow);
    a->setOutDrive (3.0);
    a->reset();
    const auto input = sine (640, 0.004, 0.8);
    const std::vector<double> first (input.begin(), input.begin() + 320);
    const std::vector<double> second (input.begin() + 320, input.end());

    auto reference = preparedSet<double> (fullRate);
    reference->copyFrom (*a);
    reference->reset();
    runChain (*reference, first, Chain::full);
    // The reference runs both halves in one set; its second half is the expected output.
    const auto expected = runChain (*reference, second, Chain::full);

    runChain (*a, first, Chain::full);
    EQBandSet<double> b;
    b.copyFrom (*a);
    // copyFrom gives b the design and copyState the running state after the first half, so b must
    // continue exactly like the reference.
    b.copyState (*a);
    EXPECT_EQ (runChain (b, second, Chain::full), expected);
}

TEST (BandSet, StereoAndMonoInstantiationsAgreePerLane)
{
    EQBandSet<S_Sample> stereo;
    EQBandSet<double> left, right;
    // The same setup for all three sets, so each stereo lane must match its mono set exactly.
    auto configure = [] (auto& set)
    {
        set.prepare (fullRate, 4, 1);
        set.setModel (EqModel::soviet);
        set.setAutoGain (true);
        set.setBand (0, 250.0 / fullRate, db2lin (6.0), 0, false);
        set.setBand (1, 1800.0 / fullRate, db2lin (-4.0), 0, false);
        set.setBand (2, 7000.0 / fullRate, db2lin (5.0), 1, false);
        set.setHighPass (60.0 / fullRate, true);
        set.setEqSaturation (true);
        set.setOutDrive (4.0);
        set.reset();
    };
    configure (stereo);
    configure (left);
    configure (right);

    const auto l = sine (3000, 0.002, 0.9);
    const auto r = sine (3000, 0.0117, 0.4);
    // Out stage models 0 through 4, with the sets' state carried from one model to the next.
    for (int model = 0; model <= 4; ++model)
    {
        stereo.setOutStageModel (model);
        left.setOutStageModel (model);
        right.setOutStageModel (model);
        std::vector<S_Sample> s (l.size());
        for (std::size_t i = 0; i < l.size(); ++i)
            s[i] = S_Sample (l[i], r[i]);
        const auto out = runChain (stereo, s, Chain::full, 29);
        const auto outL = runChain (left, l, Chain::full, 29);
        const auto outR = runChain (right, r, Chain::full, 29);
        for (std::size_t i = 0; i < l.size(); ++i)
        {
            ASSERT_EQ (out[i].left(), outL[i]) << model << " " << i;
            ASSERT_EQ (out[i].right(), outR[i]) << model << " " << i;
        }
        // The stereo out stage level is the mean of the two mono levels.
        EXPECT_EQ (stereo.getOutStageLevel(), (left.getOutStageLevel() + right.getOutStageLevel()) * 0.5);
    }
}

TEST (BandSettings, ComparesAllFields)
{
    BandSettings a;
    BandSettings b;
    EXPECT_EQ (a, b);
    // Changing shape alone makes the settings unequal.
    b.shape = 1;
    EXPECT_NE (a, b);
}
