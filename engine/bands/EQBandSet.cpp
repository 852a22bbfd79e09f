#include "engine/bands/EQBandSet.h"

#include "engine/bands/EqModelCurves.h"
#include "engine/filters/FilterDesign.h"
#include "engine/filters/FilterStates.h"
#include "engine/filters/SkewedSections.h"
#include "engine/fir/FirKernelPaths.h"
#include "engine/primitives/CompileTimeChoices.h"
#include "engine/primitives/Decibels.h"
#include "engine/primitives/InstructionSets.h"
#include "engine/primitives/ScratchArray.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace lustre::dsp
{
namespace
{
    constexpr double halfPi = 1.5707963267948966;
    constexpr double twoPi = 6.283185307179586;
    // The level detectors: second-order low-pass at 4/pi Hz.
    constexpr double detectorFrequency = 1.2732395447351628;
    constexpr double narrowBellFactor = 1.4142135623730951;
    constexpr double americanLowShelfSlope = 0.47;

    unsigned bandBit (int band) noexcept { return 1u << static_cast<unsigned> (band); }

    // The running states of the first Count of a fused loop's band sections.
    template <int Count, typename T>
    inline void saveBandStates (Biquad<T>* const* sections, const BiquadRegisters<T>& s0, const BiquadRegisters<T>& s1,
                                const BiquadRegisters<T>& s2) noexcept
    {
        if constexpr (Count > 0)
            s0.save (*sections[0]);
        if constexpr (Count > 1)
            s1.save (*sections[1]);
        if constexpr (Count > 2)
            s2.save (*sections[2]);
    }

    template <typename T>
    bool sameBits (const T& a, const T& b) noexcept
    {
        return std::memcmp (&a, &b, sizeof (T)) == 0;
    }

    // Whether the inputs `next` took one and two samples back are, bit for
    // bit, the outputs `previous` gave one and two samples back.
    template <typename T>
    bool takesOutputOf (const Biquad<T>& next, const Biquad<T>& previous) noexcept
    {
        return sameBits (next.x1, previous.y1) && sameBits (next.x2, previous.y2);
    }

    // Runs begin (i) for every sample and finish (i, what begin gave) in sample
    // order, each finish two samples after its begin. What a sample does after
    // the saturator's servo waits for the servo's step; placed after the next
    // samples' begin, it no longer holds up their work in the processor's
    // window, and the servo, a loop-carried chain, sets the pace. Two samples a
    // pass, with one pending value each for even and odd samples, so neither
    // moves between registers (see forEachInPairs).
    template <typename Begin, typename Finish>
    LUSTRE_ALWAYS_INLINE inline void runFinishingTwoLater (int n, Begin&& begin, Finish&& finish) noexcept
    {
        if (n < 2)
        {
            if (n == 1)
                finish (0, begin (0));
            return;
        }
        auto even = begin (0);
        auto odd = begin (1);
        int i = 2;
        for (; i + 1 < n; i += 2)
        {
            const auto nextEven = begin (i);
            finish (i - 2, even);
            even = nextEven;
            const auto nextOdd = begin (i + 1);
            finish (i - 1, odd);
            odd = nextOdd;
        }
        if (i < n)
        {
            const auto last = begin (i);
            finish (i - 2, even);
            finish (i - 1, odd);
            finish (i, last);
            return;
        }
        finish (n - 2, even);
        finish (n - 1, odd);
    }

    LUSTRE_BEGIN_VECTOR512
    // The first two bands of a stereo chain in one 256-bit vector, the second
    // two samples behind the first: one set of multiplies serves both, and what
    // the first hands the second crosses the vector's lanes two samples before
    // the second needs it. Built for the wide target but not forced inline: the
    // loops' lambdas are built for the base target and may only call it; once
    // they are inlined into a wide loop, so is this.
    struct SkewedFrontBands
    {
        using Pair = StereoBiquadPair;

        // The first band has run alone on the first two samples, giving first0 and first1.
        SkewedFrontBands (const Biquad<S_Sample>& first, const Biquad<S_Sample>& second, S_Sample first0,
                          S_Sample first1) noexcept
            : pair (first, second), older (Pair::join (first0, S_Sample {})), newer (Pair::join (first1, S_Sample {}))
        {
        }

        // The first band's output for the sample the second band takes next.
        inline S_Sample firstOutput() const noexcept { return Pair::first (older); }

        // The first band on `ahead`, two samples on, and the second band on its
        // next sample, whose output this gives.
        inline S_Sample step (S_Sample ahead) noexcept
        {
            const Pair::Vector out = pair.tick (Pair::join (ahead, Pair::first (older)));
            older = newer;
            newer = out;
            return Pair::second (out);
        }

        // After the last step, whatever the first band took past the end: the
        // first band's state from the last two dry samples and the second
        // band's input history, the second band's as it is.
        void save (Biquad<S_Sample>& first, Biquad<S_Sample>& second, S_Sample dryLast,
                   S_Sample dryBeforeLast) const noexcept
        {
            pair.save (first, second);
            first.x1 = dryLast;
            first.x2 = dryBeforeLast;
            first.y1 = second.x1;
            first.y2 = second.x2;
        }

        Pair pair;
        Pair::Vector older, newer;
    };
    LUSTRE_END_TARGET

    // The bands alone skewed (SkewedSections.h), for a loop built without 32 vector
    // registers: called only while they are in use.
    template <typename T>
    LUSTRE_VECTOR512 void runSkewedBandsWide (Biquad<T>* const* bands, T* samples, int n) noexcept
    {
        runSkewedBands (bands, samples, n);
    }

    // Eco's one-vector chain, its results where the decimator reads them or
    // back in place. Out of line, so that the forms for shorter blocks keep
    // the lean code they had without it.
    template <typename T>
    LUSTRE_VECTOR512 __attribute__ ((noinline)) void runSkewedEcoQuadWide (Biquad<T>* const* bands,
                                                                           HighPassFilter<T>& highPass, T* samples,
                                                                           int n, const GroupSplit<T>* split) noexcept
    {
        const auto in = [samples] (int t) LUSTRE_ALWAYS_INLINE { return samples[t]; };
        if (split != nullptr)
            runSkewedEcoCascadeQuad (bands, highPass, in, n,
                                     [split] (int i, T v) LUSTRE_ALWAYS_INLINE { (*split)[i] = v; });
        else
            runSkewedEcoCascadeQuad (bands, highPass, in, n,
                                     [samples] (int i, T v) LUSTRE_ALWAYS_INLINE { samples[i] = v; });
    }

    // The same on the host block zero-stuffed to the split's step (2 or 4)
    // times its rate, each stuffed sample made as the chain takes it instead of
    // in a block first.
    // (GCC takes the undefined lanes inside its own lane intrinsics here for
    // uninitialised values.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
    template <typename T>
    LUSTRE_VECTOR512 __attribute__ ((noinline)) void
        runSkewedEcoStuffedWide (Biquad<T>* const* bands, HighPassFilter<T>& highPass, const T* input, int n,
                                 const GroupSplit<T>& split) noexcept
    {
        const int phaseMask = split.step() - 1;
        const int shift = split.shift;
        const double gain = static_cast<double> (split.step());
        runSkewedEcoCascadeQuad (
            bands, highPass,
            [=] (int t) LUSTRE_ALWAYS_INLINE { return (t & phaseMask) == 0 ? input[t >> shift] * gain : T {}; }, n,
            [&split] (int i, T v) LUSTRE_ALWAYS_INLINE { split[i] = v; });
    }
#pragma GCC diagnostic pop

    // The FIR between the Live path's bands and high-pass, kept out of the
    // 512-bit build of the loop around it.
    template <typename T>
    __attribute__ ((noinline)) void convolveChunk (FirFilter<T>& fir, T* samples, int n) noexcept
    {
        fir.convolveFir (samples, n);
    }

    template <typename T>
    LUSTRE_VECTOR512 void runLiveLinearWide (Biquad<T>* const* bands, HighPassFilter<T>& highPass, T* samples, int n,
                                             FirFilter<T>& fir) noexcept
    {
        runSkewedBandsThenHighPass (bands, highPass, samples, n,
                                    [&fir, samples] (int from, int to) LUSTRE_ALWAYS_INLINE
                                    { convolveChunk (fir, samples + from, to - from); });
    }

    std::uint32_t fiftyMilliseconds (double rate) noexcept
    {
        return static_cast<std::uint32_t> (std::floor (0.05 * rate + 0.5));
    }
}   // namespace

template <typename T>
EQBandSet<T>::EQBandSet() = default;

// ---- lifecycle -------------------------------------------------------------

template <typename T>
void EQBandSet<T>::prepare (double newRate, int newOversamplingFactor, int stageMultiplier)
{
    rate = newRate;
    oversamplingFactor = newOversamplingFactor;

    switchLength = fiftyMilliseconds (rate);
    switchPosition = highPassOff ? 0u : switchLength;

    const double R = stageMultiplier * rate;
    outputStage.prepare (R);
    initInternalFilters (outputStage.hysteresis, R);
    saturator.integrationCoefficient = T (twoPi * 2.0 / R);
    saturator.dcFilter.setCoefficients (designHighPass1 (2.0 / R));
    outLevelDetector.setCoefficients (designLowPass2 (detectorFrequency / R));
    eqSatLevelDetector.setCoefficients (designLowPass2 (detectorFrequency / R));

    makeResponseGrid (weighting.getFrequencies().data(), static_cast<int> (weighting.getCount()), rate, grid);
    responseScratch.resize (grid.size());
    bandsOnlyScratch.resize (grid.size());

    rampLength = switchLength;
    rampPosition = switchLength;
}

template <typename T>
void EQBandSet<T>::reset() noexcept
{
    switchPosition = highPassOff ? 0u : switchLength;
    highPass.reset();
    bandSections.reset();
    outputStage.reset();
    saturator.reset();
    autoGainCurrent = autoGainFactor;
    autoGainPrevious = autoGainFactor;
    rampPosition = rampLength;
    outLevelDetector.reset();
    eqSatLevelDetector.reset();
}

template <typename T>
void EQBandSet<T>::initInternalFilters (HysteresisStage<T>& stage, double R) noexcept
{
    stage.emphasis.setCoefficients (designLowPass1 (5.5 / R));
    // The de-emphasis sits at emphasis factor x 5.5 Hz, so the pair is flat
    // outside the loop.
    if (R > 48000.0)
    {
        stage.deEmphasis.setCoefficients (designHighPass1 (11000.0 / R));
        stage.emphasisFactor = 2000.0;
    }
    else
    {
        stage.deEmphasis.setCoefficients (designHighPass1 (5500.0 / R));
        stage.emphasisFactor = 1000.0;
    }
    if (R == 88200.0 || R == 44100.0)
        stage.outputTrim = db2lin (0.43);
    else if (R == 96000.0 || R == 48000.0)
        stage.outputTrim = db2lin (0.325);
    else
        stage.outputTrim = db2lin (0.1);
    stage.dcFilter.setCoefficients (designHighPass1 (5.0 / R));
}

// ---- design ----------------------------------------------------------------

template <typename T>
void EQBandSet<T>::setBand (int band, double frequency, double gain, int shape, bool bypass)
{
    if (band < 0 || band >= numBands)
        return;

    const unsigned bit = bandBit (band);
    enabledMask = bypass ? (enabledMask & ~bit) : (enabledMask | bit);

    // A bypassed band keeps its last design; enabling it designs it anew.
    if (bypass)
    {
        designedMask &= ~bit;
    }
    else
    {
        designedMask |= bit;
        computeBand (band, shape, frequency, gain, bandSections, analogCopies);
    }

    boostMask = (! bypass && gain > 1.0) ? (boostMask | bit) : (boostMask & ~bit);
    rebuildFlatMask (bypass);

    if (! deferredAutoGain)
        updateAutoGain();
}

template <typename T>
void EQBandSet<T>::rebuildFlatMask (bool bypass) noexcept
{
    // A custom model may leave or write identities into any band, so every
    // band is looked at again. (A bypass call clears all three bits, which
    // only costs the skipped bands one pass of their identity section.)
    flatMask = 0;
    if (bypass)
        return;
    for (int k = 0; k < numBands; ++k)
        if (bandSections.sections[static_cast<std::size_t> (k)].isIdentity())
            flatMask |= bandBit (k);
}

template <typename T>
void EQBandSet<T>::computeBand (int band, int shape, double frequency, double gain, BiquadCascade<T>& sections,
                                AnalogCopies& copies)
{
    if (band < 0 || band >= numBands || static_cast<std::size_t> (band) >= sections.sections.size())
        return;

    // The custom model sees the last designed values of every band, whatever
    // the model in use when they were designed.
    expression.setCurrentBand (band, rate, shape, frequency, gain);
    if (model == EqModel::custom)
    {
        expression.evaluateBand (sections, copies);
        return;
    }

    Biquad<T>& section = sections.sections[static_cast<std::size_t> (band)];
    AnalogSection& analog = copies[static_cast<std::size_t> (band)];
    switch (band)
    {
        case lowBand:
            designLowBand (shape, frequency, gain, section, analog);
            break;
        case midBand:
        {
            const double q = bellQForModel (model, gain);
            designBell (gain, shape == 1 ? q * narrowBellFactor : q, frequency, rate, section, analog);
            break;
        }
        default:
            designHighBand (shape, frequency, gain, section, analog);
            break;
    }
}

template <typename T>
void EQBandSet<T>::designLowBand (int shape, double f, double G, Biquad<T>& section,
                                  AnalogSection& analog) const noexcept
{
    if (shape != 0)
    {
        designBell (G, bellQForModel (model, G), f, rate, section, analog);
        return;
    }
    switch (model)
    {
        case EqModel::american:
            designLowShelf (G, americanLowShelfSlope, f, rate, section, analog);
            break;
        case EqModel::british:
            designFromPrototype (britishLowShelfPrototype (G), f / britishLowShelfHalfGainPoint (G), rate, section,
                                 analog);
            break;
        case EqModel::german:
            designLowShelf (G, germanShelfSlope (G), f, rate, section, analog);
            break;
        case EqModel::soviet:
            designLowShelf (G, sovietShelfSlope (G, 0.75, 0.5), f, rate, section, analog);
            break;
        default:
            designLowShelf (G, 0.5, f, rate, section, analog);
            break;
    }
}

template <typename T>
void EQBandSet<T>::designHighBand (int shape, double f, double G, Biquad<T>& section,
                                   AnalogSection& analog) const noexcept
{
    if (shape != 0)
        designBell (G, bellQForModel (model, G), f, rate, section, analog);
    else if (model == EqModel::british)
        designFromPrototype (britishHighShelfPrototype (G), f / britishHighShelfHalfGainPoint (G), rate, section,
                             analog);
    else
        designHighShelf (G, shelfSlopeForModel (model, G), f, rate, section, analog);
}

template <typename T>
void EQBandSet<T>::setHighPass (double frequency, bool enabled)
{
    highPassOff = ! enabled;
    if (live)
        switchPosition = enabled ? switchLength : 0u;

    // Switching off keeps the coefficients: the chain fades the filter out.
    if (enabled)
    {
        highPass.firstOrder.setCoefficients (designHighPass1 (frequency));
        highPass.secondOrder.setCoefficients (designHighPass2 (frequency, 1.0));
    }

    if (! deferredAutoGain)
        updateAutoGain();
}

template <typename T>
void EQBandSet<T>::setAutoGain (bool on)
{
    autoGain = on;
    if (! deferredAutoGain)
        updateAutoGain();
}

template <typename T>
void EQBandSet<T>::setLiveFlags() noexcept
{
    live = true;
    idealResponse = true;
    deferredAutoGain = true;
}

template <typename T>
void EQBandSet<T>::clearDesignedBit (int band) noexcept
{
    if (band >= 0 && band < numBands)
        designedMask &= ~bandBit (band);
}

template <typename T>
void EQBandSet<T>::updateAutoGain()
{
    // With the switch off the factor keeps its value; the chain ramps to 1.
    if (! autoGain || grid.empty())
        return;
    responseScratch.resize (grid.size());
    computeResponse (grid, responseScratch, &bandsOnlyScratch, idealResponse);
    autoGainFactor = 1.0 / weighting.weightedLevel (bandsOnlyScratch);
}

template <typename T>
void EQBandSet<T>::computeResponse (const ResponseGrid& responseGrid, ComplexVector& response, ComplexVector* bandsOnly,
                                    bool ideal) const
{
    const std::size_t n = std::min (response.size(), responseGrid.size());
    std::fill (response.begin(), response.end(), Complex (1.0, 0.0));

    // Flat bands change nothing. In the ideal response a band whose designed bit was
    // cleared because the Live correction filter alone realises it still sounds, so
    // it counts even though its biquad stands as an identity.
    const unsigned included = ideal ? (enabledMask & ~(flatMask & designedMask)) : (designedMask & ~flatMask);
    for (int band = 0; band < numBands; ++band)
    {
        if ((included & bandBit (band)) == 0)
            continue;
        const auto index = static_cast<std::size_t> (band);
        if (ideal)
            for (std::size_t i = 0; i < n; ++i)
                response[i] *= analogCopies[index].response (responseGrid.angularFrequencies[i]);
        else
            for (std::size_t i = 0; i < n; ++i)
                response[i] *= bandSections.sections[index].responseAt (responseGrid.points[i]);
    }

    if (bandsOnly != nullptr && bandsOnly != &response)
        *bandsOnly = response;

    if (! highPassOff)
        for (std::size_t i = 0; i < n; ++i)
            response[i] *= highPass.responseAt (responseGrid.points[i]);
}

// ---- copies ----------------------------------------------------------------

template <typename T>
void EQBandSet<T>::copyFrom (const EQBandSet& other)
{
    if (&other == this)
        return;

    model = other.model;
    rate = other.rate;
    oversamplingFactor = other.oversamplingFactor;
    expression.copyFrom (other.expression);
    live = other.live;
    highPassOff = other.highPassOff;
    highPass.firstOrder.setCoefficients (other.highPass.firstOrder);
    highPass.secondOrder.setCoefficients (other.highPass.secondOrder);

    if (bandSections.sections.size() != other.bandSections.sections.size())
        bandSections.sections.resize (other.bandSections.sections.size());   // new sections start silent
    bandSections.count = other.bandSections.count;
    for (std::size_t i = 0; i < other.bandSections.sections.size(); ++i)
        bandSections.sections[i].setCoefficients (other.bandSections.sections[i]);
    analogCopies = other.analogCopies;

    enabledMask = other.enabledMask;
    designedMask = other.designedMask;
    boostMask = other.boostMask;
    flatMask = other.flatMask;

    outputStage.copySettingsFrom (other.outputStage);
    eqSaturation = other.eqSaturation;
    saturator.integrationCoefficient = other.saturator.integrationCoefficient;
    weighting = other.weighting;
    grid = other.grid;
    idealResponse = other.idealResponse;
    deferredAutoGain = other.deferredAutoGain;
    autoGain = other.autoGain;
    autoGainFactor = other.autoGainFactor;
    rampLength = other.rampLength;
    outLevelDetector.setCoefficients (other.outLevelDetector);
    eqSatLevelDetector.setCoefficients (other.eqSatLevelDetector);

    if (switchLength != other.switchLength)
    {
        switchLength = other.switchLength;
        switchPosition = highPassOff ? 0u : switchLength;
    }
    // A Live band set never crossfades its high-pass: its switch follows the
    // copied state at once, as setHighPass does for it.
    if (live)
        switchPosition = highPassOff ? 0u : switchLength;
}

template <typename T>
void EQBandSet<T>::copyState (const EQBandSet& source) noexcept
{
    if (&source == this)
        return;

    switchPosition = source.switchPosition;
    copyFilterState (source.highPass, highPass);
    if (bandSections.sections.size() == source.bandSections.sections.size())
        for (std::size_t i = 0; i < bandSections.sections.size(); ++i)
            copyFilterState (source.bandSections.sections[i], bandSections.sections[i]);
    outputStage.copyStateFrom (source.outputStage);
    saturator.copyStateFrom (source.saturator);
    copyFilterState (source.outLevelDetector, outLevelDetector);
    copyFilterState (source.eqSatLevelDetector, eqSatLevelDetector);
    autoGainCurrent = source.autoGainCurrent;
    autoGainPrevious = source.autoGainPrevious;
    rampPosition = source.rampPosition;
}

// ---- chains ----------------------------------------------------------------

template <typename T>
void EQBandSet<T>::runBand (int band, T* samples, int n) noexcept
{
    bandSections.sections[static_cast<std::size_t> (band)].process (samples, samples, n);
}

template <typename T>
void EQBandSet<T>::advanceFlatBand (int band, const T* samples, int n) noexcept
{
    // The state follows the input as if the identity had run, so a band whose
    // gain leaves 0 dB continues without a step.
    Biquad<T>& section = bandSections.sections[static_cast<std::size_t> (band)];
    for (int i = 0; i < n; ++i)
    {
        section.x2 = section.x1;
        section.x1 = samples[i];
        section.y2 = section.y1;
        section.y1 = samples[i];
    }
}

// The Full chain is bound by the latency of its recursions (the bands, the
// detectors, Silky's filters, the saturator's servo, the high-pass), not by the
// number of operations. Run one stage after the other over the block, each
// waits for its own recursion; run sample by sample in one loop, they overlap.
// Every sample still meets the same operations in the same order, so the
// output is the same bit for bit. Settings the fused loops do not cover take
// the stage-by-stage path.
template <typename T>
void EQBandSet<T>::processFull (SampleBlock<T>& block) noexcept
{
    // A position beyond the length (never made here) counts as the end.
    switchPosition = std::min (switchPosition, switchLength);
    const bool steadyHighPass = ! highPassOff && switchPosition == switchLength;
    const bool silky = outputStage.model == OutStageModel::silky;

    // With Silky (the output model that runs per sample without state shared
    // across the block) the bands join the same loop.
    if (silky && processSilkyChainFused (block.samples, block.usableCount(), steadyHighPass))
    {
        if (! steadyHighPass && (! highPassOff || switchPosition != 0))
            processHighPassSwitch (block);
        processGain (block);
        return;
    }

    // Read only when the bands produce it, and then written first: not cleared.
    ScratchArray<SampleBlock<T>, 1> eqSatStorage;
    SampleBlock<T>& eqSatBlock = *eqSatStorage.data();
    eqSatBlock.count = block.count;
    bool produced = false;
    processBands (block, eqSatBlock, produced);

    if (! silky)
        processDrive (block);   // Linear does nothing here

    // The bands have run: eqSat holds their signal when they produced one.
    withConstants (
        [&] (auto silkyModel, auto saturate, auto steady)
        {
            if constexpr (silkyModel || saturate || steady)
                runOutputChain<0, 0, silkyModel, saturate, steady> (nullptr, block.samples, block.usableCount(),
                                                                    eqSatBlock.samples);
        },
        silky, produced, steadyHighPass);
    if (! steadyHighPass && (! highPassOff || switchPosition != 0))
        processHighPassSwitch (block);
    processGain (block);
}

// The sections the fused loops run, in order: boosts first, alone, so that
// their difference is the EQ-saturation signal; cuts after them whatever the
// band order. False for what the loops do not cover: a flat band among the
// designed ones (it only follows its input), or an EQ-saturation signal
// without a running boost.
template <typename T>
bool EQBandSet<T>::fusedBandOrder (Biquad<T>** order, int& count, int& boostCount, bool& produced) noexcept
{
    count = 0;
    boostCount = 0;
    produced = false;
    if (designedMask == 0)
        return true;
    if ((designedMask & flatMask) != 0)
        return false;

    const bool saturating = eqSaturation && boostMask != 0;
    const unsigned boosts = saturating ? (designedMask & boostMask) : 0u;
    if (saturating && boosts == 0)
        return false;

    for (int band = 0; band < numBands; ++band)
        if ((boosts & bandBit (band)) != 0)
            order[count++] = &bandSections.sections[static_cast<std::size_t> (band)];
    boostCount = count;
    for (int band = 0; band < numBands; ++band)
        if ((designedMask & ~boosts & bandBit (band)) != 0)
            order[count++] = &bandSections.sections[static_cast<std::size_t> (band)];
    produced = saturating;
    return true;
}

template <typename T>
bool EQBandSet<T>::processBandsFused (SampleBlock<T>& block, T* eqSat, bool& produced) noexcept
{
    Biquad<T>* order[numBands] {};
    int count = 0;
    int boostCount = 0;
    if (! fusedBandOrder (order, count, boostCount, produced))
        return false;

    T* const samples = block.samples;
    const int n = block.usableCount();
    withConstants (
        [&] (auto sections, auto boosts)
        {
            if constexpr (sections > 0 && boosts <= sections)
                runBandCascade<sections, boosts> (order, samples, eqSat, n);
        },
        UpTo<numBands> { count }, UpTo<numBands> { boostCount });
    return true;
}

template <typename T>
bool EQBandSet<T>::highPassSteadilyIn() const noexcept
{
    return ! highPassOff && std::min (switchPosition, switchLength) == switchLength;
}

template <typename T>
bool EQBandSet<T>::fullChainIsSteady() const noexcept
{
    const bool highPassOut = highPassOff && std::min (switchPosition, switchLength) == 0;
    return ! live && outputStage.model == OutStageModel::silky && (highPassSteadilyIn() || highPassOut)
           && autoGainIsSteady();
}

template <typename T>
bool EQBandSet<T>::processFullSteady (T* samples, int n) noexcept
{
    // Steady: the high-pass is wholly in or wholly out.
    switchPosition = std::min (switchPosition, switchLength);
    if (! processSilkyChainFused (samples, n, ! highPassOff))
        return false;
    processAutoGain (samples, n);
    return true;
}

// Bands, Silky, saturator and steady high-pass in one loop. (The EQ-saturation
// signal exists exactly when boosts run first.)
template <typename T>
bool EQBandSet<T>::processSilkyChainFused (T* samples, int n, bool steadyHighPass) noexcept
{
    Biquad<T>* order[numBands] {};
    int count = 0;
    int boostCount = 0;
    bool produced = false;
    if (! fusedBandOrder (order, count, boostCount, produced) || count == 0)
        return false;

    withConstants (
        [&] (auto sections, auto boosts, auto steady)
        {
            if constexpr (sections > 0 && boosts <= sections)
                runOutputChain<sections, boosts, true, (boosts > 0), steady> (order, samples, n, nullptr);
        },
        UpTo<numBands> { count }, UpTo<numBands> { boostCount }, steadyHighPass);
    return true;
}

// `Count` sections in a row; with `Boosts` > 0 the first `Boosts` of them are
// the boosting bands and what they add goes to eqSat.
template <typename T>
template <int Count, int Boosts>
void EQBandSet<T>::runBandCascade (Biquad<T>* const* sections, T* samples, T* eqSat, int n) noexcept
{
    if constexpr (Count == 3 && Boosts == 0)
    {
        if (n >= skewedMinimum && wideChainRegistersInUse())
        {
            runSkewedBandsWide (sections, samples, n);
            return;
        }
    }
    BiquadRegisters<T> s0 (*sections[0]);
    BiquadRegisters<T> s1 (*sections[Count > 1 ? 1 : 0]);
    BiquadRegisters<T> s2 (*sections[Count > 2 ? 2 : 0]);
    forEachInPairs (n,
                    [&] (int i) LUSTRE_ALWAYS_INLINE
                    {
                        const T dry = samples[i];
                        T v = s0.tick (dry);
                        if constexpr (Boosts == 1)
                            eqSat[i] = v - dry;
                        if constexpr (Count > 1)
                        {
                            v = s1.tick (v);
                            if constexpr (Boosts == 2)
                                eqSat[i] = v - dry;
                        }
                        if constexpr (Count > 2)
                        {
                            v = s2.tick (v);
                            if constexpr (Boosts == 3)
                                eqSat[i] = v - dry;
                        }
                        samples[i] = v;
                    });
    saveBandStates<Count> (sections, s0, s1, s2);
}

// Silky with the OUT level detector, the EQ-saturation detector, saturator
// and its DC filter, and the high-pass when it is steadily in; with Count > 0
// the bands first (the first Boosts of them make the EQ-saturation signal),
// else the bands have run and eqSat holds their signal. Each part is the
// stage-by-stage code's arithmetic for one sample.
template <typename T>
template <int Count, int Boosts, bool Silky, bool Saturate, bool HighPass>
void EQBandSet<T>::runOutputChain (Biquad<T>* const* sections, T* samples, int n, const T* eqSat) noexcept
{
    if (wideChainRegistersInUse())
        runOutputChainWide<Count, Boosts, Silky, Saturate, HighPass> (sections, samples, n, eqSat);
    else
        runOutputChainBody<Count, Boosts, Silky, Saturate, HighPass> (sections, samples, n, eqSat);
}

template <typename T>
template <int Count, int Boosts, bool Silky, bool Saturate, bool HighPass>
void EQBandSet<T>::runOutputChainWide (Biquad<T>* const* sections, T* samples, int n, const T* eqSat) noexcept
{
    if constexpr (std::is_same_v<T, S_Sample> && Count == 3 && Silky && Saturate)
    {
        if (takesOutputOf (*sections[1], *sections[0]) && takesOutputOf (*sections[2], *sections[1])
            && takesOutputOf (outputStage.sideChain, *sections[2])
            && sameBits (outputStage.envelope2.x1, outputStage.envelope1.x1)
            && sameBits (outputStage.envelope2.x2, outputStage.envelope1.x2))
        {
            runOutputChainChained<Boosts, HighPass> (sections, samples, n);
            return;
        }
    }
    runOutputChainBody<Count, Boosts, Silky, Saturate, HighPass> (sections, samples, n, eqSat);
}

// runOutputChainBody for three bands, Silky and the saturator on a stereo pair
// whose Silky side chain took, up to now, what the third band gave (as it does
// after any block of two samples or more run in this order): the side chain
// then takes its input history from the third band's output history, and the
// second envelope from the first, instead of keeping a copy. The first two
// bands share one 256-bit vector, the second working two samples behind the
// first, so that one set of multiplies serves both and what the first hands
// the second crosses the vector's lanes two samples early. The arithmetic is
// the same term for term, so the bits are too.
template <typename T>
template <int Boosts, bool HighPass>
void EQBandSet<T>::runOutputChainChained (Biquad<T>* const* sections, T* samples, int n) noexcept
{
    if (n < 2)
    {
        runOutputChainBody<3, Boosts, true, true, HighPass> (sections, samples, n, nullptr);
        return;
    }
    // The first band alone runs two samples ahead before the pair starts.
    const T dryLast = samples[n - 1], dryBeforeLast = samples[n - 2];
    BiquadRegisters<T> ahead (*sections[0]);
    const T first0 = ahead.tick (samples[0]);
    const T first1 = ahead.tick (samples[1]);
    ahead.save (*sections[0]);
    SkewedFrontBands front (*sections[0], *sections[1], first0, first1);
    BiquadRegisters<T> s2 (*sections[2]);
    auto drive = loadDriveRegisters<true, true>();
    FirstOrderRegisters<T> highPass1 (highPass.firstOrder);
    BiquadRegisters<T> highPass2 (highPass.secondOrder);

    auto begin = [&] (int i) LUSTRE_ALWAYS_INLINE
    {
        T e {};
        if constexpr (Boosts == 1)
            e = front.firstOutput() - samples[i];
        // The first band takes sample i + 2; past the end it takes any sample,
        // and save() puts its state right.
        T x = front.step (samples[std::min (i + 2, n - 1)]);
        if constexpr (Boosts == 2)
            e = x - samples[i];
        const T back5 = s2.y1, back6 = s2.y2;
        x = s2.tick (x);
        if constexpr (Boosts == 3)
            e = x - samples[i];
        return drive.beginChained (x, e, back5, back6);
    };
    auto finish = [&] (int i, const auto& pending) LUSTRE_ALWAYS_INLINE
    {
        T x = drive.finish (pending);
        if constexpr (HighPass)
            x = highPass2.tick (highPass1.tick (x));
        samples[i] = x;
    };
    runFinishingTwoLater (n, begin, finish);

    front.save (*sections[0], *sections[1], dryLast, dryBeforeLast);
    s2.save (*sections[2]);
    drive.saveChained (outLevelDetector, outputStage, eqSatLevelDetector, saturator, s2.y1, s2.y2);
    if constexpr (HighPass)
    {
        highPass1.save (highPass.firstOrder);
        highPass2.save (highPass.secondOrder);
    }
}

template <typename T>
template <int Count, int Boosts, bool Silky, bool Saturate, bool HighPass>
void EQBandSet<T>::runOutputChainBody (Biquad<T>* const* sections, T* samples, int n, const T* eqSat) noexcept
{
    static_assert (Count > 0 || Boosts == 0, "boosts are bands");

    Biquad<T>& none = highPass.secondOrder;   // a stand-in that is never ticked or saved
    BiquadRegisters<T> s0 (Count > 0 ? *sections[0] : none);
    BiquadRegisters<T> s1 (Count > 1 ? *sections[1] : none);
    BiquadRegisters<T> s2 (Count > 2 ? *sections[2] : none);

    auto drive = loadDriveRegisters<Silky, Saturate>();

    FirstOrderRegisters<T> highPass1 (highPass.firstOrder);
    BiquadRegisters<T> highPass2 (highPass.secondOrder);

    // Bands, Silky and the servo's step for sample i.
    auto begin = [&] (int i) LUSTRE_ALWAYS_INLINE
    {
        T x = samples[i];
        T e {};
        if constexpr (Count > 0)
        {
            const T dry = x;
            x = s0.tick (x);
            if constexpr (Boosts == 1)
                e = x - dry;
            if constexpr (Count > 1)
            {
                x = s1.tick (x);
                if constexpr (Boosts == 2)
                    e = x - dry;
            }
            if constexpr (Count > 2)
            {
                x = s2.tick (x);
                if constexpr (Boosts == 3)
                    e = x - dry;
            }
        }
        else if constexpr (Saturate)
        {
            e = eqSat[i];
        }
        return drive.begin (x, e);
    };
    // The saturator's residual, its DC filter and the high-pass for sample i.
    auto finish = [&] (int i, const auto& pending) LUSTRE_ALWAYS_INLINE
    {
        T x = drive.finish (pending);
        if constexpr (HighPass)
            x = highPass2.tick (highPass1.tick (x));
        samples[i] = x;
    };
    if constexpr (Saturate)
        runFinishingTwoLater (n, begin, finish);
    else
        // Without the pairs, the saturator servo's offset went through the stack
        // every sample.
        forEachInPairs (n, [&] (int i) LUSTRE_ALWAYS_INLINE { finish (i, begin (i)); });

    saveBandStates<Count> (sections, s0, s1, s2);
    saveDriveRegisters (drive);
    if constexpr (HighPass)
    {
        highPass1.save (highPass.firstOrder);
        highPass2.save (highPass.secondOrder);
    }
}

template <typename T>
void EQBandSet<T>::processBands (SampleBlock<T>& block, SampleBlock<T>& eqSatBlock, bool& produced) noexcept
{
    if (processBandsFused (block, eqSatBlock.samples, produced))
        return;

    produced = false;
    if (designedMask == 0)
        return;

    if (eqSaturation && boostMask != 0)
    {
        // Boosts first, alone, so that their difference is the EQ-saturation
        // signal; cuts after them whatever the band order.
        const SampleBlock<T> dry = block;
        for (int band = 0; band < numBands; ++band)
            if ((designedMask & boostMask & bandBit (band)) != 0)
                runBand (band, block.samples, block.usableCount());
        eqSatBlock = block - dry;
        produced = true;
        runDesignedBands (block.samples, block.usableCount(), boostMask);   // the boosts have run already
        return;
    }
    runDesignedBands (block.samples, block.usableCount(), 0u);
}

template <typename T>
void EQBandSet<T>::runDesignedBands (T* samples, int n, unsigned alreadyRun) noexcept
{
    for (int band = 0; band < numBands; ++band)
    {
        const unsigned bit = bandBit (band);
        if ((designedMask & bit) == 0)
            continue;
        if ((flatMask & bit) != 0)
            advanceFlatBand (band, samples, n);
        else if ((alreadyRun & bit) == 0)
            runBand (band, samples, n);
    }
}

template <typename T>
void EQBandSet<T>::processEco (SampleBlock<T>& block) noexcept
{
    processEco (block.samples, block.usableCount());
}

template <typename T>
void EQBandSet<T>::processEco (T* samples, int n) noexcept
{
    if (processEcoFused (samples, n, nullptr))
        return;
    runDesignedBands (samples, n, 0u);
    // No crossfade in Eco: the high-pass is in or out at once, and its states
    // stand still while it is out.
    if (! highPassOff)
        highPass.process (samples, samples, n);
}

template <typename T>
void EQBandSet<T>::processEco (T* samples, int n, const GroupSplit<T>& split) noexcept
{
    if (processEcoFused (samples, n, &split))
        return;
    processEco (samples, n);
    split.writeGroups (samples, n >> split.shift);
}

template <typename T>
bool EQBandSet<T>::processEcoStuffed (const T* input, int count, const GroupSplit<T>& split) noexcept
{
    const int n = split.step() * count;
    if (highPassOff || n < skewedQuadMinimum || (designedMask & flatMask) != 0 || ! wideChainRegistersInUse())
        return false;
    Biquad<T>* order[numBands] {};
    if (designedOrder (order) != numBands)
        return false;
    runSkewedEcoStuffedWide (order, highPass, input, n, split);
    return true;
}

template <typename T>
int EQBandSet<T>::designedOrder (Biquad<T>** order) noexcept
{
    int count = 0;
    for (int band = 0; band < numBands; ++band)
        if ((designedMask & bandBit (band)) != 0)
            order[count++] = &bandSections.sections[static_cast<std::size_t> (band)];
    return count;
}

// The Eco chain (designed bands, then the high-pass when it is in) in one loop.
template <typename T>
bool EQBandSet<T>::processEcoFused (T* samples, int n, const GroupSplit<T>* split) noexcept
{
    if ((designedMask & flatMask) != 0)
        return false;
    Biquad<T>* order[numBands] {};
    const int count = designedOrder (order);

    bool splitWritten = false;
    withConstants (
        [&] (auto sections, auto withHighPass)
        {
            if constexpr (sections > 0 || withHighPass)
                splitWritten = runEcoCascade<sections, withHighPass> (order, samples, n, split);
        },
        UpTo<numBands> { count }, ! highPassOff);
    if (split != nullptr && ! splitWritten)
        split->writeGroups (samples, n >> split->shift);
    return true;
}

template <typename T>
template <int Count, bool HighPass>
bool EQBandSet<T>::runEcoCascade (Biquad<T>* const* sections, T* samples, int n, const GroupSplit<T>* split) noexcept
{
    if (! wideChainRegistersInUse())
    {
        runEcoCascadeBody<Count, HighPass> (sections, samples, n);
        return false;
    }
    if constexpr (Count == 3 && HighPass)
    {
        if (n >= skewedQuadMinimum)
        {
            runSkewedEcoQuadWide (sections, highPass, samples, n, split);
            return split != nullptr;
        }
    }
    runEcoCascadeWide<Count, HighPass> (sections, samples, n);
    return false;
}

template <typename T>
template <int Count, bool HighPass>
void EQBandSet<T>::runEcoCascadeWide (Biquad<T>* const* sections, T* samples, int n) noexcept
{
    if constexpr (Count == 3)
    {
        if (HighPass && n >= 2 * skewedMinimum)
        {
            runSkewedEcoCascade (sections, highPass, samples, n);
            return;
        }
        if (! HighPass && n >= skewedMinimum)
        {
            runSkewedBands (sections, samples, n);
            return;
        }
    }
    runEcoCascadeBody<Count, HighPass> (sections, samples, n);
}

template <typename T>
template <int Count, bool HighPass>
void EQBandSet<T>::runEcoCascadeBody (Biquad<T>* const* sections, T* samples, int n) noexcept
{
    Biquad<T>& none = highPass.secondOrder;   // a stand-in that is never ticked or saved
    BiquadRegisters<T> s0 (Count > 0 ? *sections[0] : none);
    BiquadRegisters<T> s1 (Count > 1 ? *sections[1] : none);
    BiquadRegisters<T> s2 (Count > 2 ? *sections[2] : none);
    FirstOrderRegisters<T> highPass1 (highPass.firstOrder);
    BiquadRegisters<T> highPass2 (highPass.secondOrder);
    forEachInPairs (n,
                    [&] (int i) LUSTRE_ALWAYS_INLINE
                    {
                        T v = samples[i];
                        if constexpr (Count > 0)
                            v = s0.tick (v);
                        if constexpr (Count > 1)
                            v = s1.tick (v);
                        if constexpr (Count > 2)
                            v = s2.tick (v);
                        if constexpr (HighPass)
                            v = highPass2.tick (highPass1.tick (v));
                        samples[i] = v;
                    });
    saveBandStates<Count> (sections, s0, s1, s2);
    if constexpr (HighPass)
    {
        highPass1.save (highPass.firstOrder);
        highPass2.save (highPass.secondOrder);
    }
}

template <typename T>
void EQBandSet<T>::feedDetector (Biquad<T>& detector, const SampleBlock<T>& block, double drive) noexcept
{
    // pi/2 x |x|: a sine of peak A settles the detector at A x drive.
    const double scale = drive * halfPi;
    const int n = block.usableCount();
    SampleBlock<T> rectified (block.count);
    for (int i = 0; i < n; ++i)
        rectified[i] = sampleAbs (block[i]) * scale;
    detector.advance (rectified.samples, n);
}

template <typename T>
bool EQBandSet<T>::processLiveLinearFused (SampleBlock<T>& block, FirFilter<T>& correction) noexcept
{
    const int n = block.usableCount();
    if (! highPassSteadilyIn() || n < liveLinearMinimum || ! wideChainRegistersInUse())
        return false;
    Biquad<T>* order[numBands] {};
    int count = 0;
    int boostCount = 0;
    bool produced = false;
    if (! fusedBandOrder (order, count, boostCount, produced) || count != numBands || produced)
        return false;
    runLiveLinearWide (order, highPass, block.samples, n, correction);
    processGain (block);
    return true;
}

template <typename T>
void EQBandSet<T>::processDrive (SampleBlock<T>& block) noexcept
{
    if (outputStage.model == OutStageModel::linear)
        return;
    feedDetector (outLevelDetector, block, outputStage.drive);
    outputStage.processModel (block);
}

template <typename T>
void EQBandSet<T>::processSaturator (SampleBlock<T>& block, const SampleBlock<T>& eqSatBlock) noexcept
{
    const double drive = outputStage.drive;
    feedDetector (eqSatLevelDetector, eqSatBlock, drive);
    // The EQ-saturation strength follows the OUT drive.
    const double scale = 1.0 / (eqSaturationHeadroom / drive);
    SampleBlock<T> residual = eqSatBlock;
    polySaturate (saturator, residual, scale);
    block += residual;
}

template <typename T>
void EQBandSet<T>::processOutput (SampleBlock<T>& block) noexcept
{
    if (! highPassOff || switchPosition != 0)
        processHighPassSwitch (block);
    processGain (block);
}

template <typename T>
void EQBandSet<T>::processGain (SampleBlock<T>& block) noexcept
{
    if (live)
    {
        if (autoGain && autoGainFactor != 1.0)
            block *= autoGainFactor;
        return;
    }
    processAutoGain (block.samples, block.usableCount());
}

template <typename T>
void EQBandSet<T>::processHighPassSwitch (SampleBlock<T>& block) noexcept
{
    const int n = block.usableCount();
    // A position beyond the length (never made here) would extrapolate the fade.
    switchPosition = std::min (switchPosition, switchLength);

    if (switchPosition == switchLength && ! highPassOff)
    {
        // Steadily in: both sections in one loop, no dry copy to fade from.
        FirstOrderRegisters<T> highPass1 (highPass.firstOrder);
        BiquadRegisters<T> highPass2 (highPass.secondOrder);
        forEachInPairs (n, [&] (int i) LUSTRE_ALWAYS_INLINE { block[i] = highPass2.tick (highPass1.tick (block[i])); });
        highPass1.save (highPass.firstOrder);
        highPass2.save (highPass.secondOrder);
        return;
    }

    const SampleBlock<T> dry = block;
    highPass.process (block.samples, block.samples, n);
    const double length = static_cast<double> (switchLength);
    for (int i = 0; i < n; ++i)
    {
        const double t = static_cast<double> (switchPosition) / length;
        block[i] = block[i] * t + dry[i] * (1.0 - t);
        if (highPassOff)
        {
            if (switchPosition > 0)
                --switchPosition;
        }
        else if (switchPosition < switchLength)
        {
            ++switchPosition;
        }
    }
}

template <typename T>
bool EQBandSet<T>::autoGainIsSteady() const noexcept
{
    // What processAutoGain does first, without changing anything.
    const double target = ! autoGain && ! (autoGainFactor == 1.0) ? 1.0 : autoGainFactor;
    return rampPosition >= rampLength && target == autoGainCurrent;
}

template <typename T>
void EQBandSet<T>::processAutoGain (T* samples, int n) noexcept
{
    // NaN counts as different in every comparison here.
    if (! autoGain && ! (autoGainFactor == 1.0))
        autoGainFactor = 1.0;   // switching off ramps back to unity

    // A target that changes during a ramp waits for that ramp to end. (A
    // position beyond the length counts as ended.)
    if (rampPosition >= rampLength && ! (autoGainFactor == autoGainCurrent))
    {
        autoGainPrevious = autoGainCurrent;
        autoGainCurrent = autoGainFactor;
        rampPosition = 0;
    }

    if (rampPosition >= rampLength)
    {
        if (! (autoGainCurrent == 1.0))
            for (int i = 0; i < n; ++i)
                samples[i] *= autoGainCurrent;
        return;
    }

    const double length = static_cast<double> (rampLength);
    for (int i = 0; i < n; ++i)
    {
        const double t = static_cast<double> (rampPosition) / length;
        samples[i] = samples[i] * ((1.0 - t) * autoGainPrevious + t * autoGainCurrent);
        if (rampPosition != rampLength)
            ++rampPosition;
    }
}

// ---- meters ----------------------------------------------------------------

template <typename T>
double EQBandSet<T>::getOutStageLevel() const noexcept
{
    if (outputStage.model == OutStageModel::linear)
        return 0.0;
    return sampleMean (outLevelDetector.y1);
}

template <typename T>
double EQBandSet<T>::getEqSatLevel() const noexcept
{
    if (! eqSaturation)
        return 0.0;
    return sampleMean (eqSatLevelDetector.y1);
}

template class EQBandSet<S_Sample>;
template class EQBandSet<double>;
}   // namespace lustre::dsp
