#include "engine/eq/EQEnginePair.h"

#include "engine/fir/FirKernelPaths.h"
#include "engine/primitives/InstructionSets.h"

#include <immintrin.h>

#include <cmath>

namespace lustre::dsp
{
namespace
{
    bool isBadSample (double x) noexcept
    {
        // Also true for not-a-number and infinities.
        return ! (std::fabs (x) < EQEnginePair::badSampleLimit);
    }

    // The test of isBadSample on both lanes of a sample, gathered into `bad`
    // without a branch.
    inline __m128d markBad (__m128d bad, S_Sample sample) noexcept
    {
        return _mm_or_pd (bad, _mm_cmpnlt_pd (sampleAbs (sample).v, _mm_set1_pd (EQEnginePair::badSampleLimit)));
    }

    // The 512-bit forms of the frame passes below: eight doubles a vector, the
    // tail under a lane mask. They only copy, take magnitudes and maxima, and
    // compare, so every bit is the one the 128-bit forms give.
    LUSTRE_VECTOR512 inline __m512d magnitudesWide (__m512d values) noexcept
    {
        return _mm512_castsi512_pd (
            _mm512_and_epi64 (_mm512_castpd_si512 (values), _mm512_set1_epi64 (0x7fffffffffffffffLL)));
    }

    LUSTRE_VECTOR512 inline __mmask8 badMagnitudes (__m512d magnitudes) noexcept
    {
        // Not less than the limit: also true for not-a-number, as isBadSample.
        return _mm512_cmp_pd_mask (magnitudes, _mm512_set1_pd (EQEnginePair::badSampleLimit), _CMP_NLT_UQ);
    }

    LUSTRE_VECTOR512 inline __mmask8 badLanes (__m512d values) noexcept
    {
        return badMagnitudes (magnitudesWide (values));
    }

    LUSTRE_VECTOR512 inline __mmask8 firstLanes (int count) noexcept
    {
        return static_cast<__mmask8> (count >= 8 ? 0xff : (1u << count) - 1u);
    }

    // Interleaves count left/right samples into pairs at `pairs` (2 * count
    // doubles); returns whether any of them is bad.
    LUSTRE_VECTOR512 bool interleaveWide (double* pairs, const double* left, const double* right, int count) noexcept
    {
        const __m512i lowPairs = _mm512_set_epi64 (11, 3, 10, 2, 9, 1, 8, 0);
        const __m512i highPairs = _mm512_set_epi64 (15, 7, 14, 6, 13, 5, 12, 4);
        __mmask8 bad = 0;
        for (int i = 0; i < count; i += 8)
        {
            const int here = count - i;
            const __mmask8 lanes = firstLanes (here);
            const __m512d l = _mm512_maskz_loadu_pd (lanes, left + i);
            const __m512d r = _mm512_maskz_loadu_pd (lanes, right + i);
            bad |= static_cast<__mmask8> (badLanes (l) | badLanes (r));
            _mm512_mask_storeu_pd (pairs + 2 * i, firstLanes (2 * here), _mm512_permutex2var_pd (l, lowPairs, r));
            if (here > 4)
                _mm512_mask_storeu_pd (pairs + 2 * i + 8, firstLanes (2 * here - 8),
                                       _mm512_permutex2var_pd (l, highPairs, r));
        }
        return bad != 0;
    }

    // The largest magnitude of `doubles` values, lane by lane of a pair (even
    // entries left, odd right), each lane starting at `start`: as many running
    // maxima as lanes, each moving only to a larger magnitude, so their largest
    // is the value one running maximum reaches. Sets `bad` for a bad value.
    LUSTRE_VECTOR512 S_Sample largestMagnitudesWide (const double* values, int doubles, double start,
                                                     bool& bad) noexcept
    {
        __m512d held = _mm512_set1_pd (start);
        __mmask8 badMask = 0;
        for (int i = 0; i < doubles; i += 8)
        {
            const __mmask8 lanes = firstLanes (doubles - i);
            const __m512d magnitude = magnitudesWide (_mm512_maskz_loadu_pd (lanes, values + i));
            badMask |= badMagnitudes (magnitude);
            // max (m, held) keeps held unless m > held, as sampleMax does; the
            // lanes past the end keep theirs.
            held = _mm512_mask_max_pd (held, lanes, magnitude, held);
        }
        bad = badMask != 0;
        // The masked extraction: the plain forms trip a false uninitialised-value
        // warning inside the compiler's own header.
        const __m256d lower = _mm512_mask_extractf64x4_pd (_mm256_setzero_pd(), 0xff, held, 0);
        const __m256d upper = _mm512_mask_extractf64x4_pd (_mm256_setzero_pd(), 0xff, held, 1);
        const __m256d quarter = _mm256_max_pd (lower, upper);
        return S_Sample (_mm_max_pd (_mm256_castpd256_pd128 (quarter), _mm256_extractf128_pd (quarter, 1)));
    }

    // Whether any of count values is bad.
    LUSTRE_VECTOR512 bool hasBadValueWide (const double* values, int count) noexcept
    {
        __mmask8 bad = 0;
        for (int i = 0; i < count; i += 8)
            bad |= badLanes (_mm512_maskz_loadu_pd (firstLanes (count - i), values + i));
        return bad != 0;
    }

    // Whether any of the first count samples is bad.
    bool hasBadSample (const double* samples, int count) noexcept
    {
        if (wideChainRegistersInUse())
            return hasBadValueWide (samples, count);
        bool bad = false;
        for (int i = 0; i < count; ++i)
            bad |= isBadSample (samples[i]);
        return bad;
    }
}   // namespace

void EQEnginePair::buildStereoFrame (SampleBlock<S_Sample>& frame, const double* leftSamples,
                                     const double* rightSamples) noexcept
{
    // The bad-sample test on the pairs as they are built, in the same pass.
    const int count = frame.usableCount();
    bool bad = false;
    if (wideChainRegistersInUse())
    {
        bad = interleaveWide (reinterpret_cast<double*> (frame.samples), leftSamples, rightSamples, count);
    }
    else
    {
        __m128d badPairs = _mm_setzero_pd();
        for (int i = 0; i < count; ++i)
        {
            const S_Sample pair (leftSamples[i], rightSamples[i]);
            frame[i] = pair;
            badPairs = markBad (badPairs, pair);
        }
        bad = _mm_movemask_pd (badPairs) != 0;
    }

    if (bad)
        for (int k = 0; k < count; ++k)
            frame[k] = S_Sample (0.0);
}

void EQEnginePair::guardMonoFrame (SampleBlock<double>& frame) noexcept
{
    const int count = frame.usableCount();
    if (hasBadSample (frame.data(), count))
        for (int k = 0; k < count; ++k)
            frame[k] = 0.0;
}

template <typename T, typename Sample>
void EQEnginePair::guardOutput (SampleBlock<Sample>& frame, EQEngine<T>& engine) noexcept
{
    if (hasBadSample (frame.data(), frame.usableCount()))
        silenceAndRestart (frame, engine);
}

template <typename T, typename Sample>
void EQEnginePair::silenceAndRestart (SampleBlock<Sample>& frame, EQEngine<T>& engine) noexcept
{
    const int count = frame.usableCount();
    for (int k = 0; k < count; ++k)
        frame[k] = Sample (0.0);
    engine.clearSignalState();
}

void EQEnginePair::holdPeak (const double* values, int count, double& heldPeak) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const double magnitude = std::fabs (values[i]);
        if (magnitude > heldPeak)   // false for not-a-number
            heldPeak = magnitude;
    }
}

template <typename T>
void EQEnginePair::guardAndHoldPeak (SampleBlock<S_Sample>& frame, EQEngine<T>& engine, double& heldPeak) noexcept
{
    // guardOutput and holdPeak in one pass over the frame: both read each
    // sample's magnitude. A bad frame is zeroed and then held as holdPeak
    // holds it; a good one's maxima are the ones holdPeak would find.
    const S_Sample start (heldPeak);
    S_Sample held[4] = { start, start, start, start };
    bool bad = false;
    const int count = frame.usableCount();
    if (wideChainRegistersInUse())
    {
        held[0] = largestMagnitudesWide (reinterpret_cast<const double*> (frame.samples), 2 * count, heldPeak, bad);
    }
    else
    {
        __m128d badPairs = _mm_setzero_pd();
        int i = 0;
        for (; i + 4 <= count; i += 4)
            for (int k = 0; k < 4; ++k)
            {
                badPairs = markBad (badPairs, frame[i + k]);
                held[k] = sampleMax (sampleAbs (frame[i + k]), held[k]);
            }
        for (; i < count; ++i)
        {
            badPairs = markBad (badPairs, frame[i]);
            held[0] = sampleMax (sampleAbs (frame[i]), held[0]);
        }
        bad = _mm_movemask_pd (badPairs) != 0;
    }

    if (bad)
    {
        silenceAndRestart (frame, engine);
        holdPeak (frame, heldPeak);
        return;
    }
    holdLargest (held, heldPeak);
}

void EQEnginePair::holdLargest (const S_Sample (&held)[4], double& heldPeak) noexcept
{
    const S_Sample largest = sampleMax (sampleMax (held[0], held[1]), sampleMax (held[2], held[3]));
    const double lanes[2] = { largest.left(), largest.right() };
    holdPeak (lanes, 2, heldPeak);
}

void EQEnginePair::holdPeak (const SampleBlock<S_Sample>& frame, double& heldPeak) noexcept
{
    // Both channels at once: max(m, held) keeps held unless m > held, as the
    // scalar form does (a NaN magnitude never wins, a NaN peak stays), and
    // the largest value is the same whatever order the two lanes are taken in.
    // Four running maxima, so that each waits on a quarter of the frame only:
    // each starts at the held peak and moves only to a larger magnitude, so
    // the largest of them is the value, bits and all, that one running
    // maximum reaches.
    const S_Sample start (heldPeak);
    S_Sample held[4] = { start, start, start, start };
    const int count = frame.usableCount();
    int i = 0;
    for (; i + 4 <= count; i += 4)
        for (int k = 0; k < 4; ++k)
            held[k] = sampleMax (sampleAbs (frame[i + k]), held[k]);
    for (; i < count; ++i)
        held[0] = sampleMax (sampleAbs (frame[i]), held[0]);
    holdLargest (held, heldPeak);
}

//==============================================================================
void EQEnginePair::processFrame (SampleBlock<S_Sample>& frame, bool hostBypass, double& heldPeak) noexcept
{
    switch (channelMode)
    {
        case ChannelMode::mono:
            processMonoRoute (frame, hostBypass);
            break;
        case ChannelMode::stereo:
            if (isStereoEngineActive())
                stereoEngine.process (frame, hostBypass);
            else
                processMonoRoute (frame, hostBypass);
            break;
        case ChannelMode::sum:
        case ChannelMode::diff:
        case ChannelMode::left:
        case ChannelMode::right:
            processSplitRoute (frame, hostBypass);
            break;
        default:
            break;   // unknown mode: the frame passes unprocessed
    }

    if (isStereoEngineActive())
        guardAndHoldPeak (frame, stereoEngine, heldPeak);
    else
        guardAndHoldPeak (frame, monoEngine, heldPeak);
}

void EQEnginePair::processMono (SampleBlock<double>& frame, bool hostBypass, double& heldPeak) noexcept
{
    guardMonoFrame (frame);
    monoEngine.process (frame, hostBypass);
    guardOutput (frame, monoEngine);
    holdPeak (frame.data(), frame.usableCount(), heldPeak);
}

void EQEnginePair::processMonoRoute (SampleBlock<S_Sample>& frame, bool hostBypass) noexcept
{
    const int count = frame.usableCount();
    SampleBlock<double> signal (count);
    for (int i = 0; i < count; ++i)
        signal[i] = frame[i].left();

    monoEngine.process (signal, hostBypass);

    for (int i = 0; i < count; ++i)
        frame[i] = S_Sample (signal[i]);
}

void EQEnginePair::processSplitRoute (SampleBlock<S_Sample>& frame, bool hostBypass) noexcept
{
    const int count = frame.usableCount();
    SampleBlock<double> processed (count);
    SampleBlock<double> side (count);
    for (int i = 0; i < count; ++i)
    {
        const double l = frame[i].left();
        const double r = frame[i].right();
        switch (channelMode)
        {
            case ChannelMode::sum:
                processed[i] = (l + r) * 0.5;
                side[i] = (l - r) * 0.5;
                break;
            case ChannelMode::diff:
                processed[i] = (l - r) * 0.5;
                side[i] = (l + r) * 0.5;
                break;
            case ChannelMode::left:
                processed[i] = l;
                side[i] = r;
                break;
            case ChannelMode::right:
            case ChannelMode::mono:   // mono and stereo never take this path
            case ChannelMode::stereo:
            default:
                processed[i] = r;
                side[i] = l;
                break;
        }
    }

    monoEngine.process (processed, hostBypass);
    sideDelay.process (side);

    for (int i = 0; i < count; ++i)
    {
        const double p = processed[i];
        const double s = side[i];
        switch (channelMode)
        {
            case ChannelMode::sum:
                frame[i] = S_Sample (p + s, p - s);
                break;
            case ChannelMode::diff:
                frame[i] = S_Sample (s + p, s - p);
                break;
            case ChannelMode::left:
                frame[i] = S_Sample (p, s);
                break;
            case ChannelMode::right:
            case ChannelMode::mono:   // mono and stereo never take this path
            case ChannelMode::stereo:
            default:
                frame[i] = S_Sample (s, p);
                break;
        }
    }
}

//==============================================================================
void EQEnginePair::prepare (double hostRate)
{
    stereoEngine.prepare (hostRate);
    monoEngine.prepare (hostRate);
    sideDelay.resize (static_cast<std::uint32_t> (monoEngine.getLatency()));
}

void EQEnginePair::reset() noexcept
{
    stereoEngine.reset();
    monoEngine.reset();
    sideDelay.clear();
}

void EQEnginePair::clearSignalState() noexcept
{
    stereoEngine.clearSignalState();
    monoEngine.clearSignalState();
    sideDelay.clear();
}

bool EQEnginePair::setQualityModeField (EngineQuality::Type quality) noexcept
{
    const bool stereoTook = stereoEngine.setQuality (quality);
    const bool monoTook = monoEngine.setQuality (quality);
    return stereoTook && monoTook;
}

EngineQuality::Type EQEnginePair::getQualityMode() const noexcept
{
    return withActive ([] (const auto& engine) { return static_cast<EngineQuality::Type> (engine.getQuality()); });
}

int EQEnginePair::getLatency() const noexcept
{
    return withActive ([] (const auto& engine) { return engine.getLatency(); });
}

void EQEnginePair::refreshLive (bool mayWait)
{
    withActive (
        [mayWait] (auto& engine)
        {
            if (engine.isLive())
                engine.getLiveChain().refresh (mayWait);
        });
}

void EQEnginePair::setChannelMode (ChannelMode::Type mode) noexcept
{
    const bool stereoWasActive = isStereoEngineActive();
    const auto isSplit = [] (int m) { return m >= ChannelMode::sum && m <= ChannelMode::right; };
    // The signal the mono engine processes from a stereo input: the left channel in
    // Mono and Left alike.
    const auto processedSource = [] (int m) { return m == ChannelMode::left ? ChannelMode::mono : m; };

    // Mono and Stereo leave the side delay standing; entering a split mode from them
    // must not replay what it held from an earlier split mode. Another split mode's
    // delayed half is another signal, which the new mode would put back together
    // with the wrong channel or sign.
    if (isSplit (mode) && mode != channelMode)
        sideDelay.clear();

    const bool sourceChanges = processedSource (mode) != processedSource (channelMode);
    channelMode = mode;
    if (stereoWasActive != isStereoEngineActive())
        switchActiveEngine (stereoWasActive);
    else if (sourceChanges && ! monoInput && ! isStereoEngineActive())
        monoEngine.clearSignalState();   // its latency still holds the old mode's signal
}

void EQEnginePair::setMonoInput (bool isMono) noexcept
{
    const bool stereoWasActive = isStereoEngineActive();
    monoInput = isMono;
    if (stereoWasActive != isStereoEngineActive())
        switchActiveEngine (stereoWasActive);
}

void EQEnginePair::switchActiveEngine (bool stereoWasActive) noexcept
{
    if (stereoWasActive)
    {
        monoEngine.clearSignalState();
        monoEngine.getCrossfade().takeOver (stereoEngine.getCrossfade());
    }
    else
    {
        stereoEngine.clearSignalState();
        stereoEngine.getCrossfade().takeOver (monoEngine.getCrossfade());
    }
    sideDelay.clear();
}

//==============================================================================
void EQEnginePair::setBypass (bool bypassed) noexcept
{
    withActive ([bypassed] (auto& engine) { engine.setBypass (bypassed); });
}

void EQEnginePair::setOutputGain (double gain, bool autoGain)
{
    withActive (
        [gain, autoGain] (auto& engine)
        {
            engine.setOutputGain (gain);
            engine.setAutoGain (autoGain);
        });
}

void EQEnginePair::setOutDrive (double drive) noexcept
{
    withActive ([drive] (auto& engine) { engine.setOutDrive (drive); });
}

void EQEnginePair::setOutStageModel (OutStageModel::Type model) noexcept
{
    withActive ([model] (auto& engine) { engine.setOutStageModel (model); });
}

void EQEnginePair::setHighPass (double frequency, bool enabled)
{
    withActive ([frequency, enabled] (auto& engine)
                { engine.setHighPass (frequency / engine.getOversamplingFactor(), enabled); });
}

void EQEnginePair::setEqSaturation (int flag) noexcept
{
    withActive ([flag] (auto& engine) { engine.setEqSaturation (flag != 0); });
}

void EQEnginePair::setModel (EqModel::Type model, const juce::String& expressionText)
{
    withActive ([model, &expressionText] (auto& engine) { engine.setModel (model, expressionText); });
}

void EQEnginePair::setBand (int band, double frequency, double gain, int shape, bool bypass)
{
    withActive ([=] (auto& engine)
                { engine.setBand (band, frequency / engine.getOversamplingFactor(), gain, shape, bypass); });
}

juce::String EQEnginePair::takeExpressionError()
{
    return withActive ([] (auto& engine) { return engine.takeExpressionError(); });
}

double EQEnginePair::getEqSatLevel() const noexcept
{
    return withActive ([] (const auto& engine) { return engine.getMeteredBandSet().getEqSatLevel(); });
}

double EQEnginePair::getOutStageLevel() const noexcept
{
    return withActive ([] (const auto& engine) { return engine.getMeteredBandSet().getOutStageLevel(); });
}
}   // namespace lustre::dsp
