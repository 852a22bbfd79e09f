#pragma once

// Offline rendering through the engine pair, and the measurements made on it:
// latency from an impulse, magnitude response from steady sines. The render
// command-line tool and the engine's acceptance tests share this code, so what
// the tool prints is what the tests check.
//
// Settings are given in user units (hertz, decibels) and converted the way the
// processor hands them to the engine: frequencies divided by the host rate,
// gains through db2lin, OUT drive times 1.995.

#include "engine/Decibels.h"
#include "engine/EQEnginePair.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace render
{
struct BandSetting
{
    bool bypass = true;
    int shape = 1;   // LOW/HIGH: 0 shelf, else bell; MID: 1 narrow, else bell
    double frequencyHz = 1000.0;
    double gainDb = 0.0;
};

struct Settings
{
    double sampleRate = 44100.0;
    int quality = 0;   // 0 Full, 1 Eco
    int channelMode = 1;   // Mono, Stereo, Sum, Diff, Left, Right
    bool monoInput = false;
    std::array<BandSetting, 3> bands {};
    bool highPass = false;
    double highPassHz = 30.0;
    int model = 0;   // American, British, German, Soviet
    juce::String expression;   // custom model (empty: built-in)
    int outStage = 0;   // Linear, Silky, Mellow, Deep, Funky
    double outDriveDb = 0.0;
    bool eqSaturation = false;
    double outputGainDb = 0.0;
    bool autoGain = false;
    bool bypass = false;
};

// A stereo signal as two channels of equal length.
struct Signal
{
    std::vector<double> left, right;
    int size() const noexcept { return static_cast<int> (left.size()); }
};

// A typical mix setting: three bands boosting and cutting, high-pass on, OUT
// Stage Silky with some drive, EQ Sat on.
inline Settings typicalSettings (double sampleRate, int quality, bool monoInput = false)
{
    Settings s;
    s.sampleRate = sampleRate;
    s.quality = quality;
    s.channelMode = monoInput ? 0 : 1;
    s.monoInput = monoInput;
    s.bands[0] = { false, 0, 120.0, 4.0 };
    s.bands[1] = { false, 0, 1500.0, -5.0 };
    s.bands[2] = { false, 0, 9000.0, 6.0 };
    s.highPass = true;
    s.highPassHz = 40.0;
    s.outStage = 1;
    s.outDriveDb = 3.0;
    s.eqSaturation = true;
    return s;
}

constexpr double driveScale = 1.995;
constexpr double pi = 3.14159265358979323846;

// Prepares the pair for the settings and sends every value to the active
// engine, starting fully processed (or fully bypassed) with clean state.
// Returns false when the quality is not available.
inline bool configure (EQEnginePair& pair, const Settings& s)
{
    const bool qualityTaken = pair.setQualityModeField (s.quality);
    pair.setMonoInput (s.monoInput);
    pair.setChannelMode (s.channelMode);
    pair.prepare (s.sampleRate);

    const double rate = s.sampleRate;
    pair.setModel (s.model, s.expression);
    for (int b = 0; b < 3; ++b)
    {
        const BandSetting& band = s.bands[static_cast<std::size_t> (b)];
        pair.setBand (b, band.frequencyHz / rate, db2lin (band.gainDb), band.shape, band.bypass);
    }
    pair.setHighPass (s.highPassHz / rate, s.highPass);
    pair.setOutStageModel (s.outStage);
    pair.setOutDrive (db2lin (s.outDriveDb) * driveScale);
    pair.setEqSaturation (s.eqSaturation ? 1 : 0);
    pair.setOutputGain (db2lin (s.outputGainDb), s.autoGain);
    pair.setBypass (s.bypass);
    pair.reset();
    return qualityTaken;
}

// Frame lengths to cut a signal into: a fixed size, or a seeded random mix of 1..32.
inline std::vector<int> frameSchedule (int totalSamples, int frameSize, unsigned randomSeed = 0)
{
    std::vector<int> frames;
    std::mt19937 random (randomSeed);
    std::uniform_int_distribution<int> length (1, SampleBlock<S_Sample>::maxFilled);
    for (int done = 0; done < totalSamples;)
    {
        const int wanted = frameSize > 0 ? frameSize : length (random);
        const int n = std::min ({ wanted, SampleBlock<S_Sample>::maxFilled, totalSamples - done });
        frames.push_back (n);
        done += n;
    }
    return frames;
}

// Runs a signal through the pair frame by frame, the way the processor does
// (stereo frames with the bad-sample guard, or mono frames for a mono input).
// frameSize 0 means a random mix of frame lengths.
inline Signal process (EQEnginePair& pair, const Signal& input, int frameSize = 32, double* heldPeak = nullptr,
                       bool hostBypass = false)
{
    Signal output { std::vector<double> (input.left.size()), std::vector<double> (input.right.size()) };
    double peak = 0.0;
    int offset = 0;
    for (const int n : frameSchedule (input.size(), frameSize, 1234u))
    {
        if (pair.isMonoInput())
        {
            SampleBlock<double> frame (n);
            std::copy (input.left.begin() + offset, input.left.begin() + offset + n, frame.data());
            pair.processMono (frame, hostBypass, peak);
            std::copy (frame.data(), frame.data() + n, output.left.begin() + offset);
            std::copy (frame.data(), frame.data() + n, output.right.begin() + offset);
        }
        else
        {
            SampleBlock<S_Sample> frame (n);
            EQEnginePair::buildStereoFrame (frame, input.left.data() + offset, input.right.data() + offset);
            pair.processFrame (frame, hostBypass, peak);
            for (int i = 0; i < n; ++i)
            {
                output.left[static_cast<std::size_t> (offset + i)] = frame[i].left();
                output.right[static_cast<std::size_t> (offset + i)] = frame[i].right();
            }
        }
        offset += n;
    }
    if (heldPeak != nullptr)
        *heldPeak = std::max (*heldPeak, peak);
    return output;
}

inline Signal makeImpulse (int length)
{
    Signal s { std::vector<double> (static_cast<std::size_t> (length)), std::vector<double> (static_cast<std::size_t> (length)) };
    if (length > 0)
        s.left[0] = s.right[0] = 1.0;
    return s;
}

inline Signal makeSine (int length, double frequencyHz, double sampleRate, double amplitude)
{
    Signal s { std::vector<double> (static_cast<std::size_t> (length)), std::vector<double> (static_cast<std::size_t> (length)) };
    for (int i = 0; i < length; ++i)
        s.left[static_cast<std::size_t> (i)] = s.right[static_cast<std::size_t> (i)] = amplitude * std::sin (2.0 * pi * frequencyHz * i / sampleRate);
    return s;
}

// Index of the largest magnitude (the first one on ties).
inline int peakIndex (const std::vector<double>& values)
{
    int best = 0;
    for (int i = 1; i < static_cast<int> (values.size()); ++i)
        if (std::fabs (values[static_cast<std::size_t> (i)]) > std::fabs (values[static_cast<std::size_t> (best)]))
            best = i;
    return best;
}

// The impulse response's peak position with the given settings.
inline int measureImpulsePeak (const Settings& settings, int length = 1024)
{
    auto pair = std::make_unique<EQEnginePair>();
    configure (*pair, settings);
    return peakIndex (process (*pair, makeImpulse (length)).left);
}

// Amplitude and phase of one frequency in a signal over a whole number of its
// periods (as close as the length allows), by correlation.
inline double amplitudeAt (const std::vector<double>& x, int start, int count, double frequencyHz, double sampleRate)
{
    double re = 0.0, im = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const double phase = 2.0 * pi * frequencyHz * (start + i) / sampleRate;
        re += x[static_cast<std::size_t> (start + i)] * std::cos (phase);
        im += x[static_cast<std::size_t> (start + i)] * std::sin (phase);
    }
    return 2.0 * std::sqrt (re * re + im * im) / count;
}

// Gain in dB at each frequency (left channel), each measured with a steady sine
// after the filters have settled.
inline std::vector<double> measureMagnitudeDb (const Settings& settings, const std::vector<double>& frequenciesHz,
                                               double settleSeconds = 0.1, double measureSeconds = 0.1)
{
    std::vector<double> result;
    auto pair = std::make_unique<EQEnginePair>();
    const int settle = static_cast<int> (settings.sampleRate * settleSeconds);
    for (const double f : frequenciesHz)
    {
        configure (*pair, settings);
        const double periods = std::max (1.0, std::floor (measureSeconds * f));
        const int count = static_cast<int> (std::floor (periods * settings.sampleRate / f + 0.5));
        const Signal input = makeSine (settle + count, f, settings.sampleRate, 0.25);
        const Signal output = process (*pair, input);
        result.push_back (20.0 * std::log10 (amplitudeAt (output.left, settle, count, f, settings.sampleRate) / 0.25));
    }
    return result;
}
}   // namespace render
