// The output stage and EQ saturation: the OUT models, the saturator, the gain
// cells and the meters, measured from processed signals.

#include "tests/engine/band_set_support.h"

#include "engine/Decibels.h"
#include "engine/EQBandSet.h"
#include "engine/FilterDesign.h"
#include "engine/OutputStage.h"
#include "engine/PolySaturator.h"

#include <gtest/gtest.h>

#include <memory>

using namespace bandtest;

namespace
{
// Every test signal runs at this rate unless preparedSet is given another one, and toneFrequency,
// settle and window are all counted in its samples.
constexpr double rate = 48000.0;
// 750 Hz: 64 samples per period, so 4800 samples hold 75 whole periods.
constexpr double toneFrequency = 750.0 / rate;
// 9600 samples (0.2 s at 48 kHz) are skipped before any measurement, so filter and meter start-up
// has passed before harmonicLevel reads the output.
constexpr std::size_t settle = 9600;
// 4800 samples hold 75 whole periods of the tone, so each amplitudeAt reading spans whole cycles
// of the fundamental and of every harmonic probed.
constexpr std::size_t window = 4800;

// Each call builds a fresh set, prepares it at processingRate and resets it, so tests that loop
// over models or gains carry no state from one pass to the next.
std::unique_ptr<EQBandSet<double>> preparedSet (double processingRate = rate)
{
    auto set = std::make_unique<EQBandSet<double>>();
    set->prepare (processingRate, 1, 1);
    set->reset();
    return set;
}

// Largest of the 2nd to 5th harmonics relative to the fundamental.
double harmonicLevel (const std::vector<double>& y)
{
    // Dividing by the fundamental makes the result independent of drive and band gain; at 750 Hz
    // the harmonics probed run from 1500 Hz to 3750 Hz, all far below Nyquist.
    const double fundamental = amplitudeAt (y, settle, window, toneFrequency);
    double largest = 0.0;
    for (int k = 2; k <= 5; ++k)
        largest = std::max (largest, amplitudeAt (y, settle, window, k * toneFrequency));
    return largest / fundamental;
}
}   // namespace

TEST (PolySaturate, SmallSignalSlope)
{
    // At d = 1e-12 the polynomial's higher-order terms are negligible, so the ratio is its slope
    // at zero.
    const double d = 1e-12;
    EXPECT_NEAR (saturationPolynomial (d) / d, 1.043653138515045, 1e-12);

    // A tiny EQ-saturation signal comes back as about 0.0437 times itself.
    SaturatorState<double> saturator;
    // Integration coefficient for a 2 Hz corner: 2π·2/48000 ≈ 2.6e-4 per sample.
    saturator.integrationCoefficient = 2.0 * pi * 2.0 / rate;
    saturator.dcFilter.setCoefficients (designHighPass1 (2.0 / rate));
    SampleBlock<double> block (1);
    block[0] = 1e-6;
    polySaturate (saturator, block, 1.0);
    // The expected ratio is the slope minus 1, held to 1e-5 rather than the 1e-12 of the bare
    // polynomial check.
    EXPECT_NEAR (block[0] / 1e-6, 1.043653138515045 - 1.0, 1e-5);
}

// One sample carries ±1e6 and the other a NaN in its left lane; only the lanes checked below must
// come back finite.
TEST (PolySaturate, ClampsItsInputToTheCurve)
{
    SaturatorState<S_Sample> saturator;
    SampleBlock<S_Sample> block (2);
    block[0] = S_Sample (1e6, -1e6);
    block[1] = S_Sample (std::nan (""), 3.0);
    polySaturate (saturator, block, 1.0);
    EXPECT_TRUE (std::isfinite (block[0].left()));
    EXPECT_TRUE (std::isfinite (block[0].right()));
    EXPECT_TRUE (std::isfinite (block[1].right()));
}

TEST (OutputStage, OutMeterSettlesAtPeakTimesDrive)
{
    const double peak = 0.25, drive = 2.0;
    // Iterates every integer from linear to funky, building a new set for each model.
    for (int model = OutStageModel::linear; model <= OutStageModel::funky; ++model)
    {
        // At 8000 Hz the 200 Hz tone has 40 samples per period, and 24000 samples give the meter 3
        // s to settle.
        auto set = preparedSet (8000.0);
        set->setOutStageModel (model);
        set->setOutDrive (drive);
        runChain (*set, sine (24000, 200.0 / 8000.0, peak), Chain::full);
        // The linear model reports exactly 0; each other model must settle at 0.25 × 2 = 0.5,
        // within 0.005.
        if (model == OutStageModel::linear)
            EXPECT_EQ (set->getOutStageLevel(), 0.0);
        else
            EXPECT_NEAR (set->getOutStageLevel(), peak * drive, 0.005) << model;
    }
}

TEST (OutputStage, LinearAddsNoHarmonicsAndTheOthersDo)
{
    for (int model = OutStageModel::linear; model <= OutStageModel::funky; ++model)
    {
        auto set = preparedSet();
        set->setBand (1, 2000.0 / rate, db2lin (4.0), 0, false);
        set->setOutStageModel (model);
        // db2lin(12) ≈ 3.98, times 1.995 ≈ 7.94, so the 0.5-peak tone is driven to about 4 before
        // band 1's 4 dB boost at 2000 Hz.
        set->setOutDrive (db2lin (12.0) * 1.995);
        const auto y = runChain (*set, sine (settle + window, toneFrequency, 0.5), Chain::full);
        // For the linear model, harmonics must stay below 1e-12 of the fundamental, which is
        // numerical noise; every other model must exceed 1e-5.
        if (model == OutStageModel::linear)
            EXPECT_LT (harmonicLevel (y), 1e-12);
        else
            EXPECT_GT (harmonicLevel (y), 1e-5) << model;
    }
}

TEST (OutputStage, EqSaturationAddsHarmonicsOnlyWhenABandBoosts)
{
    // A 6 dB cut and a 6 dB boost, both centred on the tone's own 750 Hz.
    for (double gainDb : { -6.0, 6.0 })
    {
        auto set = preparedSet();
        set->setEqSaturation (true);
        set->setOutDrive (db2lin (12.0) * 1.995);
        set->setBand (1, 750.0 / rate, db2lin (gainDb), 0, false);
        const auto y = runChain (*set, sine (settle + window, toneFrequency, 0.5), Chain::full);
        if (gainDb < 0.0)
        {
            EXPECT_LT (harmonicLevel (y), 1e-12);
            EXPECT_EQ (set->getEqSatLevel(), 0.0);
        }
        else
        {
            EXPECT_GT (harmonicLevel (y), 1e-5);
            EXPECT_GT (set->getEqSatLevel(), 1.0);
        }
        // Turning EQ saturation off must zero its meter at once, with no further processing.
        set->setEqSaturation (false);
        EXPECT_EQ (set->getEqSatLevel(), 0.0);
    }
}

TEST (OutputStage, HysteresisFiltersFollowTheProcessingRate)
{
    // Each row gives a processing rate, the de-emphasis corner in Hz, the emphasis factor and the
    // output trim in dB that initInternalFilters must pick; corner and factor double from 88.2 kHz
    // up, and the trim differs between the 44.1 and 48 kHz families until 176.4 kHz.
    const struct
    {
        double R, deEmphasis, factor, trimDb;
    } rows[] = {
        { 44100.0, 5500.0, 1000.0, 0.43 },
        { 48000.0, 5500.0, 1000.0, 0.325 },
        { 88200.0, 11000.0, 2000.0, 0.43 },
        { 96000.0, 11000.0, 2000.0, 0.325 },
        { 176400.0, 11000.0, 2000.0, 0.1 },
        { 192000.0, 11000.0, 2000.0, 0.1 },
    };
    for (const auto& row : rows)
    {
        HysteresisStage<double> stage;
        EQBandSet<double>::initInternalFilters (stage, row.R);
        // The coefficients are compared with EXPECT_EQ, so the stage must be designed from exactly
        // this normalized frequency, e.g. 5500/48000 at 48 kHz.
        const auto expected = designHighPass1 (row.deEmphasis / row.R);
        EXPECT_EQ (stage.deEmphasis.b0, expected.b0) << row.R;
        EXPECT_EQ (stage.deEmphasis.a1, expected.a1) << row.R;
        EXPECT_EQ (stage.emphasisFactor, row.factor) << row.R;
        EXPECT_EQ (stage.outputTrim, db2lin (row.trimDb)) << row.R;
        // The emphasis low-pass at 5.5 Hz and the DC high-pass at 5 Hz scale with the rate in
        // every row.
        EXPECT_EQ (stage.emphasis.b0, designLowPass1 (5.5 / row.R).b0);
        EXPECT_EQ (stage.dcFilter.b0, designHighPass1 (5.0 / row.R).b0);
    }
}

TEST (OutputStage, GainCellsStartAfterResetAsIfAFullScaleSignalHadEnded)
{
    OutputStage<double> stage;
    stage.prepare (rate);
    stage.reset();
    EXPECT_EQ (stage.mellowCell.gain, 1.0);
    EXPECT_EQ (stage.mellowCell.meanSquare, 1.0);
    EXPECT_NEAR (stage.envelope1.y1, 1.0, 1e-12);   // low-pass: DC gain 1
    EXPECT_EQ (stage.envelope1.x2, 1.0);

    for (int model : { OutStageModel::mellow, OutStageModel::deep })
    {
        OutputStage<double> s;
        s.prepare (rate);
        s.reset();
        s.model = model;
        // With drive 4.0 and a constant 0.01 input, the first output must equal the input within
        // 1e-15, and the 32nd must fall below it.
        s.drive = 4.0;
        SampleBlock<double> block (32);
        for (int i = 0; i < 32; ++i)
            block[i] = 0.01;
        s.processModel (block);
        EXPECT_NEAR (block[0], 0.01, 1e-15) << model;   // the first sample at gain 1
        EXPECT_LT (block[31], 0.01) << model;   // then pulled down by the envelope
    }
}

TEST (OutputStage, GainCellCompressesLoudSignalsOnly)
{
    // Each level runs 4800 steps (0.1 s) with 4.0 as the second argument; 0.001 must leave the
    // gain within 1e-6 of 1, while 3.0 must pull it below 0.9.
    for (double level : { 0.001, 3.0 })
    {
        SoftGainCell<double> cell;
        cell.prepare (rate);
        cell.reset();
        for (int i = 0; i < 4800; ++i)
            cell.step (level, 4.0);
        if (level < 0.01)
            EXPECT_NEAR (cell.gain, 1.0, 1e-6);
        else
            EXPECT_LT (cell.gain, 0.9);
    }
}

TEST (OutputStage, CopiesLeaveTheFunkyDcFilterAlone)
{
    auto source = preparedSet();
    EQBandSet<double> target;
    target.copyFrom (*source);
    // copyFrom must leave the target's hysteresis DC filter at identity, even though its
    // de-emphasis and side-chain coefficients are taken from the source.
    EXPECT_TRUE (target.getOutputStage().hysteresis.dcFilter.isIdentity());
    EXPECT_EQ (target.getOutputStage().hysteresis.deEmphasis.b0, source->getOutputStage().hysteresis.deEmphasis.b0);
    EXPECT_EQ (target.getOutputStage().sideChain.b0, source->getOutputStage().sideChain.b0);
}
