#pragma once

// Offline rendering through the engine pair, and the measurements made on it:
// latency from an impulse, magnitude response from steady sines. The render
// command-line tool and the engine's acceptance tests share this code, so what
// the tool prints is what the tests check, and the benchmarks time the same runs.
//
// Settings are given in user units (hertz, decibels) and converted the way the
// processor hands them to the engine: frequencies divided by the host rate,
// gains through db2lin, OUT drive times outDriveFactor.

#include "engine/eq/EQEnginePair.h"
#include "engine/primitives/Decibels.h"

#include <juce_core/juce_core.h>

#include <array>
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
    int quality = lustre::dsp::EngineQuality::full;   // EngineQuality
    int channelMode = lustre::dsp::ChannelMode::stereo;   // ChannelMode; any int, so tests can pass unknown modes
    bool monoInput = false;
    std::array<BandSetting, 3> bands {};
    bool highPass = false;
    double highPassHz = 30.0;
    int model = lustre::dsp::EqModel::american;   // EqModel, built-in
    juce::String expression;   // custom model (empty: built-in)
    int outStage = lustre::dsp::OutStageModel::linear;   // OutStageModel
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
Settings typicalSettings (double sampleRate, int quality, bool monoInput = false);

// Prepares the pair for the settings and sends every value to the active
// engine, starting fully processed (or fully bypassed) with clean state.
// Returns false when the quality is not available.
bool configure (lustre::dsp::EQEnginePair& pair, const Settings& s);

// Frame lengths to cut a signal into: a fixed size, or a seeded random mix of 1..32.
std::vector<int> frameSchedule (int totalSamples, int frameSize, unsigned randomSeed = 0);

// Runs a signal through the pair frame by frame, the way the processor does
// (stereo frames with the bad-sample guard, or mono frames for a mono input).
// frameSize 0 means a random mix of frame lengths.
Signal process (lustre::dsp::EQEnginePair& pair, const Signal& input, int frameSize = 32, double* heldPeak = nullptr,
                bool hostBypass = false);

Signal makeImpulse (int length);

Signal makeSine (int length, double frequencyHz, double sampleRate, double amplitude);

// Index of the largest magnitude (the first one on ties).
int peakIndex (const std::vector<double>& values);

// The impulse response's peak position with the given settings.
int measureImpulsePeak (const Settings& settings, int length = 1024);

// Amplitude and phase of one frequency in a signal over a whole number of its
// periods (as close as the length allows), by correlation.
double amplitudeAt (const std::vector<double>& x, int start, int count, double frequencyHz, double sampleRate);

// Gain in dB at each frequency (left channel), each measured with a steady sine
// after the filters have settled.
std::vector<double> measureMagnitudeDb (const Settings& settings, const std::vector<double>& frequenciesHz,
                                        double settleSeconds = 0.1, double measureSeconds = 0.1);
}   // namespace render
