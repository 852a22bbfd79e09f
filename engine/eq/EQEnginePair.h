#pragma once

// The processor's DSP object: a stereo engine (both channels as one two-lane
// vector) and a mono engine, routed by channel mode. "Stereo" with a stereo
// input uses the stereo engine; every other case uses the mono engine, plus a
// side delay that keeps an unprocessed half aligned with the processed one.
//
// Setters and getters act on the active engine only (except where noted); the
// processor re-sends every parameter when the active engine changes.

#include "engine/eq/EQEngine.h"
#include "engine/primitives/DelayLine.h"
#include "engine/primitives/EngineModes.h"
#include "engine/primitives/SampleTypes.h"

#include <juce_core/juce_core.h>

namespace lustre::dsp
{
class EQEnginePair
{
public:
    // A sample of this magnitude or more (or not a number) zeroes its frame. The
    // limit (+100 dBFS) holds for the output too: only a runaway design (a custom
    // model's huge gain, say) gets there, and a float host would otherwise receive
    // infinities that poison its whole mix.
    static constexpr double badSampleLimit = 100000.0;

    EQEnginePair() = default;

    // Fills count pairs from the two channels (count already set) and zeroes the
    // whole frame when any sample of either channel is bad.
    static void buildStereoFrame (SampleBlock<S_Sample>& frame, const double* leftSamples,
                                  const double* rightSamples) noexcept;
    // The same guard for a mono frame.
    static void guardMonoFrame (SampleBlock<double>& frame) noexcept;

    // Routes one stereo frame by channel mode, then raises the held peak.
    void processFrame (SampleBlock<S_Sample>& frame, bool hostBypass, double& heldPeak) noexcept;
    // A mono input: guarded, then the mono engine whatever the channel mode.
    void processMono (SampleBlock<double>& frame, bool hostBypass, double& heldPeak) noexcept;

    // Both engines, then the side delay to the mono engine's latency.
    void prepare (double hostRate);
    void reset() noexcept;
    // The signal state of both engines and the side delay, with nothing designed:
    // what a host's reset between two runs of its audio clears.
    void clearSignalState() noexcept;

    // Both engines; prepare and reset must follow. Returns false for an
    // unknown quality.
    bool setQualityModeField (EngineQuality::Type quality) noexcept;
    EngineQuality::Type getQualityMode() const noexcept;
    int getLatency() const noexcept;
    // Refreshes the active engine's Live correction; nothing while not in Live.
    // The audio thread in real time passes false: it then skips the refresh
    // while the refresh thread is designing, instead of waiting for it.
    void refreshLive (bool mayWait = true);

    // Channel routing. Changing which engine is active hands the running state
    // over (see activate()).
    void setChannelMode (ChannelMode::Type mode) noexcept;
    ChannelMode::Type getChannelMode() const noexcept { return channelMode; }
    void setMonoInput (bool isMono) noexcept;
    bool isMonoInput() const noexcept { return monoInput; }
    bool isStereoEngineActive() const noexcept { return channelMode == ChannelMode::stereo && ! monoInput; }

    void setBypass (bool bypassed) noexcept;
    void setOutputGain (double gain, bool autoGain);
    void setOutDrive (double drive) noexcept;
    void setOutStageModel (OutStageModel::Type model) noexcept;
    // Frequencies are normalised to the host rate; the engine's band set runs
    // at the oversampled rate, so they are divided by the factor.
    void setHighPass (double frequency, bool enabled);
    void setEqSaturation (int flag) noexcept;
    // A built-in model; a non-empty expression text that compiles switches the
    // band set to EqModel::custom.
    void setModel (EqModel::Type model, const juce::String& expressionText);
    void setBand (int band, double frequency, double gain, int shape, bool bypass);

    juce::String takeExpressionError();
    double getEqSatLevel() const noexcept;
    double getOutStageLevel() const noexcept;

    EQEngine<S_Sample>& getStereoEngine() noexcept { return stereoEngine; }
    EQEngine<double>& getMonoEngine() noexcept { return monoEngine; }

private:
    // Calls f with the active engine (either instantiation).
    template <typename Function>
    decltype (auto) withActive (Function&& f)
    {
        if (isStereoEngineActive())
            return f (stereoEngine);
        return f (monoEngine);
    }

    template <typename Function>
    decltype (auto) withActive (Function&& f) const
    {
        if (isStereoEngineActive())
            return f (stereoEngine);
        return f (monoEngine);
    }

    // When the active engine changes, the newly active one must not replay
    // audio from its last use: its signal state and the side delay are cleared
    // and it continues the other engine's bypass fade.
    void switchActiveEngine (bool stereoWasActive) noexcept;

    void processMonoRoute (SampleBlock<S_Sample>& frame, bool hostBypass) noexcept;
    void processSplitRoute (SampleBlock<S_Sample>& frame, bool hostBypass) noexcept;
    static void holdPeak (const double* values, int count, double& heldPeak) noexcept;
    static void holdPeak (const SampleBlock<S_Sample>& frame, double& heldPeak) noexcept;
    // Raises the held peak to the largest of four running maxima of both lanes.
    static void holdLargest (const S_Sample (&held)[4], double& heldPeak) noexcept;
    // guardOutput, then holdPeak, in one pass over a good frame.
    template <typename T>
    static void guardAndHoldPeak (SampleBlock<S_Sample>& frame, EQEngine<T>& engine, double& heldPeak) noexcept;
    // Zeroes a frame of output with a bad sample; the engine that made it then
    // starts again from silence, so a filter state gone non-finite cannot keep
    // producing it.
    template <typename T, typename Sample>
    static void guardOutput (SampleBlock<Sample>& frame, EQEngine<T>& engine) noexcept;
    // What guardOutput does to a frame found bad.
    template <typename T, typename Sample>
    static void silenceAndRestart (SampleBlock<Sample>& frame, EQEngine<T>& engine) noexcept;

    EQEngine<S_Sample> stereoEngine;
    EQEngine<double> monoEngine;
    DelayLine<double> sideDelay;
    ChannelMode::Type channelMode = ChannelMode::mono;
    bool monoInput = false;
};
}   // namespace lustre::dsp
