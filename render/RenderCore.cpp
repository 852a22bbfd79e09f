/*
 * Offline rendering through an EQEnginePair for tools and tests: Settings in hertz and decibels
 * become engine values in configure, process cuts a signal into frames from frameSchedule and runs
 * them through the pair, and the measurements read the result. measureImpulsePeak and
 * measureMagnitudeDb each build their own pair on the heap and configure it before every run, so
 * no state carries over from an earlier measurement. Latency comes from the impulse response's
 * largest sample, and magnitude from correlating a settled sine output with the test frequency.
 */
#include "render/RenderCore.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

using namespace lustre::dsp;

namespace render
{
Settings typicalSettings (double sampleRate, int quality, bool monoInput)
{
    Settings s;
    s.sampleRate = sampleRate;
    s.quality = quality;
    s.channelMode = monoInput ? ChannelMode::mono : ChannelMode::stereo;
    s.monoInput = monoInput;
    s.bands[0] = { false, 0, 120.0, 4.0 };
    s.bands[1] = { false, 0, 1500.0, -5.0 };
    s.bands[2] = { false, 0, 9000.0, 6.0 };
    s.highPass = true;
    s.highPassHz = 40.0;
    s.outStage = OutStageModel::silky;
    s.outDriveDb = 3.0;
    s.eqSaturation = true;
    return s;
}

// Frequencies go to the engine as fractions of the sample rate, so 1500 Hz at 48000 Hz becomes
// 0.03125. Every value is sent even when the quality was refused, and reset comes last so
// processing starts from clean filter state.
bool configure (EQEnginePair& pair, const Settings& s)
{
    const bool qualityTaken = pair.setQualityModeField (static_cast<EngineQuality::Type> (s.quality));
    pair.setMonoInput (s.monoInput);
    pair.setChannelMode (static_cast<ChannelMode::Type> (s.channelMode));
    pair.prepare (s.sampleRate);

    const double rate = s.sampleRate;
    pair.setModel (static_cast<EqModel::Type> (s.model), s.expression);
    for (int b = 0; b < 3; ++b)
    {
        const BandSetting& band = s.bands[static_cast<std::size_t> (b)];
        pair.setBand (b, band.frequencyHz / rate, db2lin (band.gainDb), band.shape, band.bypass);
    }
    pair.setHighPass (s.highPassHz / rate, s.highPass);
    pair.setOutStageModel (static_cast<OutStageModel::Type> (s.outStage));
    pair.setOutDrive (db2lin (s.outDriveDb) * outDriveFactor);
    pair.setEqSaturation (s.eqSaturation ? 1 : 0);
    pair.setOutputGain (db2lin (s.outputGainDb), s.autoGain);
    pair.setBypass (s.bypass);
    pair.reset();
    return qualityTaken;
}

// Each frame is capped at SampleBlock's maxFilled and at what remains: 70 samples with frameSize
// 32 give 32, 32, 6. With frameSize 0 the lengths are drawn from 1..maxFilled by a generator
// seeded with randomSeed, so one seed always yields the same schedule. A totalSamples of 0 or less
// gives no frames.
std::vector<int> frameSchedule (int totalSamples, int frameSize, unsigned randomSeed)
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

// The fixed seed makes frameSize 0 cut every signal the same way on every run. peak collects
// across all frames, and heldPeak keeps the larger of its old value and this run's, so a caller
// can carry it over several calls.
Signal process (EQEnginePair& pair, const Signal& input, int frameSize, double* heldPeak, bool hostBypass)
{
    Signal output { std::vector<double> (input.left.size()), std::vector<double> (input.right.size()) };
    double peak = 0.0;
    int offset = 0;
    for (const int n : frameSchedule (input.size(), frameSize, 1234u))
    {
        // A mono input is processed as one channel and the result is copied to both output
        // channels.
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

// A length of 0 gives two empty channels with no sample set.
Signal makeImpulse (int length)
{
    Signal s { std::vector<double> (static_cast<std::size_t> (length)),
               std::vector<double> (static_cast<std::size_t> (length)) };
    if (length > 0)
        s.left[0] = s.right[0] = 1.0;
    return s;
}

Signal makeSine (int length, double frequencyHz, double sampleRate, double amplitude)
{
    Signal s { std::vector<double> (static_cast<std::size_t> (length)),
               std::vector<double> (static_cast<std::size_t> (length)) };
    for (int i = 0; i < length; ++i)
        s.left[static_cast<std::size_t> (i)] = s.right[static_cast<std::size_t> (i)] =
            amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * frequencyHz * i / sampleRate);
    return s;
}

// The strict comparison keeps the earlier index on ties; an empty vector gives 0.
int peakIndex (const std::vector<double>& values)
{
    int best = 0;
    for (int i = 1; i < static_cast<int> (values.size()); ++i)
        if (std::fabs (values[static_cast<std::size_t> (i)]) > std::fabs (values[static_cast<std::size_t> (best)]))
            best = i;
    return best;
}

int measureImpulsePeak (const Settings& settings, int length)
{
    auto pair = std::make_unique<EQEnginePair>();
    configure (*pair, settings);
    return peakIndex (process (*pair, makeImpulse (length)).left);
}

// The sample index start + i is the phase reference, matching makeSine's phase from sample 0. Over
// whole periods a sine of amplitude A gives re near 0 and im near A * count / 2, so 2 * magnitude
// / count returns A.
double amplitudeAt (const std::vector<double>& x, int start, int count, double frequencyHz, double sampleRate)
{
    double re = 0.0, im = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const double phase = 2.0 * juce::MathConstants<double>::pi * frequencyHz * (start + i) / sampleRate;
        re += x[static_cast<std::size_t> (start + i)] * std::cos (phase);
        im += x[static_cast<std::size_t> (start + i)] * std::sin (phase);
    }
    return 2.0 * std::sqrt (re * re + im * im) / count;
}

// The pair is configured again for each frequency, so every measurement starts from reset state
// and the first settle samples are skipped. At 44100 Hz with measureSeconds 0.1, 1000 Hz gives 100
// periods and count 4410. At 5 Hz, 0.5 period rounds down to 0 and is raised to 1, giving 8820.
// The dB value compares with the 0.25 input amplitude.
std::vector<double> measureMagnitudeDb (const Settings& settings, const std::vector<double>& frequenciesHz,
                                        double settleSeconds, double measureSeconds)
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
