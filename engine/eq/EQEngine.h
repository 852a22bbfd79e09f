#pragma once

// One complete equaliser for one sample type (S_Sample for a stereo pair, double
// for one signal): picks the oversampling factor from the host rate, runs the
// band set's Full or Eco chain at the oversampled rate, compensates the
// oversampling latency on the dry paths, applies the output gain and crossfades
// to the delayed dry signal when bypass switches.
//
// Full quality adds only the *difference* that the chain makes back to the dry
// signal, so a chain that changes nothing gives the input exactly, delayed by
// the latency.

#include "engine/bands/EQBandSet.h"
#include "engine/eq/BypassCrossfade.h"
#include "engine/live/LiveFirChain.h"
#include "engine/oversampling/Oversampling.h"
#include "engine/primitives/DelayLine.h"
#include "engine/primitives/EngineModes.h"
#include "engine/primitives/SampleTypes.h"

#include <juce_core/juce_core.h>

namespace lustre::dsp
{
template <typename T>
class EQEngine
{
public:
    // The output gain is multiplied in only when it differs from exactly 1.
    static constexpr double unityGain = 1.0;

    EQEngine();

    // Oversampling factor for a host rate: 4 below 50 kHz, 2 below 100 kHz, else 1.
    static int factorForRate (double hostRate) noexcept;
    // Latency in host-rate samples of Full and Eco at a host rate.
    static int latencyFor (int quality, double hostRate) noexcept;

    // Chooses the factor, latency and delay lengths for the host rate and the
    // stored quality. Allocates; never called on the audio path of ordinary blocks.
    void prepare (double hostRate);

    // Clears all signal state and puts the bypass fade at its end.
    void reset() noexcept;

    // Clears all signal state (delay lines, stage and Eco histories, the carried
    // sample, the band set's filter states) but leaves the bypass fade where it is.
    void clearSignalState() noexcept;

    // Processes one block in place.
    void process (SampleBlock<T>& block, bool hostBypass) noexcept;

    // Stores the quality; prepare and reset must follow. An unknown value is
    // refused (false, quality unchanged).
    bool setQuality (int newQuality) noexcept;

    int getQuality() const noexcept { return quality; }
    int getOversamplingFactor() const noexcept { return factor; }
    int getLatency() const noexcept { return latency; }
    double getSampleRate() const noexcept { return sampleRate; }

    void setOutputGain (double gain) noexcept { outputGain = gain; }
    double getOutputGain() const noexcept { return outputGain; }

    void setBypass (bool bypassed) noexcept { crossfade.setBypass (bypassed); }
    BypassCrossfade& getCrossfade() noexcept { return crossfade; }
    const BypassCrossfade& getCrossfade() const noexcept { return crossfade; }

    // The chain's settings, written to whichever of the two paths holds them:
    // the Live chain's pending settings while the quality is Live, else the
    // band set. Frequencies are normalised to the engine's own (oversampled) rate.
    void setBand (int band, double frequency, double gain, int shape, bool bypass);
    void setHighPass (double frequency, bool enabled);
    void setAutoGain (bool on);
    void setOutDrive (double drive) noexcept;
    void setOutStageModel (OutStageModel::Type model) noexcept;
    void setEqSaturation (bool on) noexcept;
    // The model, or the custom model when the expression text is not empty and
    // compiles (its error otherwise waits in takeExpressionError).
    void setModel (EqModel::Type model, const juce::String& expressionText);

    // The chain outside Live.
    EQBandSet<T>& getBandSet() noexcept { return bandSet; }
    const EQBandSet<T>& getBandSet() const noexcept { return bandSet; }

    // The Live path.
    LiveFirChain<T>& getLiveChain() noexcept { return liveChain; }
    const LiveFirChain<T>& getLiveChain() const noexcept { return liveChain; }
    bool isLive() const noexcept { return quality == EngineQuality::live; }

    // The band set the meters read: the playing Live band set in Live.
    const EQBandSet<T>& getMeteredBandSet() const noexcept { return isLive() ? liveChain.getActiveBandSet() : bandSet; }

    // The custom model's error text, cleared by the call; empty means no new error.
    juce::String takeExpressionError();

private:
    // Blocks bigger than the filters' spare history go in pieces.
    static constexpr int maxBlock = SampleBlock<T>::maxFilled;

    void processChunk (SampleBlock<T>& block, bool hostBypass) noexcept;
    void processHostRate (SampleBlock<T>& block) noexcept;
    // Factor 2 or 4: the dry paths, then the Eco chain or the Full difference.
    void processOversampled (SampleBlock<T>& block) noexcept;
    // Full: what the chain changes, computed at 2x or 4x and brought back to
    // the host rate (n samples into `decimated`); the caller adds the dry block.
    void process2x (const SampleBlock<T>& block, T* decimated) noexcept;
    void process4x (const SampleBlock<T>& block, T* decimated) noexcept;
    // Steps the bypass crossfade's dry path over a block about to be processed.
    // Only while a fade is due does the crossfade read the delayed input: then
    // it goes to dry and the result is true; otherwise the delay just stores
    // the block and dry is left unwritten.
    bool stepDryPath (const SampleBlock<T>& block, SampleBlock<T>& dry) noexcept;
    // Output gain, then the crossfade with dry when stepDryPath gave it.
    void finishBlock (bool fading, const SampleBlock<T>& dry, SampleBlock<T>& block) noexcept;

    // Eco: zero-stuffed signal through the Eco chain, decimated by the short filter.
    void processEcoOversampled (SampleBlock<T>& block, int stuffFactor) noexcept;
    // Runs the Full chain over `count` oversampled samples in sub-blocks of
    // `subCount` and writes what it changes (output - input).
    void runChain (const T* input, T* output, int count, int subCount) noexcept;
    bool chainIsLinear() const noexcept;
    // Full: moves the mix between the linear chain's paths (zero-stuffed
    // interpolation, short decimation; 0) and the filtered ones (1) toward the
    // chain's current kind, one value per host sample into mix. False when the
    // whole block runs on one kind of path, which then needs no mixing.
    bool advancePathMix (int count, double* mix) noexcept;
    // Interpolates through one stage with both variants mixed per host sample.
    static void interpolateMixed (HalfbandFir<T>& stage, const T* input, int count, T* output, const double* mix,
                                  int outputsPerHostSample) noexcept;

    int quality = EngineQuality::full;
    int factor = 1;
    double sampleRate = 44100.0;

    // Full quality stages (interpolators gain 2, decimators gain 1).
    HalfbandFir<T> up2x { 345, 2.0 };
    HalfbandFir<T> longDown2x { 345, 1.0 };
    HalfbandFir<T> shortDown2x { 47, 1.0 };
    HalfbandFir<T> firstUp4x { 345, 2.0 };
    HalfbandFir<T> secondUp4x { 47, 2.0 };
    HalfbandFir<T> lastDown4x { 345, 1.0 };
    HalfbandFir<T> firstDown4x { 47, 1.0 };
    T carried {};

    ShortOversamplingFilter<T> eco2x { ecoFilter2xTable(), ecoFilter2xSize, 2 };
    ShortOversamplingFilter<T> eco4x { ecoFilter4xTable(), ecoFilter4xSize, 4 };

    DelayLine<T> fullDryDelay;
    DelayLine<T> alignmentDelay;
    DelayLine<T> crossfadeDryDelay;
    int latency = 0;

    EQBandSet<T> bandSet;
    LiveFirChain<T> liveChain;
    BypassCrossfade crossfade;
    double outputGain = unityGain;

    // Switching the OUT Stage or EQ saturation on or off changes the Full paths;
    // a short crossfade between them keeps the switch free of clicks.
    static constexpr int pathFadeLength = 256;   // host samples
    double filteredPathMix = 0.0;
    // After a reset there is nothing to click: the paths take the chain's kind at once.
    bool pathMixSnaps = true;
};

extern template class EQEngine<double>;
extern template class EQEngine<S_Sample>;
}   // namespace lustre::dsp
