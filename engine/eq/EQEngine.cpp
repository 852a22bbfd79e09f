#include "engine/eq/EQEngine.h"

#include "engine/primitives/ScratchArray.h"

#include <algorithm>

namespace lustre::dsp
{
namespace
{
    // Non-zero side taps of the long (345-tap) and short (47-tap) halfband stages.
    constexpr int longSideTaps = 172;
    constexpr int shortSideTaps = 24;

    // Full at factor 4: interpolation 86 + 6, decimation 5.5 + the carried half
    // sample + 85 host samples.
    constexpr int fullLatency4x = ((shortSideTaps - 1) >> 1) + longSideTaps;
    // Full at factor 2: interpolation 86 + decimation 85.
    constexpr int fullLatency2x = longSideTaps - 1;
    // Makes the short decimation path (86 + 11) as long as the long one.
    constexpr int alignmentLength2x = fullLatency2x - (shortSideTaps >> 1) - (longSideTaps >> 1) + 1;

    static_assert (fullLatency4x == 183 && fullLatency2x == 171 && alignmentLength2x == 74,
                   "oversampling latencies follow from the stage lengths");

    template <typename T>
    void copySamples (const T* source, T* destination, int count) noexcept
    {
        std::copy (source, source + count, destination);
    }
}   // namespace

template <typename T>
EQEngine<T>::EQEngine() = default;

template <typename T>
int EQEngine<T>::factorForRate (double hostRate) noexcept
{
    if (hostRate < 50000.0)
        return 4;
    if (hostRate < 100000.0)
        return 2;
    return 1;
}

template <typename T>
int EQEngine<T>::latencyFor (int qualityMode, double hostRate) noexcept
{
    const int f = factorForRate (hostRate);
    if (f == 1)
        return 0;
    if (qualityMode == EngineQuality::live)
        return 0;
    if (qualityMode == EngineQuality::full)
        return f == 4 ? fullLatency4x : fullLatency2x;
    if (qualityMode == EngineQuality::eco)
    {
        const int coefficients = f == 4 ? ecoFilter4xSize : ecoFilter2xSize;
        return coefficients / 2 / f;   // the table's centre in host samples
    }
    return 0;
}

template <typename T>
bool EQEngine<T>::setQuality (int newQuality) noexcept
{
    if (newQuality != EngineQuality::full && newQuality != EngineQuality::eco && newQuality != EngineQuality::live)
        return false;
    quality = newQuality;
    return true;
}

template <typename T>
void EQEngine<T>::prepare (double hostRate)
{
    if (quality == EngineQuality::live)
    {
        // The Live path runs at the host rate with no latency; the stored rate
        // stays that of the last Full or Eco preparation.
        factor = 1;
        latency = 0;
        liveChain.prepare (hostRate);
    }
    else
    {
        sampleRate = hostRate;
        factor = factorForRate (hostRate);
        latency = latencyFor (quality, hostRate);
        bandSet.prepare (hostRate * factor, factor, 1);
    }
    const int alignmentLength = (quality == EngineQuality::full && factor == 2) ? alignmentLength2x : 0;

    alignmentDelay.resize (static_cast<std::uint32_t> (alignmentLength));
    crossfadeDryDelay.resize (static_cast<std::uint32_t> (latency));
    fullDryDelay.resize (static_cast<std::uint32_t> (latency));

    crossfade.setLength (BypassCrossfade::lengthForRate (hostRate));
    crossfade.snapToEnd();
}

template <typename T>
void EQEngine<T>::clearSignalState() noexcept
{
    for (HalfbandFir<T>* stage :
         { &up2x, &longDown2x, &shortDown2x, &firstUp4x, &secondUp4x, &lastDown4x, &firstDown4x })
        stage->reset();
    carried = T (0.0);
    // Without this, a quality change would click out the Eco filters' stale input.
    eco2x.reset();
    eco4x.reset();
    bandSet.reset();
    liveChain.clearSignalState();
    fullDryDelay.clear();
    crossfadeDryDelay.clear();
    alignmentDelay.clear();
    pathMixSnaps = true;
}

template <typename T>
void EQEngine<T>::reset() noexcept
{
    clearSignalState();
    // Designs what the Live chain's settings still lack, so it starts current.
    liveChain.reset();
    crossfade.snapToEnd();
}

namespace
{
    // Calls set on whichever of the engine's two paths holds the chain's settings
    // now: the Live chain's pending settings in Live, else the band set. Both have
    // the same setters.
    template <typename T, typename Set>
    void onSettingsHolder (EQEngine<T>& engine, Set&& set)
    {
        if (engine.isLive())
            set (engine.getLiveChain());
        else
            set (engine.getBandSet());
    }
}   // namespace

template <typename T>
void EQEngine<T>::setBand (int band, double frequency, double gain, int shape, bool bypass)
{
    onSettingsHolder (*this, [&] (auto& holder) { holder.setBand (band, frequency, gain, shape, bypass); });
}

template <typename T>
void EQEngine<T>::setHighPass (double frequency, bool enabled)
{
    onSettingsHolder (*this, [&] (auto& holder) { holder.setHighPass (frequency, enabled); });
}

template <typename T>
void EQEngine<T>::setAutoGain (bool on)
{
    onSettingsHolder (*this, [on] (auto& holder) { holder.setAutoGain (on); });
}

template <typename T>
void EQEngine<T>::setOutDrive (double drive) noexcept
{
    onSettingsHolder (*this, [drive] (auto& holder) { holder.setOutDrive (drive); });
}

template <typename T>
void EQEngine<T>::setOutStageModel (OutStageModel::Type model) noexcept
{
    onSettingsHolder (*this, [model] (auto& holder) { holder.setOutStageModel (model); });
}

template <typename T>
void EQEngine<T>::setEqSaturation (bool on) noexcept
{
    onSettingsHolder (*this, [on] (auto& holder) { holder.setEqSaturation (on); });
}

template <typename T>
void EQEngine<T>::setModel (EqModel::Type model, const juce::String& expressionText)
{
    if (isLive())
    {
        liveChain.setModel (model, expressionText);
        return;
    }
    bandSet.setModel (model);
    if (expressionText.isNotEmpty() && bandSet.getExpression().compile (expressionText))
        bandSet.setModel (EqModel::custom);
}

template <typename T>
juce::String EQEngine<T>::takeExpressionError()
{
    // In Live the setters compile the expression into the Live chain's edit band set.
    if (isLive())
        return liveChain.takeExpressionError();
    return bandSet.getExpression().takeError();
}

//==============================================================================
template <typename T>
void EQEngine<T>::process (SampleBlock<T>& block, bool hostBypass) noexcept
{
    const int count = block.usableCount();
    if (count <= maxBlock)
    {
        processChunk (block, hostBypass);
        return;
    }
    for (int done = 0; done < count; done += maxBlock)
    {
        SampleBlock<T> part (std::min (maxBlock, count - done));
        copySamples (block.data() + done, part.data(), part.count);
        processChunk (part, hostBypass);
        copySamples (part.data(), block.data() + done, part.count);
    }
}

template <typename T>
void EQEngine<T>::processChunk (SampleBlock<T>& block, bool hostBypass) noexcept
{
    crossfade.beginBlock (hostBypass);
    const int count = block.usableCount();
    if (count == 0)
        return;

    // The chain runs on while the output is wholly dry (the crossfade then gives the
    // delayed input): filters that stopped would hold the audio of before the bypass
    // and click it out as the fade back begins.
    if (factor == 1)
        processHostRate (block);
    else
        processOversampled (block);
}

template <typename T>
bool EQEngine<T>::stepDryPath (const SampleBlock<T>& block, SampleBlock<T>& dry) noexcept
{
    if (crossfade.isFullyProcessed())
    {
        crossfadeDryDelay.push (block.data(), block.usableCount());
        return false;
    }
    dry = block;
    crossfadeDryDelay.process (dry);
    return true;
}

template <typename T>
void EQEngine<T>::finishBlock (bool fading, const SampleBlock<T>& dry, SampleBlock<T>& block) noexcept
{
    if (! (outputGain == unityGain))
        block *= outputGain;
    if (fading)
        crossfade.apply (dry, block);
}

template <typename T>
bool EQEngine<T>::chainIsLinear() const noexcept
{
    return ! bandSet.isEqSaturationOn() && bandSet.getOutStageModel() == 0;
}

template <typename T>
void EQEngine<T>::runChain (const T* input, T* output, int count, int subCount) noexcept
{
    // Where the chain does not depend on where blocks begin, it runs over the
    // whole oversampled block at once (a block of one piece gains nothing by it).
    if (count > subCount && bandSet.fullChainIsSteady())
    {
        ScratchArray<T, maxBlock * 4> whole;
        copySamples (input, whole.data(), count);
        if (bandSet.processFullSteady (whole.data(), count))
        {
            for (int i = 0; i < count; ++i)
                output[i] = whole[i] - input[i];
            return;
        }
    }
    for (int done = 0; done < count; done += subCount)
    {
        // The chain reads only the first subCount samples, so the block is not cleared.
        ScratchArray<SampleBlock<T>, 1> storage;
        SampleBlock<T>& sub = *storage.data();
        sub.count = subCount;
        copySamples (input + done, sub.data(), subCount);
        bandSet.processFull (sub);
        for (int i = 0; i < subCount; ++i)
            output[done + i] = sub[i] - input[done + i];
    }
}

template <typename T>
void EQEngine<T>::processHostRate (SampleBlock<T>& block) noexcept
{
    ScratchArray<SampleBlock<T>, 1> dryStorage;
    SampleBlock<T>& dry = *dryStorage.data();
    const bool fading = stepDryPath (block, dry);

    if (quality == EngineQuality::live)
    {
        liveChain.process (block);
    }
    else if (quality == EngineQuality::full)
    {
        bandSet.processFull (block);
    }
    else
    {
        bandSet.processEco (block);
        if (bandSet.isAutoGainOn())
            block *= bandSet.getAutoGainFactor();
    }
    finishBlock (fading, dry, block);
}

template <typename T>
void EQEngine<T>::processEcoOversampled (SampleBlock<T>& block, int stuffFactor) noexcept
{
    const int n = block.usableCount();
    // The whole oversampled block in one run of the chain, its results split
    // by phase straight into the decimator's history.
    ShortOversamplingFilter<T>& decimator = stuffFactor == 2 ? eco2x : eco4x;
    static_assert (maxBlock <= ShortOversamplingFilter<T>::maxOutputs);
    const GroupSplit<T> split = decimator.splitFor (n);
    if (! bandSet.processEcoStuffed (block.data(), n, split))
    {
        ScratchArray<T, SampleBlock<T>::capacity * 4> z;
        std::fill (z.data(), z.data() + stuffFactor * n, T {});
        for (int i = 0; i < n; ++i)
            z[stuffFactor * i] = block[i] * static_cast<double> (stuffFactor);
        bandSet.processEco (z.data(), stuffFactor * n, split);
    }
    decimator.decimateSplit (n, block.data());

    if (bandSet.isAutoGainOn())
        block *= bandSet.getAutoGainFactor();
}

template <typename T>
void EQEngine<T>::processOversampled (SampleBlock<T>& block) noexcept
{
    const int n = block.usableCount();
    ScratchArray<SampleBlock<T>, 1> dryStorage;
    SampleBlock<T>& dry = *dryStorage.data();
    const bool fading = stepDryPath (block, dry);

    if (quality == EngineQuality::eco)
    {
        processEcoOversampled (block, factor);
    }
    else
    {
        SampleBlock<T> fullDry = block;
        fullDryDelay.process (fullDry);

        ScratchArray<T, maxBlock> difference;
        if (factor == 2)
            process2x (block, difference);
        else
            process4x (block, difference);
        for (int i = 0; i < n; ++i)
            block[i] = difference[i] + fullDry[i];
    }
    finishBlock (fading, dry, block);
}

template <typename T>
bool EQEngine<T>::advancePathMix (int count, double* mix) noexcept
{
    const double target = chainIsLinear() ? 0.0 : 1.0;
    if (pathMixSnaps)
    {
        filteredPathMix = target;
        pathMixSnaps = false;
    }
    if (filteredPathMix == target)
        return false;

    const double step = 1.0 / pathFadeLength;
    for (int i = 0; i < count; ++i)
    {
        filteredPathMix = target > filteredPathMix ? std::min (target, filteredPathMix + step)
                                                   : std::max (target, filteredPathMix - step);
        mix[i] = filteredPathMix;
    }
    return true;
}

template <typename T>
void EQEngine<T>::interpolateMixed (HalfbandFir<T>& stage, const T* input, int count, T* output, const double* mix,
                                    int outputsPerHostSample) noexcept
{
    ScratchArray<T, maxBlock * 4> stuffed;
    ScratchArray<T, maxBlock * 4> filtered;
    stage.interpolateBoth (input, count, stuffed, filtered);
    for (int i = 0; i < 2 * count; ++i)
    {
        const double m = mix[i / outputsPerHostSample];
        output[i] = stuffed[i] * (1.0 - m) + filtered[i] * m;
    }
}

template <typename T>
void EQEngine<T>::process2x (const SampleBlock<T>& block, T* decimated) noexcept
{
    const int n = block.usableCount();
    const bool linear = chainIsLinear();
    double mix[static_cast<std::size_t> (maxBlock)];
    const bool mixing = advancePathMix (n, mix);

    ScratchArray<T, maxBlock * 2> up;
    if (mixing)
        interpolateMixed (up2x, block.data(), n, up, mix, 2);
    else
        up2x.interpolate (block.data(), n, up, ! linear);

    ScratchArray<T, maxBlock * 2> difference;
    runChain (up, difference, 2 * n, n);

    // Both decimation paths run on every block, so switching between a linear
    // and a non-linear chain is seamless: each is always up to date.
    ScratchArray<T, maxBlock> shortPath;
    ScratchArray<T, maxBlock> longPath;
    shortDown2x.decimate (difference, n, shortPath);
    alignmentDelay.process (shortPath, shortPath, n);
    longDown2x.decimate (difference, n, longPath);

    if (! mixing)
    {
        copySamples<T> (linear ? shortPath : longPath, decimated, n);
        return;
    }
    for (int i = 0; i < n; ++i)
        decimated[i] = shortPath[i] * (1.0 - mix[i]) + longPath[i] * mix[i];
}

template <typename T>
void EQEngine<T>::process4x (const SampleBlock<T>& block, T* decimated) noexcept
{
    const int n = block.usableCount();
    const bool linear = chainIsLinear();
    double mix[static_cast<std::size_t> (maxBlock)];
    const bool mixing = advancePathMix (n, mix);

    ScratchArray<T, maxBlock * 2> twice;
    ScratchArray<T, maxBlock * 4> up;
    if (mixing)
    {
        interpolateMixed (firstUp4x, block.data(), n, twice, mix, 2);
        interpolateMixed (secondUp4x, twice, 2 * n, up, mix, 4);
    }
    else
    {
        firstUp4x.interpolate (block.data(), n, twice, ! linear);
        secondUp4x.interpolate (twice, 2 * n, up, ! linear);
    }

    ScratchArray<T, maxBlock * 4> difference;
    runChain (up, difference, 4 * n, n);

    // 4x to 2x, then 2x to the host rate one 2x sample late: the last 2x
    // sample of each block waits for its partner in the next block.
    ScratchArray<T, maxBlock * 2> halfway;
    firstDown4x.decimate (difference, 2 * n, halfway);
    ScratchArray<T, maxBlock * 2> pairs;
    pairs[0] = carried;
    copySamples<T> (halfway, pairs + 1, 2 * n - 1);
    carried = halfway[2 * n - 1];

    lastDown4x.decimate (pairs, n, decimated);
}

template class EQEngine<double>;
template class EQEngine<S_Sample>;
}   // namespace lustre::dsp
