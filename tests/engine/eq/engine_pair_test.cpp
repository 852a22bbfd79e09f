#include "engine/eq/EQEnginePair.h"
#include "engine/fir/FirKernelPaths.h"
#include "engine/primitives/Decibels.h"
#include "render/RenderCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

using namespace lustre::dsp;

namespace
{
render::Signal noiseSignal (int length, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> value (-0.9, 0.9);
    render::Signal s { std::vector<double> (static_cast<std::size_t> (length)),
                       std::vector<double> (static_cast<std::size_t> (length)) };
    for (int i = 0; i < length; ++i)
    {
        s.left[static_cast<std::size_t> (i)] = value (random);
        s.right[static_cast<std::size_t> (i)] = value (random);
    }
    return s;
}

std::unique_ptr<EQEnginePair> makePair (const render::Settings& settings)
{
    auto pair = std::make_unique<EQEnginePair>();
    render::configure (*pair, settings);
    return pair;
}

// Runs `check` on the baseline frame passes and, where the processor has them,
// on the wide ones, then leaves the widest in use.
template <typename Check>
void onEveryFramePath (Check&& check)
{
    for (const bool wide : { false, true })
    {
        setWideFirKernelsEnabled (wide);
        SCOPED_TRACE (wideChainRegistersInUse() ? "wide frame passes" : "baseline frame passes");
        check();
    }
    setWideFirKernelsEnabled (true);
}

bool frameIsZero (const SampleBlock<S_Sample>& frame)
{
    for (int i = 0; i < frame.count; ++i)
        if (frame[i].left() != 0.0 || frame[i].right() != 0.0)
            return false;
    return true;
}
}   // namespace

// Output gain 0.5 stands for the processing: each mode's processed half comes
// out halved, the unprocessed half delayed by exactly the same latency.
TEST (EQEnginePair, RoutingTable)
{
    const int length = 600;
    const auto input = noiseSignal (length, 11);
    struct Expect
    {
        double left, right;
    };
    auto expected = [] (int mode, double l, double r) -> Expect
    {
        const double m = (l + r) * 0.5, s = (l - r) * 0.5;
        switch (mode)
        {
            case 0:
                return { l * 0.5, l * 0.5 };
            case 1:
                return { l * 0.5, r * 0.5 };
            case 2:
                return { m * 0.5 + s, m * 0.5 - s };
            case 3:
                return { m + s * 0.5, m - s * 0.5 };
            case 4:
                return { l * 0.5, r };
            case 5:
                return { l, r * 0.5 };
            default:
                return { l, r };
        }
    };

    for (const double rate : { 44100.0, 96000.0, 192000.0 })
    {
        for (int mode = 0; mode <= 6; ++mode)
        {
            render::Settings s;
            s.sampleRate = rate;
            s.channelMode = mode;
            s.outputGainDb = lin2db (0.5);
            auto pair = makePair (s);
            pair->setOutputGain (0.5, false);
            const int latency = mode == 6 ? 0 : pair->getLatency();
            const auto out = render::process (*pair, input);
            for (int t = 0; t < length; ++t)
            {
                const auto e = t >= latency ? expected (mode, input.left[static_cast<std::size_t> (t - latency)],
                                                        input.right[static_cast<std::size_t> (t - latency)])
                                            : Expect { 0.0, 0.0 };
                ASSERT_EQ (out.left[static_cast<std::size_t> (t)], e.left) << rate << " mode " << mode << " t" << t;
                ASSERT_EQ (out.right[static_cast<std::size_t> (t)], e.right) << rate << " mode " << mode << " t" << t;
            }
        }
    }
}

TEST (EQEnginePair, StereoWithMonoInputIsHandledAsMono)
{
    render::Settings s;
    s.channelMode = 1;
    auto pair = makePair (s);
    pair->setMonoInput (true);
    pair->setOutputGain (0.5, false);
    EXPECT_FALSE (pair->isStereoEngineActive());
    const auto input = noiseSignal (300, 5);
    // Stereo frames: the right channel is ignored.
    const auto out = render::process (*pair, input);
    const int latency = pair->getLatency();
    for (int t = latency; t < 300; ++t)
    {
        ASSERT_EQ (out.left[static_cast<std::size_t> (t)], input.left[static_cast<std::size_t> (t - latency)] * 0.5);
        ASSERT_EQ (out.right[static_cast<std::size_t> (t)], out.left[static_cast<std::size_t> (t)]);
    }
}

TEST (EQEnginePair, BadSampleGuard)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double just = std::nextafter (100000.0, 0.0);
    struct Case
    {
        double value;
        bool zeroes;
    };
    const Case cases[] = { { 100000.0, true }, { -100000.0, true }, { nan, true },   { inf, true },
                           { -inf, true },     { just, false },     { -just, false } };
    for (const Case& c : cases)
    {
        for (const int lane : { 0, 1 })
        {
            for (const int position : { 0, 16 })
            {
                std::vector<double> l (17, 0.25), r (17, -0.25);
                (lane == 0 ? l : r)[static_cast<std::size_t> (position)] = c.value;
                SampleBlock<S_Sample> frame (17);
                EQEnginePair::buildStereoFrame (frame, l.data(), r.data());
                EXPECT_EQ (frame.count, 17);
                EXPECT_EQ (frameIsZero (frame), c.zeroes) << c.value << " lane " << lane << " @" << position;
                if (! c.zeroes)
                {
                    EXPECT_EQ (sampleLane (frame[position], lane), c.value);
                }

                SampleBlock<double> mono (17);
                std::copy (l.begin(), l.end(), mono.data());
                mono[position] = c.value;
                EQEnginePair::guardMonoFrame (mono);
                EXPECT_EQ (mono[0] == 0.0 && mono[16] == 0.0 && mono[8] == 0.0, c.zeroes) << c.value;
            }
        }
    }
}

// A mono frame with a bad sample is zeroed whole, so one NaN cannot poison
// the filters.
TEST (EQEnginePair, MonoRoadIsGuarded)
{
    render::Settings s;
    s.monoInput = true;
    s.bands[1] = { false, 0, 1000.0, 6.0 };
    auto pair = makePair (s);
    double peak = 0.0;
    SampleBlock<double> frame (8);
    frame[3] = std::numeric_limits<double>::quiet_NaN();
    pair->processMono (frame, false, peak);
    for (int f = 0; f < 40; ++f)
    {
        SampleBlock<double> next (32);
        for (int i = 0; i < 32; ++i)
            next[i] = 0.1;
        pair->processMono (next, false, peak);
        for (int i = 0; i < 32; ++i)
            ASSERT_TRUE (std::isfinite (next[i]));
    }
    EXPECT_TRUE (std::isfinite (peak));
}

// A mono frame is zeroed whole when any of its values is not a number,
// infinite or at the bad-sample limit, and kept as it is otherwise; what lies
// past its length never counts.
TEST (EQEnginePair, MonoFrameWithABadValueIsZeroedWhole)
{
    const double limit = EQEnginePair::badSampleLimit;
    const double bads[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), limit, -limit };
    onEveryFramePath (
        [&]
        {
            for (const int count : { 1, 3, 8, 9, 32, 33 })
                for (int position = 0; position < count; ++position)
                    for (const double bad : bads)
                    {
                        SampleBlock<double> frame (SampleBlock<double>::capacity);
                        for (int i = 0; i < SampleBlock<double>::capacity; ++i)
                            frame[i] = i < count ? 0.5 - 0.01 * i : bad;
                        frame.count = count;
                        frame[position] = std::nextafter (limit, 0.0);
                        const SampleBlock<double> good = frame;
                        EQEnginePair::guardMonoFrame (frame);
                        for (int i = 0; i < count; ++i)
                            ASSERT_EQ (frame[i], good[i]) << count << " samples, " << bad << " past them";

                        frame[position] = bad;
                        EQEnginePair::guardMonoFrame (frame);
                        for (int i = 0; i < count; ++i)
                            ASSERT_EQ (frame[i], 0.0) << count << " samples, " << bad << " at " << position;
                    }
        });
}

TEST (EQEnginePair, HeldPeakNeverDecreasesAndIgnoresNaN)
{
    render::Settings s;
    s.channelMode = 7;   // unknown: frames pass unprocessed, only the peak is held
    auto pair = makePair (s);
    double peak = 0.0;
    const double values[] = { 0.3, 0.1, -0.7, std::numeric_limits<double>::quiet_NaN(), 0.2, -0.71 };
    double previous = 0.0;
    for (const double v : values)
    {
        SampleBlock<S_Sample> frame (4);
        frame[2] = S_Sample (0.0, v);
        pair->processFrame (frame, false, peak);
        EXPECT_GE (peak, previous);
        EXPECT_FALSE (std::isnan (peak));
        previous = peak;
    }
    EXPECT_EQ (peak, 0.71);
}

// A custom model whose bells boost by 300 dB drives the output past the
// bad-sample limit: each such output frame comes out zeroed whole, and the held
// peak, raised only by the frames that pass, stays below the limit. The same for
// the stereo engine and for stereo frames on the mono road, in every quality.
TEST (EQEnginePair, RunawayOutputFramesAreZeroedWholeAndNeverRaiseTheHeldPeak)
{
    const render::Signal input = noiseSignal (4096, 5);
    for (const int quality : { 0, 1, 2 })
    {
        for (const bool monoRoad : { false, true })
        {
            render::Settings s = render::typicalSettings (44100.0, quality, false);
            s.channelMode = monoRoad ? ChannelMode::mono : ChannelMode::stereo;
            s.expression = "filter(band, peak(1e15, 0.7, freq))";
            auto pair = makePair (s);
            pair->refreshLive();
            double peak = 0.0;
            int zeroed = 0;
            for (int start = 0; start < 4096; start += 32)
            {
                SampleBlock<S_Sample> frame (32);
                EQEnginePair::buildStereoFrame (frame, input.left.data() + start, input.right.data() + start);
                pair->processFrame (frame, false, peak);
                if (frameIsZero (frame))
                {
                    ++zeroed;
                    continue;
                }
                for (int i = 0; i < 32; ++i)
                    ASSERT_LT (sampleMaxMagnitude (frame[i]), EQEnginePair::badSampleLimit)
                        << "quality " << quality << (monoRoad ? " mono road" : " stereo") << " @" << start + i;
            }
            EXPECT_GT (zeroed, 0) << "quality " << quality << (monoRoad ? " mono road" : " stereo");
            EXPECT_LT (peak, EQEnginePair::badSampleLimit) << "quality " << quality;
        }
    }
}

// The held peak is the largest magnitude of a frame wherever it falls, in
// either lane, for frames of every length; a smaller frame leaves it as it is.
TEST (EQEnginePair, HeldPeakFindsTheLargestMagnitudeAnywhereInTheFrame)
{
    render::Settings s;
    s.channelMode = 7;   // unknown: frames pass unprocessed, only the peak is held
    auto pair = makePair (s);
    onEveryFramePath (
        [&]
        {
            for (const int count : { 1, 2, 3, 4, 5, 7, 8, 31, 32, 33 })
                for (int position = 0; position < count; ++position)
                    for (const bool right : { false, true })
                    {
                        SampleBlock<S_Sample> frame (count);
                        for (int i = 0; i < count; ++i)
                            frame[i] = S_Sample (0.25 - 0.001 * i, -0.3 + 0.001 * i);
                        frame[position] = right ? S_Sample (0.1, -0.9) : S_Sample (0.9, 0.1);
                        double peak = 0.5;
                        pair->processFrame (frame, false, peak);
                        EXPECT_EQ (peak, 0.9)
                            << count << " samples, peak at " << position << (right ? " right" : " left");

                        SampleBlock<S_Sample> quiet (count);
                        quiet[position] = S_Sample (0.4, -0.45);
                        pair->processFrame (quiet, false, peak);
                        EXPECT_EQ (peak, 0.9);
                    }

            // What lies past the frame's length never counts.
            for (const int count : { 1, 5, 9, 32 })
            {
                SampleBlock<S_Sample> frame (SampleBlock<S_Sample>::capacity);
                for (int i = 0; i < SampleBlock<S_Sample>::capacity; ++i)
                    frame[i] = S_Sample (0.99, -0.99);
                frame.count = count;
                for (int i = 0; i < count; ++i)
                    frame[i] = S_Sample (-0.01 * (i + 1), 0.005 * (i + 1));
                double peak = 0.0;
                pair->processFrame (frame, false, peak);
                EXPECT_EQ (peak, 0.01 * count) << count << " samples";
            }

            // A peak that is already not a number stays so.
            double peak = std::numeric_limits<double>::quiet_NaN();
            for (const int count : { 1, 5, 32 })
            {
                SampleBlock<S_Sample> frame (count);
                frame[count - 1] = S_Sample (0.6, -0.7);
                pair->processFrame (frame, false, peak);
                EXPECT_TRUE (std::isnan (peak));
            }
        });
}

// On the mono road the held peak is the largest magnitude of the output so
// far, for frames of every length with their largest values anywhere.
TEST (EQEnginePair, MonoHeldPeakIsTheLargestOutputMagnitude)
{
    render::Settings s;
    s.monoInput = true;
    s.bands[1] = { false, 0, 1000.0, 6.0 };
    auto pair = makePair (s);
    std::mt19937 random (7);
    std::uniform_int_distribution<int> length (1, 33);
    std::uniform_real_distribution<double> value (-1.0, 1.0);
    double peak = 0.0;
    double expected = 0.0;
    double amplitude = 0.01;   // growing, so that the peak moves often
    for (int f = 0; f < 400; ++f, amplitude *= 1.01)
    {
        const int count = length (random);
        SampleBlock<double> frame (count);
        for (int i = 0; i < count; ++i)
            frame[i] = amplitude * value (random);
        pair->processMono (frame, false, peak);
        for (int i = 0; i < count; ++i)
            expected = std::max (expected, std::fabs (frame[i]));
        ASSERT_EQ (peak, expected) << "frame " << f << " of " << count << " samples";
    }
}

namespace
{
// The checks of the test below on one build of the frame passes.
void checkBuiltFrames (double infinity, double limit)
{
    for (const int count : { 1, 3, 8, 32, 33 })
        for (int position = 0; position < count; ++position)
            for (const bool right : { false, true })
                for (const double bad :
                     { std::numeric_limits<double>::quiet_NaN(), infinity, -infinity, limit, -limit })
                {
                    std::vector<double> left (static_cast<std::size_t> (count), 0.5);
                    std::vector<double> rightChannel (static_cast<std::size_t> (count), -0.5);
                    (right ? rightChannel : left)[static_cast<std::size_t> (position)] = bad;
                    SampleBlock<S_Sample> frame (count);
                    EQEnginePair::buildStereoFrame (frame, left.data(), rightChannel.data());
                    EXPECT_TRUE (frameIsZero (frame)) << count << " samples, " << bad << " at " << position;

                    (right ? rightChannel : left)[static_cast<std::size_t> (position)] = std::nextafter (limit, 0.0);
                    EQEnginePair::buildStereoFrame (frame, left.data(), rightChannel.data());
                    for (int i = 0; i < count; ++i)
                    {
                        const auto at = static_cast<std::size_t> (i);
                        ASSERT_EQ (frame[i].left(), left[at]);
                        ASSERT_EQ (frame[i].right(), rightChannel[at]);
                    }
                }
}
}   // namespace

// A stereo frame built from the host's channels is zeroed whole when any value
// of either channel is not a number, infinite or at the bad-sample limit, and
// kept as it is otherwise.
TEST (EQEnginePair, BuiltStereoFrameWithABadValueIsZeroedWhole)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const double limit = EQEnginePair::badSampleLimit;
    onEveryFramePath ([&] { checkBuiltFrames (infinity, limit); });
}

TEST (EQEnginePair, SettersReachOnlyTheActiveEngine)
{
    render::Settings s;
    s.channelMode = 1;
    auto pair = makePair (s);
    pair->setMonoInput (true);
    pair->setBand (1, 1000.0 / 44100.0, db2lin (6.0), 0, false);
    pair->setEqSaturation (5);
    EXPECT_EQ (pair->getMonoEngine().getBandSet().getDesignedMask(), 2u);
    EXPECT_TRUE (pair->getMonoEngine().getBandSet().isEqSaturationOn());
    EXPECT_EQ (pair->getStereoEngine().getBandSet().getDesignedMask(), 0u);
    EXPECT_FALSE (pair->getStereoEngine().getBandSet().isEqSaturationOn());
}

TEST (EQEnginePair, ModelAndExpression)
{
    auto pair = makePair (render::Settings {});
    auto& bands = pair->getStereoEngine().getBandSet();
    pair->setModel (EqModel::german, "");
    EXPECT_EQ (bands.getModel(), EqModel::german);
    EXPECT_TRUE (pair->takeExpressionError().isEmpty());
    pair->setModel (EqModel::british, "1 + (");
    EXPECT_EQ (bands.getModel(), EqModel::british);
    EXPECT_TRUE (pair->takeExpressionError().isNotEmpty());
    EXPECT_TRUE (pair->takeExpressionError().isEmpty());   // taken once
    pair->setModel (EqModel::soviet, "1");
    EXPECT_EQ (bands.getModel(), EqModel::custom);
}

// A newly active engine starts from silence (no replay of its last use) and
// continues the bypass state of the engine it replaces.
TEST (EQEnginePair, EngineHandOver)
{
    render::Settings s;
    s.channelMode = 0;
    auto pair = makePair (s);
    render::process (*pair, noiseSignal (400, 2));   // the mono engine holds loud history

    pair->setChannelMode (ChannelMode::stereo);
    pair->setBypass (true);   // stereo engine: fade out to dry
    render::process (*pair, render::Signal { std::vector<double> (2000), std::vector<double> (2000) });
    EXPECT_TRUE (pair->getStereoEngine().getCrossfade().isFullyBypassed());

    pair->setChannelMode (ChannelMode::mono);
    EXPECT_TRUE (pair->getMonoEngine().getCrossfade().getBypassParameter());
    EXPECT_EQ (pair->getMonoEngine().getCrossfade().getPosition(), 0);
    const auto out = render::process (*pair, render::Signal { std::vector<double> (400), std::vector<double> (400) });
    for (std::size_t t = 0; t < out.left.size(); ++t)
        ASSERT_EQ (out.left[t], 0.0) << t;
}

// Entering a split mode from Mono starts its unprocessed half from silence, not
// from what the side delay held when a split mode was last used.
TEST (EQEnginePair, SplitModesStartWithAnEmptySideDelay)
{
    const render::Signal silence { std::vector<double> (2000), std::vector<double> (2000) };

    for (const auto split : { ChannelMode::sum, ChannelMode::diff, ChannelMode::left, ChannelMode::right })
    {
        render::Settings s;
        s.channelMode = split;
        auto pair = makePair (s);
        render::process (*pair, noiseSignal (400, 3));   // the side delay fills up

        pair->setChannelMode (ChannelMode::mono);
        render::process (*pair, silence);   // the mono engine runs out
        pair->setChannelMode (split);
        const auto out = render::process (*pair, silence);
        for (std::size_t t = 0; t < out.left.size(); ++t)
        {
            ASSERT_EQ (out.left[t], 0.0) << split << " " << t;
            ASSERT_EQ (out.right[t], 0.0) << split << " " << t;
        }
    }
}

// Full: switching the OUT Stage or EQ saturation on or off changes the paths the
// signal takes through the oversampling. On a quiet signal with boosting bands the
// output after a switch stays within a few percent of the output of an engine that
// had the new setting all along (a plain path change leaves 12 % there).
TEST (EQEnginePair, FullPathSwitchesDoNotClick)
{
    const int length = 4096;
    render::Signal quiet { std::vector<double> (2 * length), std::vector<double> (2 * length) };
    for (int i = 0; i < 2 * length; ++i)
        quiet.left[(std::size_t) i] = quiet.right[(std::size_t) i] =
            0.003 * std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / 44100.0)
            + 0.003 * std::sin (juce::MathConstants<double>::twoPi * 11000.0 * i / 44100.0);
    const render::Signal before { { quiet.left.begin(), quiet.left.begin() + length },
                                  { quiet.right.begin(), quiet.right.begin() + length } };
    const render::Signal after { { quiet.left.begin() + length, quiet.left.end() },
                                 { quiet.right.begin() + length, quiet.right.end() } };

    for (const bool outStage : { true, false })
    {
        for (const bool switchOn : { true, false })
        {
            SCOPED_TRACE (juce::String (outStage ? "OUT Stage" : "EQ Sat") + (switchOn ? " on" : " off"));
            const auto renderWith = [&] (bool switchHalfway)
            {
                render::Settings s;
                s.bands[0] = { false, 0, 120.0, 9.0 };
                s.bands[1] = { false, 0, 1500.0, 6.0 };
                s.bands[2] = { false, 0, 9000.0, 12.0 };
                auto pair = makePair (s);
                const auto set = [&] (bool on)
                {
                    pair->setOutStageModel (outStage && on ? OutStageModel::silky : OutStageModel::linear);
                    pair->setEqSaturation (! outStage && on ? 1 : 0);
                };
                set (switchHalfway ? ! switchOn : switchOn);
                render::process (*pair, before);
                set (switchOn);
                return render::process (*pair, after);
            };

            const auto switched = renderWith (true);
            const auto steady = renderWith (false);
            double peak = 0.0, difference = 0.0;
            for (std::size_t i = 0; i < steady.left.size(); ++i)
            {
                peak = std::max (peak, std::fabs (steady.left[i]));
                difference = std::max (difference, std::fabs (switched.left[i] - steady.left[i]));
            }
            EXPECT_LT (difference, 0.04 * peak);
        }
    }
}

TEST (EQEnginePair, BypassedSumIsTheDelayedInput)
{
    render::Settings s;
    s.channelMode = 2;
    s.bypass = true;
    s.bands[1] = { false, 0, 1000.0, 9.0 };
    auto pair = makePair (s);
    const auto input = noiseSignal (500, 8);
    const auto out = render::process (*pair, input);
    const int latency = pair->getLatency();
    for (int t = latency; t < 500; ++t)
    {
        const double l = input.left[static_cast<std::size_t> (t - latency)];
        const double r = input.right[static_cast<std::size_t> (t - latency)];
        ASSERT_NEAR (out.left[static_cast<std::size_t> (t)], l, 1e-15);
        ASSERT_NEAR (out.right[static_cast<std::size_t> (t)], r, 1e-15);
    }
}

// Responses measured through the whole pair match the band set's own response
// at the oversampled rate.
TEST (EQEnginePair, FrequencyResponseMatchesBandSet)
{
    render::Settings s;
    s.bands[0] = { false, 0, 150.0, 5.0 };
    s.bands[1] = { false, 0, 1000.0, 6.0 };
    s.bands[2] = { false, 1, 7000.0, -4.0 };
    s.model = 1;
    const std::vector<double> frequencies { 100.0, 300.0, 1000.0, 2500.0, 7000.0, 12000.0 };

    for (const int quality : { 0, 1 })
    {
        s.quality = quality;
        const auto measured = render::measureMagnitudeDb (s, frequencies);

        EQBandSet<double> reference;
        const double bandRate = 44100.0 * 4;
        reference.prepare (bandRate, 4, 1);
        reference.setModel (s.model);
        for (int b = 0; b < 3; ++b)
        {
            const auto& band = s.bands[static_cast<std::size_t> (b)];
            reference.setBand (b, band.frequencyHz / bandRate, db2lin (band.gainDb), band.shape, band.bypass);
        }
        ResponseGrid grid;
        makeResponseGrid (frequencies, bandRate, grid);
        EQBandSet<double>::ComplexVector response (frequencies.size());
        reference.computeResponse (grid, response, nullptr, false);

        const double tolerance = quality == 0 ? 0.02 : 0.05;
        for (std::size_t i = 0; i < frequencies.size(); ++i)
            EXPECT_NEAR (measured[i], 20.0 * std::log10 (response[i].magnitude()), tolerance)
                << (quality == 0 ? "Full " : "Eco ") << frequencies[i] << " Hz";
    }

    // The MID bell's gain is exact at its centre frequency.
    render::Settings bell;
    bell.bands[1] = { false, 0, 1000.0, 6.0 };
    EXPECT_NEAR (render::measureMagnitudeDb (bell, { 1000.0 })[0], 6.0, 0.02);
}
