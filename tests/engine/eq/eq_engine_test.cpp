/*
 * Tests EQEngine and EQEnginePair from end to end: latency for each rate and quality, exact
 * delayed pass-through of a flat chain, identical output for any block size, splitting of long
 * blocks, the bypass crossfade, quality validation, spectral purity and switching to a non-linear
 * output stage. The anonymous-namespace helpers build a prepared, unbypassed engine and push a
 * mono signal through it in fixed-size frames. Stereo cases go through render's configure and
 * process instead. Each test builds its own engines, so nothing carries over between tests.
 */
#include "engine/eq/EQEngine.h"
#include "engine/primitives/Decibels.h"
#include "engine/primitives/FftSetup.h"
#include "render/RenderCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace lustre::dsp;

namespace
{
// Uniform noise in ±0.9, fixed by the seed so runs repeat and two seeds give two independent
// lanes.
std::vector<double> noise (int length, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> value (-0.9, 0.9);
    std::vector<double> x (static_cast<std::size_t> (length));
    for (double& v : x)
        v = value (random);
    return x;
}

// An engine prepared at a rate and quality, never bypassed (no fade-in).
template <typename T>
std::unique_ptr<EQEngine<T>> makeEngine (double rate, int quality)
{
    auto engine = std::make_unique<EQEngine<T>>();
    // setQuality returns false for a quality it refuses (UnknownQualityIsRefused shows 7 refused),
    // so a bad argument fails the calling test here.
    EXPECT_TRUE (engine->setQuality (quality));
    // This comes before prepare. The second BypassCrossfade test uses the same order and is
    // already settled after 600 samples, which is shorter than the 1588-sample fade a fresh engine
    // starts with.
    engine->setBypass (false);
    engine->prepare (rate);
    // reset follows prepare so every engine starts from the same state; FlatChainIsExactDelay
    // expects exact zeros for the first latency samples.
    engine->reset();
    return engine;
}

// Runs the input through in frames of `frame` samples, with a shorter last frame: 700 samples at
// 32 give 21 full frames and one of 28. The engine keeps its state between calls, so the result is
// one continuous run.
std::vector<double> runMono (EQEngine<double>& engine, const std::vector<double>& input, int frame)
{
    std::vector<double> out (input.size());
    for (std::size_t i = 0; i < input.size(); i += static_cast<std::size_t> (frame))
    {
        // Clamps the last frame to what is left, for example 700 - 672 = 28.
        const int n = static_cast<int> (std::min<std::size_t> (static_cast<std::size_t> (frame), input.size() - i));
        SampleBlock<double> block (n);
        std::copy (input.begin() + static_cast<long> (i), input.begin() + static_cast<long> (i) + n, block.data());
        engine.process (block, false);
        std::copy (block.data(), block.data() + n, out.begin() + static_cast<long> (i));
    }
    return out;
}

}   // namespace

// The reported latency must match both the table and render::measureImpulsePeak over 400 samples,
// so the stated delay and the measured one agree.
TEST (EQEngine, LatencyTableAndImpulsePeak)
{
    struct Case
    {
        double rate;
        int full;
        int eco;
    };
    // The rows straddle 50000 and 100000. Full reports 183 up to 49999 and 171 from 50000, and
    // from 100000 both qualities report 0, which fixes where each boundary lies.
    const Case cases[] = { { 44100, 183, 16 }, { 48000, 183, 16 }, { 49999, 183, 16 },
                           { 50000, 171, 16 }, { 88200, 171, 16 }, { 96000, 171, 16 },
                           { 99999, 171, 16 }, { 100000, 0, 0 },   { 192000, 0, 0 } };
    for (const Case& c : cases)
    {
        for (const int quality : { 0, 1 })
        {
            const int expected = quality == 0 ? c.full : c.eco;
            auto engine = makeEngine<double> (c.rate, quality);
            EXPECT_EQ (engine->getLatency(), expected) << c.rate << " q" << quality;

            render::Settings s;
            s.sampleRate = c.rate;
            s.quality = quality;
            EXPECT_EQ (render::measureImpulsePeak (s, 400), expected) << c.rate << " q" << quality;
        }
    }
    // Boundary rates are checked directly: 50000 gets a factor of 2, and 100000, where the latency
    // rows are 0, gets 1.
    EXPECT_EQ (EQEngine<double>::factorForRate (50000.0), 2);
    EXPECT_EQ (EQEngine<double>::factorForRate (100000.0), 1);
}

// With a chain that changes nothing, Full gives the input exactly, delayed;
// Eco scales by the 2x table's centre (2 x 0.5000002384185791) or exactly 1 at 4x.
TEST (EQEngine, FlatChainIsExactDelay)
{
    struct Case
    {
        double rate;
        int quality;
        bool eqSat;
        double gain;
    };
    // Full gives gain 1.0 with and without EQ saturation. Only Eco at 96000 carries the
    // table-centre scale, and at 192000 Full has zero latency, so output equals input.
    const Case cases[] = { { 44100, 0, false, 1.0 }, { 44100, 0, true, 1.0 },  { 96000, 0, false, 1.0 },
                           { 96000, 0, true, 1.0 },  { 44100, 1, false, 1.0 }, { 96000, 1, false, 1.0000004768371582 },
                           { 192000, 0, false, 1.0 } };
    const auto input = noise (700, 7);
    for (const Case& c : cases)
    {
        auto engine = makeEngine<double> (c.rate, c.quality);
        engine->getBandSet().setEqSaturation (c.eqSat);
        const auto out = runMono (*engine, input, 32);
        const int latency = engine->getLatency();
        for (int t = 0; t < static_cast<int> (input.size()); ++t)
        {
            // The check is exact, not near. With latency 183, output samples 0 to 182 must be 0.0
            // and sample 183 must equal input[0] times gain.
            const double expected = t >= latency ? input[static_cast<std::size_t> (t - latency)] * c.gain : 0.0;
            ASSERT_EQ (out[static_cast<std::size_t> (t)], expected) << c.rate << " q" << c.quality << " t" << t;
        }
    }
}

// The same settings run with frames of 32, 1, 7, 17 and 0 must match bit for bit in both lanes;
// the 0 is passed to render::process as it is.
TEST (EQEngine, BlockSizeInvariance)
{
    const int length = 1500;
    render::Signal input { noise (length, 3), noise (length, 4) };
    for (const double rate : { 44100.0, 96000.0 })
    {
        for (const int quality : { 0, 1 })
        {
            const auto settings = render::typicalSettings (rate, quality);
            auto pair = std::make_unique<EQEnginePair>();
            render::configure (*pair, settings);
            const auto reference = render::process (*pair, input, 32);
            for (const int frame : { 1, 7, 17, 0 })
            {
                // configure runs again before each run, because the exact comparison needs the
                // pair back in the state the reference started from.
                render::configure (*pair, settings);
                const auto other = render::process (*pair, input, frame);
                for (int t = 0; t < length; ++t)
                {
                    ASSERT_EQ (other.left[static_cast<std::size_t> (t)], reference.left[static_cast<std::size_t> (t)])
                        << rate << " q" << quality << " frame " << frame << " t" << t;
                    ASSERT_EQ (other.right[static_cast<std::size_t> (t)],
                               reference.right[static_cast<std::size_t> (t)]);
                }
            }
        }
    }
}

// A 33-sample block in one call must equal three calls of 11, which holds only if process splits a
// block longer than it handles at once.
TEST (EQEngine, OversizedBlockIsSplit)
{
    const auto input = noise (33, 9);
    auto whole = makeEngine<double> (44100, 0);
    auto pieces = makeEngine<double> (44100, 0);
    for (auto* engine : { whole.get(), pieces.get() })
        engine->getBandSet().setBand (1, 1000.0 / 176400.0, db2lin (6.0), 0, false);
    SampleBlock<double> block (33);
    std::copy (input.begin(), input.end(), block.data());
    whole->process (block, false);
    const auto reference = runMono (*pieces, input, 11);
    for (int i = 0; i < 33; ++i)
        EXPECT_EQ (block[i], reference[static_cast<std::size_t> (i)]);
}

TEST (BypassCrossfade, LengthsAndFadeIn)
{
    // The lengths are in proportion to the rate: 1728 at 48000 doubles to 3456 at 96000.
    for (const auto& [rate, length] : { std::pair<double, int> { 44100, 1588 }, { 48000, 1728 }, { 96000, 3456 } })
    {
        EQEngine<double> engine;
        engine.prepare (rate);
        EXPECT_EQ (engine.getCrossfade().getLength(), length);
        // Never bypassed since construction: starts from dry and fades in.
        EXPECT_EQ (engine.getCrossfade().getPosition(), 0);
    }

    // Output gain 0.5 stands for the processing; a constant input makes the fade visible.
    EQEngine<double> engine;
    engine.prepare (44100);
    engine.reset();
    engine.setOutputGain (0.5);
    const auto out = runMono (engine, std::vector<double> (3000, 1.0), 32);
    const int latency = engine.getLatency();
    for (int t = latency; t < 3000; ++t)
    {
        // The fade fraction rises by 1/1588 per sample, counted from t = 0, and the output mixes
        // dry 1.0 with processed 0.5. At t = 794 that gives 1 - 0.5·0.5 = 0.75.
        const double x = std::min (1.0, static_cast<double> (t) / 1588.0);
        ASSERT_NEAR (out[static_cast<std::size_t> (t)], 1.0 - 0.5 * x, 1e-12) << t;
    }
}

TEST (BypassCrossfade, BypassReachesDryAndReversesWithoutJump)
{
    EQEngine<double> engine;
    engine.setBypass (false);
    engine.prepare (44100);
    engine.reset();
    engine.setOutputGain (0.5);
    const std::vector<double> ones (600, 1.0);
    // 600 samples is longer than the 183-sample latency, and there is no fade-in, so the engine
    // ends settled at 0.5.
    runMono (engine, ones, 32);   // settled at 0.5

    engine.setBypass (true);
    // Exactly one fade length of 1588 samples takes the crossfade back to position 0, which is all
    // dry.
    std::vector<double> out = runMono (engine, std::vector<double> (1588, 1.0), 32);
    EXPECT_EQ (engine.getCrossfade().getPosition(), 0);
    EXPECT_EQ (runMono (engine, ones, 32).back(), 1.0);

    // Toggle in mid-fade: the output never steps by more than one fade step.
    engine.setBypass (false);
    // 700 samples into the fade toward processing, bypass is turned on again, so the fade reverses
    // from part way.
    out = runMono (engine, std::vector<double> (700, 1.0), 32);
    engine.setBypass (true);
    const auto back = runMono (engine, std::vector<double> (900, 1.0), 32);
    out.insert (out.end(), back.begin(), back.end());
    for (std::size_t t = 1; t < out.size(); ++t)
        ASSERT_LE (std::fabs (out[t] - out[t - 1]), 0.5 / 1588.0 + 1e-12) << t;
    EXPECT_EQ (engine.getCrossfade().getPosition(), 0);
    // The 900-sample reversal is longer than the 700-sample advance, so it ends fully dry at
    // exactly 1.0.
    EXPECT_EQ (out.back(), 1.0);
}

TEST (EQEngine, UnknownQualityIsRefused)
{
    EQEngine<S_Sample> engine;
    // Quality 2 is accepted. 7 is refused and leaves 2 in place, and a later valid call still
    // takes effect.
    EXPECT_TRUE (engine.setQuality (2));
    EXPECT_EQ (engine.getQuality(), 2);
    EXPECT_FALSE (engine.setQuality (7));
    EXPECT_EQ (engine.getQuality(), 2);
    EXPECT_TRUE (engine.setQuality (1));
    EXPECT_EQ (engine.getQuality(), 1);
}

// A sine through a +12 dB HIGH shelf in Full: nothing but the sine's own bin
// rises above -120 dB (images and aliases of the oversampling would).
TEST (EQEngine, NoSpuriousTonesInFull)
{
    const int size = 4096;
    const int bin = 93;
    for (const double rate : { 44100.0, 96000.0 })
    {
        render::Settings s;
        s.sampleRate = rate;
        s.bands[2] = { false, 0, 6000.0, 12.0 };
        // Bin 93 fits a whole number of cycles in the frame, so no window is needed: at 44100 this
        // is 93·44100/4096 ≈ 1001.3 Hz.
        const double f = bin * rate / size;
        auto pair = std::make_unique<EQEnginePair>();
        render::configure (*pair, s);
        const auto out = render::process (*pair, render::makeSine (3 * size, f, rate, 0.5));

        // Only the third 4096-sample block is analysed; the first two let the latency and the
        // start-up transient pass.
        std::vector<double> frame (out.left.begin() + 2 * size, out.left.begin() + 3 * size), spectrum (size);
        FftSetup fft (size);
        ASSERT_TRUE (fft.isValid());
        fft.transform (frame.data(), spectrum.data(), FftSetup::forward);
        // Bin k is read from entries 2k and 2k+1, while DC is read alone from entry 0.
        auto binMagnitude = [&] (int k) {
            return std::hypot (spectrum[static_cast<std::size_t> (2 * k)],
                               spectrum[static_cast<std::size_t> (2 * k + 1)]);
        };
        const double peak = binMagnitude (bin);
        // Adding 1e-300 keeps log10 finite when a bin is exactly zero.
        EXPECT_LE (20.0 * std::log10 (std::fabs (spectrum[0]) / peak + 1e-300), -120.0) << rate << " DC";
        for (int k = 1; k < size / 2; ++k)
            if (k != bin)
            {
                ASSERT_LE (20.0 * std::log10 (binMagnitude (k) / peak + 1e-300), -120.0) << rate << " bin " << k;
            }
    }
}

// Switching between a linear and a non-linear chain changes neither the delay
// nor the level: a quiet signal through Silky (whose added harmonics are far
// below it) soon runs exactly on the output of an engine that stayed linear.
// The only trace is a short transient while the upsampler fades from one variant
// to the other (256 host samples): the chain stops seeing the zero-stuffing
// images, and fading them out leaks a trace of them into the band's range.
TEST (EQEngine, LinearToNonLinearSwitchIsSeamless)
{
    for (const double rate : { 44100.0, 96000.0 })
    {
        std::vector<double> input (4000);
        // Two quiet sines of amplitude 0.001 and 0.0005 keep the harmonics Silky adds far below
        // the signal.
        for (std::size_t i = 0; i < input.size(); ++i)
            input[i] =
                0.001 * std::sin (0.05 * static_cast<double> (i)) + 0.0005 * std::sin (0.31 * static_cast<double> (i));

        auto steady = makeEngine<double> (rate, 0);
        auto switching = makeEngine<double> (rate, 0);
        for (auto* engine : { steady.get(), switching.get() })
            engine->getBandSet().setBand (1, 2000.0 / (rate * engine->getOversamplingFactor()), db2lin (6.0), 0, false);

        const std::vector<double> head (input.begin(), input.begin() + 2000), tail (input.begin() + 2000, input.end());
        auto reference = runMono (*steady, input, 32);
        auto out = runMono (*switching, head, 32);
        // Only the OUT stage: EQ Sat would add a deliberate 4 % of the boost.
        switching->getBandSet().setOutStageModel (1);
        const auto rest = runMono (*switching, tail, 32);
        out.insert (out.end(), rest.begin(), rest.end());

        const int latency = switching->getLatency();
        for (std::size_t t = 0; t < out.size(); ++t)
        {
            // The looser window covers the 256-sample upsampler fade plus twice the latency: with
            // latency 183 it runs from 2000 to 2621.
            const bool transient = t >= 2000 && t < static_cast<std::size_t> (2000 + 256 + 2 * latency);
            ASSERT_NEAR (out[t], reference[t], transient ? 2e-5 : 1e-9) << rate << " t" << t;
        }
    }
}

// Both lanes of the stereo engine give exactly what the mono engine gives.
TEST (EQEngine, StereoLanesMatchMonoEngine)
{
    const auto settings = render::typicalSettings (44100.0, 0);
    auto stereoPair = std::make_unique<EQEnginePair>();
    render::configure (*stereoPair, settings);
    auto monoPair = std::make_unique<EQEnginePair>();
    // The other pair is built by typicalSettings with its third argument true, and both lanes of
    // the input carry the same noise.
    render::configure (*monoPair, render::typicalSettings (44100.0, 0, true));

    render::Signal input { noise (800, 21), {} };
    input.right = input.left;
    const auto stereoOut = render::process (*stereoPair, input);
    const auto monoOut = render::process (*monoPair, input);
    for (std::size_t t = 0; t < input.left.size(); ++t)
    {
        ASSERT_EQ (stereoOut.left[t], monoOut.left[t]) << t;
        // The stereo right lane is compared with the mono engine's left output, so both stereo
        // lanes match one mono result.
        ASSERT_EQ (stereoOut.right[t], monoOut.left[t]) << t;
    }
}
