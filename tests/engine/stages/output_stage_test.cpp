// The output stage and EQ saturation: the OUT models, the saturator, the gain
// cells and the meters, measured from processed signals.

#include "tests/engine/band_set_support.h"

#include "engine/bands/EQBandSet.h"
#include "engine/filters/FilterDesign.h"
#include "engine/primitives/Decibels.h"
#include "engine/stages/OutputStage.h"
#include "engine/stages/PolySaturator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

using namespace lustre::dsp;

using namespace bandtest;

namespace
{
constexpr double rate = 48000.0;
// 750 Hz: 64 samples per period, so 4800 samples hold 75 whole periods.
constexpr double toneFrequency = 750.0 / rate;
// Measurements skip the first 9600 samples, 0.2 s at 48 kHz, so start-up transients have passed
// before the 4800-sample window.
constexpr std::size_t settle = 9600;
constexpr std::size_t window = 4800;

// Every test gets its own set, prepared at processingRate and then reset.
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
    // Each harmonic is measured at a multiple of the tone over the same window and divided by the
    // fundamental; at 750 Hz the fifth harmonic is 3750 Hz.
    const double fundamental = amplitudeAt (y, settle, window, toneFrequency);
    double largest = 0.0;
    for (int k = 2; k <= 5; ++k)
        largest = std::max (largest, amplitudeAt (y, settle, window, k * toneFrequency));
    return largest / fundamental;
}
}   // namespace

TEST (PolySaturate, SmallSignalSlope)
{
    const double d = 1e-12;
    // With d this small the polynomial is effectively linear, so the ratio is its slope at zero.
    EXPECT_NEAR (saturationPolynomial (d) / d, 1.043653138515045, 1e-12);

    // A tiny EQ-saturation signal comes back as about 0.0437 times itself.
    SaturatorState<double> saturator;
    // The servo's integration rate and the DC high-pass are both set at 2 Hz, as normalised
    // frequency times rate.
    saturator.integrationCoefficient = 2.0 * pi * 2.0 / rate;
    saturator.dcFilter.setCoefficients (designHighPass1 (2.0 / rate));
    SampleBlock<double> block (1);
    block[0] = 1e-6;
    polySaturate (saturator, block, 1.0);
    // The test expects the slope minus one, so the block holds how far the curve departs from its
    // input, not the curve's value.
    EXPECT_NEAR (block[0] / 1e-6, 1.043653138515045 - 1.0, 1e-5);
}

TEST (PolySaturate, ClampsItsInputToTheCurve)
{
    // A default-constructed saturator with no coefficients set still has to keep the output
    // finite.
    SaturatorState<S_Sample> saturator;
    SampleBlock<S_Sample> block (2);
    block[0] = S_Sample (1e6, -1e6);
    // The NaN lane's output is not asserted; its neighbour lane and the huge values in block[0]
    // must come out finite.
    block[1] = S_Sample (std::nan (""), 3.0);
    polySaturate (saturator, block, 1.0);
    EXPECT_TRUE (std::isfinite (block[0].left()));
    EXPECT_TRUE (std::isfinite (block[0].right()));
    EXPECT_TRUE (std::isfinite (block[1].right()));
}

// The servo's step against the curve clamped by its minimum and maximum, bit
// for bit, on both sample types: values inside the stretch, on its ends, just
// past them, far outside, not-a-number, and a pair with one lane outside.
TEST (PolySaturate, ServoStepIsTheClampedCurveBitForBit)
{
    const double upper = 1.925547073273503, lower = -1.927384823613229;
    const double nan = std::nan ("");
    const double differences[] = {
        0.0, -0.0, 1e-9,  0.5,    -1.25, upper, lower, std::nextafter (upper, 3.0), std::nextafter (lower, -3.0),
        2.5, -7.0, 1e300, -1e300, nan
    };
    // memcpy reinterprets the double as its 64-bit pattern, so EXPECT_EQ compares exact bits, NaN
    // and signed zero included.
    const auto bits = [] (double x)
    {
        std::uint64_t b = 0;
        std::memcpy (&b, &x, sizeof b);
        return b;
    };
    // One reference servo step: clamp c - offset to [lower, upper], run the curve, then move the
    // offset by 0.01 * f; e.g. offset 0 and c = 2.5 clamp to upper.
    const auto expected = [&] (double offset, double c, double& nextOffset)
    {
        const double f = saturationPolynomial (sampleMax (sampleMin (c - offset, upper), lower));
        nextOffset = offset + 0.01 * f;
        return f;
    };
    // With no offset, c is the difference itself, ends and all.
    for (const double offset : { 0.0, 0.125 })
        for (const double left : differences)
            for (const double right : { 0.25, left, 9.0 })
            {
                double wantLeftOffset = 0.0, wantRightOffset = 0.0;
                const double wantLeft = expected (offset, left + offset, wantLeftOffset);
                const double wantRight = expected (offset, right + offset, wantRightOffset);

                // saturateScaled updates the offset it is given by reference, so single and pair
                // are checked afterwards against the offsets the reference produced.
                double single = offset;
                EXPECT_EQ (bits (saturateScaled (single, 0.01, left + offset)), bits (wantLeft)) << left;
                EXPECT_EQ (bits (single), bits (wantLeftOffset)) << left;

                S_Sample pair (offset);
                const S_Sample f = saturateScaled (pair, S_Sample (0.01), S_Sample (left + offset, right + offset));
                EXPECT_EQ (bits (f.left()), bits (wantLeft)) << left << " " << right;
                EXPECT_EQ (bits (f.right()), bits (wantRight)) << left << " " << right;
                EXPECT_EQ (bits (pair.left()), bits (wantLeftOffset)) << left << " " << right;
                EXPECT_EQ (bits (pair.right()), bits (wantRightOffset)) << left << " " << right;
            }
}

TEST (OutputStage, OutMeterSettlesAtPeakTimesDrive)
{
    const double peak = 0.25, drive = 2.0;
    // The loop runs through every model id from linear to funky.
    for (int model = OutStageModel::linear; model <= OutStageModel::funky; ++model)
    {
        auto set = preparedSet (8000.0);
        set->setOutStageModel (model);
        set->setOutDrive (drive);
        // 24000 samples of a 200 Hz sine at 8 kHz is 3 s; each non-linear model's meter must read
        // peak * drive = 0.5 within 0.005, while linear reads exactly 0.
        runChain (*set, sine (24000, 200.0 / 8000.0, peak), Chain::full);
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
        // 12 dB of OUT Drive in the db2lin x 1.995 form used by
        // ModelsGiveTheValuesTheirFormulasGive.
        set->setOutDrive (db2lin (12.0) * 1.995);
        const auto y = runChain (*set, sine (settle + window, toneFrequency, 0.5), Chain::full);
        // For linear, 1e-12 leaves room only for rounding; every other model must give harmonics
        // above 1e-5.
        if (model == OutStageModel::linear)
            EXPECT_LT (harmonicLevel (y), 1e-12);
        else
            EXPECT_GT (harmonicLevel (y), 1e-5) << model;
    }
}

TEST (OutputStage, EqSaturationAddsHarmonicsOnlyWhenABandBoosts)
{
    for (double gainDb : { -6.0, 6.0 })
    {
        auto set = preparedSet();
        set->setEqSaturation (true);
        set->setOutDrive (db2lin (12.0) * 1.995);
        // The band sits right on the 750 Hz tone, so the gain sign decides whether a band boosts
        // the tone.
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
        // Turning EQ saturation off must drop its meter to 0 straight away.
        set->setEqSaturation (false);
        EXPECT_EQ (set->getEqSatLevel(), 0.0);
    }
}

TEST (OutputStage, HysteresisFiltersFollowTheProcessingRate)
{
    const struct
    {
        double R, deEmphasis, factor, trimDb;
    } rows[] = {
        { 44100.0, 5500.0, 1000.0, 0.43 },   { 48000.0, 5500.0, 1000.0, 0.325 }, { 88200.0, 11000.0, 2000.0, 0.43 },
        { 96000.0, 11000.0, 2000.0, 0.325 }, { 176400.0, 11000.0, 2000.0, 0.1 }, { 192000.0, 11000.0, 2000.0, 0.1 },
    };
    for (const auto& row : rows)
    {
        HysteresisStage<double> stage;
        // initInternalFilters is static and works on a bare HysteresisStage, with no band set.
        EQBandSet<double>::initInternalFilters (stage, row.R);
        const auto expected = designHighPass1 (row.deEmphasis / row.R);
        // Exact equality means the stage's coefficients must come from the same design call with
        // the same argument.
        EXPECT_EQ (stage.deEmphasis.b0, expected.b0) << row.R;
        EXPECT_EQ (stage.deEmphasis.a1, expected.a1) << row.R;
        EXPECT_EQ (stage.emphasisFactor, row.factor) << row.R;
        EXPECT_EQ (stage.outputTrim, db2lin (row.trimDb)) << row.R;
        // The emphasis low-pass at 5.5 Hz and the DC high-pass at 5 Hz keep their frequencies in
        // Hz at every rate.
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
        // model and drive are set directly on the stage, and processModel runs just the model on a
        // raw block.
        s.model = model;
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
    // Each level runs for 4800 samples, 0.1 s at 48 kHz, at drive 4.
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
    // The target is default-constructed and never prepared.
    target.copyFrom (*source);
    // The copy's hysteresis DC filter stays identity, while its de-emphasis and side-chain
    // coefficients match the source.
    EXPECT_TRUE (target.getOutputStage().hysteresis.dcFilter.isIdentity());
    EXPECT_EQ (target.getOutputStage().hysteresis.deEmphasis.b0, source->getOutputStage().hysteresis.deEmphasis.b0);
    EXPECT_EQ (target.getOutputStage().sideChain.b0, source->getOutputStage().sideChain.b0);
}

// Eight samples through each OUT Stage model from reset, at 48 kHz with the band set
// otherwise neutral, against values worked out by hand from the models' formulas
// (side-chain and envelope filters, gain cells, hysteresis loop) in a separate
// double-precision reference. The drives are db2lin(OUT Drive) x 1.995.
TEST (OutputStage, ModelsGiveTheValuesTheirFormulasGive)
{
    const double input[8] = { 0.5, -0.25, 0.9, 0.1, -0.8, 0.3, 0.6, -0.45 };
    struct Row
    {
        int model;
        double drive;
        double expected[8];
    };
    // Mellow and Deep leave the first sample at exactly 0.5, which fits gain cells that start at
    // unity after reset, as checked in GainCellsStartAfterResetAsIfAFullScaleSignalHadEnded.
    const Row rows[] = {
        { 0, 1.995, { 0.5, -0.25, 0.9, 0.1, -0.8, 0.3, 0.6, -0.45 } },   // Linear
        { 1,
          1.995,
          { 0.5000739999080468, -0.24999044491037653, 0.900301246374446, 0.10000171314765474, -0.7999758298531248,
            0.3000222516373679, 0.6001097353792626, -0.44997789044904385 } },   // Silky, OUT Drive 0 dB
        { 1,
          7.94223805254227,
          { 0.5002945989401371, -0.2499619605030561, 0.9011992834177015, 0.10000682016365567, -0.7999037769121559,
            0.30008858536392713, 0.6004368644134787, -0.44991198029226637 } },   // Silky, OUT Drive +12 dB
        { 1,
          0.5011213430861613,
          { 0.5000185879364956, -0.2499975998700023, 0.9000756696680512, 0.10000043032323491, -0.7999939287336016,
            0.30000558935859833, 0.6000275642810226, -0.4499944463318946 } },   // Silky, OUT Drive -12 dB
        { 2,
          1.995,
          { 0.5, -0.2499058734771579, 0.8985060825111918, 0.09963493708968209, -0.7953849237717067, 0.2977017663252287,
            0.5945103988576889, -0.44541995841898374 } },   // Mellow, OUT Drive 0 dB
        { 2,
          7.94223805254227,
          { 0.5, -0.24877965848201036, 0.8805926080724277, 0.09524793441623923, -0.7397989456261799,
            0.26995491639703245, 0.5280745030294055, -0.3898533080725919 } },   // Mellow, OUT Drive +12 dB
        { 2,
          0.5011213430861613,
          { 0.5, -0.24999397623465122, 0.8999044094908881, 0.09997664451635281, -0.7997047897945936,
            0.29985301377382656, 0.5996489609296293, -0.44970716944964 } },   // Mellow, OUT Drive -12 dB
        { 3,
          1.995,
          { 0.5, -0.24990583000489158, 0.8985112192440118, 0.09964729221537953, -0.7953911925373266, 0.297719652293624,
            0.5945818317495076, -0.4453894040458627 } },   // Deep, OUT Drive 0 dB
        { 3,
          7.94223805254227,
          { 0.5, -0.24877918987615116, 0.8806474040084274, 0.09538013011633448, -0.7398631463901492, 0.2701455859935058,
            0.52884027278614, -0.3895409128744528 } },   // Deep, OUT Drive +12 dB
        { 3,
          0.5011213430861613,
          { 0.5, -0.24999397341636026, 0.8999047427818343, 0.09997744597757655, -0.7997051978280402,
            0.29985417438344547, 0.5996535942303222, -0.4497051805557591 } },   // Deep, OUT Drive -12 dB
        { 4,
          1.995,
          { 0.5126619285738494, -0.26581844728868276, 0.9228645194254871, 0.0853020855778962, -0.8308190908014765,
            0.3170632366013212, 0.6134581761962629, -0.47412283932547994 } },   // Funky, OUT Drive 0 dB
        { 4,
          7.94223805254227,
          { 0.5126623618414146, -0.2658178183605253, 0.9228666494767607, 0.08530402590137498, -0.8308173787211783,
            0.31706447522066905, 0.6134599518450511, -0.47412044110661766 } },   // Funky, OUT Drive +12 dB
        { 4,
          0.5011213430861613,
          { 0.5126618197419576, -0.26581860526851675, 0.9228639843802291, 0.08530159818963245, -0.830819520859127,
            0.3170629254714534, 0.613457730171115, -0.47412344173496257 } },   // Funky, OUT Drive -12 dB
    };

    for (const auto& row : rows)
    {
        // A fresh set per row means every model starts from reset state.
        auto set = preparedSet (48000.0);
        set->setOutStageModel (row.model);
        set->setOutDrive (row.drive);
        SampleBlock<double> block (8);
        std::copy (input, input + 8, block.data());
        set->processFull (block);
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR (block[i], row.expected[i], 1e-12)
                << "model " << row.model << ", drive " << row.drive << ", sample " << i;
    }
}
