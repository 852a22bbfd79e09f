// Custom EQ models seen from outside the engine: the response of processed audio,
// the model the engine keeps for empty and broken texts, and hostile texts that
// must leave the output as it was and finite.

#include "engine/eq/EQEnginePair.h"
#include "engine/primitives/Decibels.h"
#include "render/RenderCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace lustre::dsp;

namespace
{
render::Settings threeBands()
{
    render::Settings s;
    s.bands[0] = { false, 0, 120.0, 6.0 };
    s.bands[1] = { false, 0, 1000.0, -5.0 };
    s.bands[2] = { false, 0, 6000.0, 4.0 };
    return s;
}

render::Signal noise (int length)
{
    std::mt19937 random (99u);
    std::uniform_real_distribution<double> value (-0.5, 0.5);
    render::Signal s { std::vector<double> (static_cast<std::size_t> (length)),
                       std::vector<double> (static_cast<std::size_t> (length)) };
    for (int i = 0; i < length; ++i)
    {
        s.left[static_cast<std::size_t> (i)] = value (random);
        s.right[static_cast<std::size_t> (i)] = value (random);
    }
    return s;
}

// |H(j r)| of the analog bell (s^2 + s A/Q + 1) / (s^2 + s/(A Q) + 1), r times the centre.
double analogBellDb (double decibels, double q, double ratio)
{
    const double a = std::sqrt (db2lin (decibels));
    const double real = 1.0 - ratio * ratio;
    return lin2db (std::hypot (real, ratio * a / q) / std::hypot (real, ratio / (a * q)));
}

render::Signal processWith (const render::Settings& s, const render::Signal& input, juce::String* error = nullptr)
{
    auto pair = std::make_unique<EQEnginePair>();
    render::configure (*pair, s);
    const render::Signal out = render::process (*pair, input);
    if (error != nullptr)
        *error = pair->takeExpressionError();
    return out;
}

bool sameSignal (const render::Signal& a, const render::Signal& b) { return a.left == b.left && a.right == b.right; }
}   // namespace

TEST (CustomModel, PeakOnEveryBandMeasuresAsBellsWithQ07)
{
    for (const int quality : { 0, 1 })
    {
        render::Settings s = threeBands();
        s.quality = quality;
        s.model = 2;
        s.expression = "filter(band, peak(gain, 0.7, freq))";
        for (std::size_t i = 0; i < s.bands.size(); ++i)
        {
            const render::BandSetting& band = s.bands[i];
            render::Settings one = s;
            for (std::size_t j = 0; j < one.bands.size(); ++j)
                one.bands[j].bypass = j != i;
            const auto measured = render::measureMagnitudeDb (one, { band.frequencyHz, 2.0 * band.frequencyHz });
            EXPECT_NEAR (measured[0], band.gainDb, 0.03) << band.frequencyHz << " Hz, quality " << quality;
            EXPECT_NEAR (measured[1], analogBellDb (band.gainDb, 0.7, 2.0), 0.06) << band.frequencyHz << " Hz";
        }
    }
}

TEST (CustomModel, EmptyTextKeepsTheBuiltInModel)
{
    const render::Signal input = noise (3000);
    render::Settings builtIn = threeBands();
    builtIn.model = 3;
    render::Settings empty = builtIn;
    empty.expression = "";
    juce::String error;
    EXPECT_TRUE (sameSignal (processWith (empty, input, &error), processWith (builtIn, input)));
    EXPECT_TRUE (error.isEmpty());
}

TEST (CustomModel, ExpressionWithoutFilterKeepsTheBandsOfTheModelBefore)
{
    // The bands are designed by the built-in model first; switching to a model that
    // assigns nothing and sending the bands again keeps those designs.
    const render::Signal input = noise (3000);
    render::Settings s = threeBands();
    s.model = 1;
    const render::Signal builtIn = processWith (s, input);

    auto pair = std::make_unique<EQEnginePair>();
    render::configure (*pair, s);
    pair->setModel (EqModel::british, "seq(set_g(gain), peak(g, 1, freq))");
    for (int b = 0; b < 3; ++b)
    {
        const auto& band = s.bands[static_cast<std::size_t> (b)];
        pair->setBand (b, band.frequencyHz / s.sampleRate, db2lin (band.gainDb), band.shape, band.bypass);
    }
    pair->reset();
    EXPECT_TRUE (sameSignal (render::process (*pair, input), builtIn));
    EXPECT_TRUE (pair->takeExpressionError().isEmpty());
}

// Hostile texts as they arrive in presets or pasted state: each is refused or
// stopped with its error text, and the output is exactly that of the model and
// designs the engine had.
TEST (CustomModel, HostileTextsLeaveTheOutputAsItWas)
{
    auto repeated = [] (const std::string& piece, int count)
    {
        std::string s;
        for (int i = 0; i < count; ++i)
            s += piece;
        return s;
    };
    struct Hostile
    {
        std::string text;
        const char* error;
    };
    const Hostile texts[] = {
        { "filter(band, unity()) + " + repeated ("1 + ", 25000) + "1", "parse error: expression too long" },
        { repeated ("(", 10000) + "filter(band, unity())" + repeated (")", 10000), "parse error: expression too long" },
        { repeated ("(", 4000) + "1" + repeated (")", 4000), "parse error: expression too deeply nested" },
        { "1" + repeated (" + 1", 100000), "parse error: expression too long" },
        { "filter(band, unity()) + " + repeated ("1+", 1500) + "1", "Expression too deeply nested" },
        { "filter(band, biquad(1, 0, 0, 1, -1, 1, freq))", "filter: unstable filter 1000" },
        { "filter(band, biquad(1, 2, 3, 0, 0, 0, freq))", "filter: unstable filter 1000" },
    };

    const render::Signal input = noise (4000);
    for (const int quality : { 0, 1, 2 })
    {
        render::Settings s = threeBands();
        s.quality = quality;
        s.model = 2;
        s.autoGain = true;
        auto reference = std::make_unique<EQEnginePair>();
        if (! render::configure (*reference, s))
            continue;   // quality not available here
        const render::Signal expected = render::process (*reference, input);

        for (const Hostile& h : texts)
        {
            auto pair = std::make_unique<EQEnginePair>();
            render::configure (*pair, s);
            pair->setModel (static_cast<EqModel::Type> (s.model), juce::String (h.text));
            for (int b = 0; b < 3; ++b)
            {
                const auto& band = s.bands[static_cast<std::size_t> (b)];
                pair->setBand (b, band.frequencyHz / s.sampleRate, db2lin (band.gainDb), band.shape, band.bypass);
            }
            pair->reset();
            const render::Signal out = render::process (*pair, input);
            EXPECT_EQ (pair->takeExpressionError().toStdString(), h.error) << h.text.substr (0, 50);
            for (std::size_t i = 0; i < out.left.size(); ++i)
                ASSERT_TRUE (std::isfinite (out.left[i]) && std::isfinite (out.right[i])) << h.text.substr (0, 50);
            if (quality != 2)   // Live output also carries the refresh timing
            {
                EXPECT_TRUE (sameSignal (out, expected)) << h.text.substr (0, 50) << ", quality " << quality;
            }
        }
    }
}

// The model sees the band set's own rate: at 44.1 kHz oversampled four times,
// Nyquist is 88200, so this text puts a +6 dB bell exactly at 1 kHz.
TEST (CustomModel, NyquistIsHalfTheOversampledRate)
{
    render::Settings s;
    s.bands[1] = { false, 0, 3000.0, 0.0 };
    s.model = 0;
    s.expression = "filter(1, peak(db2lin(6), 1, Nyquist / 88200 * 1000))";
    EXPECT_NEAR (render::measureMagnitudeDb (s, { 1000.0 })[0], 6.0, 0.03);
}
