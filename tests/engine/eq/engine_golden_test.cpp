// Golden output of the engine pair: a fixed signal rendered through Full, Eco
// and Live, mono and stereo, several EQ models, OUT stages and frame sizes,
// compared bit for bit with hashes recorded from a known-good build. Speed work
// on the engine must keep every one of these hashes; a change that is meant to
// alter the sound records new ones on purpose.

#include "engine/fir/FirKernelPaths.h"
#include "render/RenderCore.h"
#include "tests/engine/kernel_path_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>

using namespace lustre::dsp;

namespace
{
// The length sets every split point: a quarter is 512 samples and a half is 1024. So the burst
// fills samples 1024 to 1535, and the silence fills the last 512.
constexpr int signalLength = 2048;

// A small linear congruential generator: the same numbers with every standard
// library, unlike the <random> distributions.
class Noise
{
public:
    // The seed is the starting state, and next() advances the state before it reads it. So two
    // generators with the same seed give the same sequence.
    explicit Noise (std::uint64_t seed) : state (seed) {}
    double next() noexcept
    {
        // Unsigned 64-bit arithmetic wraps modulo 2^64 by the language rules, so this step gives
        // the same state on every platform and compiler.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // Shifting right by 11 keeps the top 53 bits, which a double holds exactly. Dividing by
        // 2^53 and scaling gives a value in [-1, 1): a kept value of 0 maps to -1.0, and the
        // largest maps to just under 1.0.
        return static_cast<double> (state >> 11) * (2.0 / 9007199254740992.0) - 1.0;
    }

private:
    std::uint64_t state;
};

// Tones with a little noise, a loud burst that drives the saturators into
// their clamps, then silence so every filter decays.
render::Signal makeInput (double rate)
{
    render::Signal s { std::vector<double> (signalLength), std::vector<double> (signalLength) };
    // The fixed seed makes the input identical on every run. Each sample draws noise for left,
    // then for right, and burst samples draw a third value. Changing that order changes every
    // recorded hash.
    Noise noise (42);
    for (int i = 0; i < signalLength; ++i)
    {
        const double t = i / rate;
        // Left is a 440 Hz tone at 0.4 and right is a 3100 Hz tone at 0.3. Each gets at most 0.05
        // of noise.
        double left = 0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * t) + 0.05 * noise.next();
        double right = 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 3100.0 * t) + 0.05 * noise.next();
        // During the burst, left is scaled by 4 to a peak of about 1.8. Right becomes noise of up
        // to 1.6.
        if (i >= 1024 && i < 1536)
        {
            left *= 4.0;
            right = 1.6 * noise.next();
        }
        else if (i >= 1536)
        {
            // Both noise draws above have already happened, so the generator keeps advancing
            // through the silence even though its values are discarded.
            left = right = 0.0;
        }
        s.left[static_cast<std::size_t> (i)] = left;
        s.right[static_cast<std::size_t> (i)] = right;
    }
    return s;
}

// This is FNV-1a over the raw bytes of every double, low byte first, with left and right
// interleaved per sample. Any bit counts, so -0.0 and 0.0 hash differently, and so does swapping
// the channels. The length is taken from the left channel.
std::uint64_t hashBits (const render::Signal& signal)
{
    std::uint64_t hash = 14695981039346656037ull;   // FNV-1a
    auto feed = [&hash] (double value)
    {
        std::uint64_t bits = 0;
        // memcpy reads the double's bytes as an integer without breaking aliasing rules.
        std::memcpy (&bits, &value, sizeof bits);
        for (int byte = 0; byte < 8; ++byte)
        {
            hash ^= (bits >> (8 * byte)) & 0xffu;
            hash *= 1099511628211ull;
        }
    };
    for (std::size_t i = 0; i < signal.left.size(); ++i)
    {
        feed (signal.left[i]);
        feed (signal.right[i]);
    }
    return hash;
}

// One row of the table below. The recorded hash is the hashBits value of the whole rendered
// output, and the bypass field defaults to false, so only the last four rows need to set it.
struct GoldenCase
{
    const char* name;
    double rate;
    int quality;   // 0 Full, 1 Eco, 2 Live
    bool mono;
    int model;
    int outStage;
    bool eqSaturation;
    bool autoGain;
    int frameSize;   // 0: seeded random mix of 1..32
    int shapes;   // 0 shelves (typical), 1 bells
    bool changeHalfway;   // high-pass off, new MID gain and OUT drive after half the signal
    std::uint64_t expected;
    // The host bypasses the second quarter of the signal: the bypass crossfade
    // runs out to dry and back in, and the settled states run between.
    bool hostBypassSecondQuarter = false;
};

render::Settings settingsFor (const GoldenCase& c)
{
    // Every other setting comes from typicalSettings for the case's rate, quality and mono flag.
    // Only the fields below are overwritten.
    render::Settings s = render::typicalSettings (c.rate, c.quality, c.mono);
    s.model = c.model;
    s.outStage = c.outStage;
    s.eqSaturation = c.eqSaturation;
    s.autoGain = c.autoGain;
    // The bell variant replaces the first three bands: +7 dB at 250 Hz, +5 dB at 2200 Hz and -8 dB
    // at 6000 Hz. It also raises the OUT drive to 9 dB.
    if (c.shapes == 1)
    {
        s.bands[0] = { false, 1, 250.0, 7.0 };
        s.bands[1] = { false, 1, 2200.0, 5.0 };
        s.bands[2] = { false, 1, 6000.0, -8.0 };
        s.outDriveDb = 9.0;
    }
    return s;
}

render::Signal renderCase (const GoldenCase& c)
{
    const render::Settings settings = settingsFor (c);
    // Each case builds a fresh pair, so no filter or crossfade state carries over from the case
    // before.
    auto pair = std::make_unique<EQEnginePair>();
    // EXPECT rather than ASSERT: if configuring fails, the case still renders, and its hash
    // mismatch is reported under its name.
    EXPECT_TRUE (render::configure (*pair, settings));
    const render::Signal input = makeInput (c.rate);
    if (! c.changeHalfway && ! c.hostBypassSecondQuarter)
        return render::process (*pair, input, c.frameSize);

    // For the change cases the change lands at sample 1024, right where the burst begins.
    const int half = signalLength / 2;
    // Copies the input samples in [from, to) into a new signal for one process call.
    auto part = [&input] (int from, int to)
    {
        return render::Signal { std::vector<double> (input.left.begin() + from, input.left.begin() + to),
                                std::vector<double> (input.right.begin() + from, input.right.begin() + to) };
    };
    auto append = [] (render::Signal& output, const render::Signal& more)
    {
        output.left.insert (output.left.end(), more.left.begin(), more.left.end());
        output.right.insert (output.right.end(), more.right.begin(), more.right.end());
    };
    if (c.hostBypassSecondQuarter)
    {
        // Samples 512 to 1023 are host-bypassed. They lie before the burst, and all three calls
        // share one pair, so its state runs on across the boundaries.
        const int quarter = signalLength / 4;
        render::Signal output = render::process (*pair, part (0, quarter), c.frameSize);
        // This call differs from the other two only by the added nullptr and true arguments, which
        // put the second quarter into host bypass.
        append (output, render::process (*pair, part (quarter, half), c.frameSize, nullptr, true));
        append (output, render::process (*pair, part (half, signalLength), c.frameSize));
        return output;
    }
    render::Signal output = render::process (*pair, part (0, half), c.frameSize);
    // The setters must run between the two process calls so the change takes effect exactly at the
    // half. Frequencies are passed divided by the rate, so 1500 Hz at 44100 Hz gives about 0.034.
    pair->setHighPass (settings.highPassHz / c.rate, false);
    // The gain goes in as a linear factor: +3 dB becomes about 1.413.
    pair->setBand (1, 1500.0 / c.rate, db2lin (3.0), 0, false);
    pair->setOutDrive (db2lin (-4.0) * outDriveFactor);
    append (output, render::process (*pair, part (half, signalLength), c.frameSize));
    return output;
}

// clang-format off
const GoldenCase goldenCases[] = {
    // name                       rate      q  mono   mdl out eqSat  auto   frame bells change expected
    { "full44 stereo typical",    44100.0,  0, false, 0,  1,  true,  false, 32,   0,    false, 0xa70824e23096e447ull },
    { "full44 stereo random",     44100.0,  0, false, 0,  1,  true,  false, 0,    0,    false, 0xa70824e23096e447ull },
    { "full44 stereo frame1",     44100.0,  0, false, 0,  1,  true,  false, 1,    0,    false, 0xa70824e23096e447ull },
    { "full44 mono typical",      44100.0,  0, true,  0,  1,  true,  false, 32,   0,    false, 0x32171c038c013505ull },
    { "full44 mono random",       44100.0,  0, true,  0,  1,  true,  false, 0,    0,    false, 0x32171c038c013505ull },
    { "full44 british mellow",    44100.0,  0, false, 1,  2,  true,  false, 32,   1,    false, 0x6afef0d0d8c53d56ull },
    { "full44 german deep",       44100.0,  0, false, 2,  3,  false, true,  32,   0,    false, 0xb90d0ac8f0fab0a7ull },
    { "full44 soviet funky",      44100.0,  0, false, 3,  4,  true,  false, 32,   1,    false, 0x9f8e11f8e39cabd4ull },
    { "full44 mono funky random", 44100.0,  0, true,  3,  4,  true,  false, 0,    1,    false, 0x150c29a52e4ff7b9ull },
    { "full44 linear",            44100.0,  0, false, 0,  0,  false, false, 32,   0,    false, 0xde103b6441958893ull },
    { "full44 linear eqsat",      44100.0,  0, false, 1,  0,  true,  false, 32,   1,    false, 0xca6c1507bc8a75f8ull },
    { "full44 change autogain",   44100.0,  0, false, 0,  1,  true,  true,  32,   0,    true,  0x1e43ce27cf65ba2eull },
    { "full44 mono change",       44100.0,  0, true,  2,  2,  true,  true,  0,    1,    true,  0x9a9fd2e49ce676bdull },
    { "full96 stereo typical",    96000.0,  0, false, 0,  1,  true,  false, 32,   0,    false, 0x9da28237212fa306ull },
    { "full96 mono deep bells",   96000.0,  0, true,  1,  3,  true,  true,  0,    1,    false, 0x0e47fb007f67f409ull },
    { "full96 change",            96000.0,  0, false, 3,  1,  true,  true,  32,   0,    true,  0xd59c066c36e0e9d7ull },
    { "full192 stereo typical",   192000.0, 0, false, 0,  1,  true,  false, 32,   0,    false, 0x49b66d1752b3148cull },
    { "full192 stereo random",    192000.0, 0, false, 0,  1,  true,  false, 0,    0,    false, 0x49b66d1752b3148cull },
    { "full192 mono random",      192000.0, 0, true,  0,  1,  true,  false, 0,    0,    false, 0x1fd0064c048f7a41ull },
    { "full192 mono funky",       192000.0, 0, true,  2,  4,  true,  true,  0,    1,    false, 0x684fa38dcd380da1ull },
    { "eco44 stereo typical",     44100.0,  1, false, 0,  1,  true,  false, 32,   0,    false, 0x3be816d40134d86dull },
    { "eco44 stereo random",      44100.0,  1, false, 0,  1,  true,  false, 0,    0,    false, 0x3be816d40134d86dull },
    { "eco44 mono typical",       44100.0,  1, true,  0,  1,  true,  false, 32,   0,    false, 0x10a7b0cab0239939ull },
    { "eco44 british autogain",   44100.0,  1, false, 1,  0,  false, true,  0,    1,    false, 0xd7192fa9eb221b5eull },
    { "eco44 change",             44100.0,  1, false, 2,  1,  true,  true,  32,   1,    true,  0xe4ac80b72555a1cfull },
    { "eco44 mono change",        44100.0,  1, true,  3,  1,  true,  true,  0,    0,    true,  0xa930eb10101a21adull },
    { "eco96 stereo typical",     96000.0,  1, false, 0,  1,  true,  false, 32,   0,    false, 0xac5c20b7458fe50dull },
    { "eco96 mono random",        96000.0,  1, true,  3,  1,  true,  true,  0,    1,    false, 0x96e6b4be6a8c15e1ull },
    { "eco192 stereo typical",    192000.0, 1, false, 0,  1,  true,  false, 32,   0,    false, 0x6ad4de9d0bf64419ull },
    { "live44 stereo typical",    44100.0,  2, false, 0,  1,  true,  false, 32,   0,    false, 0xeb1255d850e97c08ull },
    { "live44 mono bells",        44100.0,  2, true,  1,  2,  true,  true,  0,    1,    false, 0x73c097005cdcbc71ull },
    { "live96 stereo linear",     96000.0,  2, false, 0,  0,  false, false, 32,   0,    false, 0xb82f9a554603f6c6ull },
    { "live192 stereo typical",   192000.0, 2, false, 0,  1,  true,  false, 32,   0,    false, 0x086800808f25f09aull },
    { "live192 mono change",      192000.0, 2, true,  1,  1,  true,  true,  0,    1,    true,  0xf18213071b21519dull },
    { "live44 stereo silky",      44100.0,  2, false, 0,  1,  false, false, 32,   0,    false, 0xb793364d14b6758aull },
    { "live44 stereo linear",     44100.0,  2, false, 0,  0,  false, false, 32,   0,    false, 0xf25d3e2644bc6018ull },
    { "live44 stereo eq sat only", 44100.0, 2, false, 0,  0,  true,  false, 32,   0,    false, 0xcfddcb9c146f535eull },
    { "live96 mono eq sat only",  96000.0,  2, true,  0,  0,  true,  false, 0,    0,    false, 0xd32fcea9ac30cbd9ull },
    { "live44 mono linear",       44100.0,  2, true,  2,  0,  false, true,  0,    1,    false, 0x2c80346fc6b679e9ull },
    { "live96 mono silky",        96000.0,  2, true,  0,  1,  false, false, 32,   0,    false, 0xab26e79bd8d8caf1ull },
    { "eco44 stereo host bypass", 44100.0,  1, false, 0,  1,  true,  false, 32,   0,    false, 0x27abbbdb5dffc073ull, true },
    { "eco96 mono host bypass",   96000.0,  1, true,  1,  1,  true,  true,  0,    1,    false, 0xc786238f69ef8575ull, true },
    { "live44 stereo host bypass", 44100.0,  2, false, 0,  0,  false, false, 0,    0,    false, 0x57c4c6ed71dbd9ddull, true },
    { "live44 mono host bypass",  44100.0,  2, true,  0,  1,  false, false, 32,   0,    false, 0x4fc4cd8f83668305ull, true },
};
// clang-format on

std::string hex (std::uint64_t value)
{
    // The hash is padded to 16 hex digits and ends in "ull", so a failing value prints in the same
    // form as the table and can be recorded from the message.
    std::ostringstream text;
    text << "0x" << std::hex << std::setw (16) << std::setfill ('0') << value << "ull";
    return text.str();
}
}   // namespace

TEST (EngineGolden, OutputBitsMatchTheRecordedHashes)
{
    // Some rows share a hash, for example frame sizes 32, random and 1 at 44.1 kHz stereo. This
    // checks that the way a signal is split into frames never changes the output bits.
    for (const GoldenCase& c : goldenCases)
    {
        const std::uint64_t hash = hashBits (renderCase (c));
        // Comparing strings makes a failure print both hashes in hex. EXPECT lets every case run
        // even after one fails.
        EXPECT_EQ (hex (hash), hex (c.expected)) << c.name;
    }
}

// The baseline builds of the FIR kernels and fused chains give the same bits
// as the wide ones the processor may pick, and so does every build in between.
TEST (EngineGolden, BaselineKernelsGiveTheSameBits)
{
    // renderCase is given no path, so each pass relies on the path being selected before the
    // lambda runs. The path appears here only in the failure message.
    onEveryKernelPath (
        [] (FirKernelPath path)
        {
            for (const GoldenCase& c : goldenCases)
            {
                // The same recorded hashes apply on every path, so a kernel build that changes
                // even one bit of output fails here.
                const std::uint64_t hash = hashBits (renderCase (c));
                EXPECT_EQ (hex (hash), hex (c.expected)) << c.name << " on " << firKernelPathName (path);
            }
        });
}
