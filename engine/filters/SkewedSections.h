#pragma once

// Chains of filter sections run skewed in time. Ticked one sample after
// another, each section of a chain waits for the one before it, and the
// processor cannot look far enough ahead to overlap many samples. Here section k
// works `lag` samples behind section k - 1, so the sections of one step depend
// only on earlier steps, and two neighbouring sections share one vector
// (BiquadPairRegisters, StereoBiquadPair). Every section still ticks every
// sample in order with its own arithmetic, term for term, so the bits are those
// of the plain loop. The ends of a block, where the sections trail each other,
// run section by section; blocks shorter than skewedMinimum should take the
// plain loop.
//
// Built for 256-bit vectors like StereoBiquadPair: only the chains' wide builds
// call these.

#include "engine/filters/BiquadPairRegisters.h"
#include "engine/filters/BiquadQuadRegisters.h"
#include "engine/filters/FilterSections.h"
#include "engine/filters/StereoBiquadPair.h"
#include "engine/primitives/InstructionSets.h"
#include "engine/primitives/SampleTypes.h"

#include <type_traits>
#include <utility>

namespace lustre::dsp
{
LUSTRE_BEGIN_VECTOR512

// The smallest block worth the skewed forms' section-by-section ends.
constexpr int skewedMinimum = 8;

// The pair of sections that shares a vector, for each sample type.
template <typename T>
using SectionPairRegisters = std::conditional_t<std::is_same_v<T, S_Sample>, StereoBiquadPair, BiquadPairRegisters<T>>;

// One section over samples [from, to) in place, as the fused loops tick it.
template <typename Registers, typename Section, typename T>
LUSTRE_ALWAYS_INLINE inline void runSection (Section& section, T* samples, int from, int to) noexcept
{
    Registers registers (section);
    for (int i = from; i < to; ++i)
        samples[i] = registers.tick (samples[i]);
    registers.save (section);
}

// Steps t = from .. n - 1 (from even): even steps through `even`, odd ones
// through `odd`, each keeping what the sections gave two steps before. Two steps
// a pass, so those values never move between registers (forEachInPairs' general
// form; a copy here, because the steps are built for 256-bit vectors and a step
// inlines only into code that is too).
template <typename Even, typename Odd>
LUSTRE_ALWAYS_INLINE inline void runSteps (int from, int n, Even&& even, Odd&& odd) noexcept
{
    int t = from;
    for (; t + 1 < n; t += 2)
    {
        even (t);
        odd (t + 1);
    }
    if (t < n)
        even (t);
}

// What a section gave in the last two steps (kept for even and odd steps) and
// the next section has not taken yet: the newer at `at + 1`, the older at `at`.
// The last step is n - 1.
template <typename T>
LUSTRE_ALWAYS_INLINE inline void writePending (T even, T odd, T* samples, int n, int at) noexcept
{
    const bool lastEven = ((n - 1) & 1) == 0;
    samples[at + 1] = lastEven ? even : odd;
    samples[at] = lastEven ? odd : even;
}

// The ends of Eco's typical chain below skewed by `lag`: at the start, section k
// takes the k lags of samples it runs ahead of the last one (the high-pass's
// biquad, section 4, takes none); at the end, each takes the samples it trails by.
template <int lag, typename T>
LUSTRE_ALWAYS_INLINE inline void fillEcoCascade (Biquad<T>* const* bands, HighPassFilter<T>& highPass,
                                                 T* samples) noexcept
{
    runSection<BiquadRegisters<T>> (*bands[0], samples, 0, 4 * lag);
    runSection<BiquadRegisters<T>> (*bands[1], samples, 0, 3 * lag);
    runSection<BiquadRegisters<T>> (*bands[2], samples, 0, 2 * lag);
    runSection<FirstOrderRegisters<T>> (highPass.firstOrder, samples, 0, lag);
}

template <int lag, typename T>
LUSTRE_ALWAYS_INLINE inline void drainEcoCascade (Biquad<T>* const* bands, HighPassFilter<T>& highPass, T* samples,
                                                  int n) noexcept
{
    runSection<BiquadRegisters<T>> (*bands[1], samples, n - lag, n);
    runSection<BiquadRegisters<T>> (*bands[2], samples, n - 2 * lag, n);
    runSection<FirstOrderRegisters<T>> (highPass.firstOrder, samples, n - 3 * lag, n);
    runSection<BiquadRegisters<T>> (highPass.secondOrder, samples, n - 4 * lag, n);
}

// Three band sections, then the high-pass's first- and second-order sections
// (Eco's typical chain): the first two bands share a vector, the third band and
// the high-pass's biquad another; the first-order section runs alone between them.
template <typename T>
LUSTRE_ALWAYS_INLINE inline void runSkewedEcoCascade (Biquad<T>* const* bands, HighPassFilter<T>& highPass, T* samples,
                                                      int n) noexcept
{
    using PairRegisters = SectionPairRegisters<T>;
    using Pair = typename PairRegisters::Pair;
    using Vector = typename Pair::Vector;
    constexpr int lag = 2;
    constexpr int fill = 4 * lag;
    FirstOrderFilter<T>& highPass1 = highPass.firstOrder;
    Biquad<T>& highPass2 = highPass.secondOrder;

    fillEcoCascade<lag> (bands, highPass, samples);

    PairRegisters front (*bands[0], *bands[1]);
    FirstOrderRegisters<T> middle (highPass1);
    PairRegisters back (*bands[2], highPass2);
    // What each section gave two steps ago, kept for even and odd steps: the
    // next section takes it now.
    Vector frontEven = Pair::join (samples[6], samples[4]), frontOdd = Pair::join (samples[7], samples[5]);
    T bandEven = samples[2], bandOdd = samples[3];
    T middleEven = samples[0], middleOdd = samples[1];
    const auto step = [&] (int t, Vector& frontOut, T& bandOut, T& middleOut) LUSTRE_ALWAYS_INLINE
    {
        const Vector frontIn = Pair::join (samples[t], Pair::first (frontOut));
        const Vector backIn = Pair::join (Pair::second (frontOut), middleOut);
        const T middleIn = bandOut;
        frontOut = front.tick (frontIn);
        middleOut = middle.tick (middleIn);
        const Vector backOut = back.tick (backIn);
        bandOut = Pair::first (backOut);
        samples[t - fill] = Pair::second (backOut);
    };
    runSteps (
        fill, n, [&] (int t) LUSTRE_ALWAYS_INLINE { step (t, frontEven, bandEven, middleEven); },
        [&] (int t) LUSTRE_ALWAYS_INLINE { step (t, frontOdd, bandOdd, middleOdd); });
    front.save (*bands[0], *bands[1]);
    middle.save (highPass1);
    back.save (*bands[2], highPass2);

    // The outputs still on their way, then each section takes the samples it trails by.
    writePending (Pair::first (frontEven), Pair::first (frontOdd), samples, n, n - 2);
    writePending (Pair::second (frontEven), Pair::second (frontOdd), samples, n, n - 4);
    writePending (bandEven, bandOdd, samples, n, n - 6);
    writePending (middleEven, middleOdd, samples, n, n - 8);
    drainEcoCascade<lag> (bands, highPass, samples, n);
}

template <typename Step, int... Phase>
LUSTRE_ALWAYS_INLINE inline void forEachPhaseOf (Step& step, std::integer_sequence<int, Phase...>) noexcept
{
    (step (std::integral_constant<int, Phase> {}), ...);
}

// Calls step (phase) for phase = 0 .. Count - 1, each phase a constant.
template <int Count, typename Step>
LUSTRE_ALWAYS_INLINE inline void forEachPhase (Step&& step) noexcept
{
    forEachPhaseOf (step, std::make_integer_sequence<int, Count> {});
}

// The lag of Eco's typical chain below: long enough that what a section hands
// the next one crosses the vector's lanes without holding up the next one's
// feedback.
constexpr int ecoCascadeLag = 3;
// The shortest block the one-vector Eco chain below pays for: its longer lag
// makes longer ends, won back only over enough samples (measured).
constexpr int skewedQuadMinimum = 64;
static_assert (skewedQuadMinimum >= 5 * ecoCascadeLag);

// Three band sections, then the high-pass's first- and second-order sections
// (Eco's typical chain): the three bands and the high-pass's biquad share one
// vector, each taking what the section before it gave `lag` steps ago; the
// first-order section runs alone between the third band and the biquad.
// Step t gives band k sample t - k lag, the first-order section sample
// t - 3 lag and the biquad sample t - 4 lag. The steps at either end of
// the block, where some sections have no sample yet or none left, run in the
// vector as well, those sections keeping their state: the ends then overlap
// like the rest instead of running section by section.
// Sample t comes in as in (t), each result goes out as out (i, value) for
// sample i. Needs n >= skewedQuadMinimum.
template <typename T, typename In, typename Out>
LUSTRE_ALWAYS_INLINE inline void runSkewedEcoCascadeQuad (Biquad<T>* const* bands, HighPassFilter<T>& highPass, In&& in,
                                                          int n, Out&& out) noexcept
{
    using Quad = SampleQuad<T>;
    using Vector = typename Quad::Vector;
    constexpr int lag = ecoCascadeLag;
    constexpr int fill = 4 * lag;
    constexpr int middleLag = 3 * lag;
    FirstOrderFilter<T>& highPass1 = highPass.firstOrder;
    Biquad<T>& highPass2 = highPass.secondOrder;

    BiquadQuadRegisters<T> quad (*bands[0], *bands[1], *bands[2], highPass2);
    FirstOrderRegisters<T> middle (highPass1);
    // What each section gave `lag` steps ago, kept per phase of the step: the
    // next section takes it now.
    Vector quadOut[lag] {};
    T middleOut[lag] {};
    const auto step = [&] (int t, auto p) LUSTRE_ALWAYS_INLINE
    {
        const Vector quadIn = Quad::shiftIn (in (t), quadOut[p], middleOut[p]);
        const T middleIn = Quad::template lane<2> (quadOut[p]);
        quadOut[p] = quad.tick (quadIn);
        middleOut[p] = middle.tick (middleIn);
        out (t - fill, Quad::template lane<3> (quadOut[p]));
    };
    // A step at either end: only the sections set in `running` take a sample.
    const auto endStep = [&] (int t, auto p, T sample, typename Quad::Lanes running, bool middleRuns)
                             LUSTRE_ALWAYS_INLINE
    {
        const Vector quadIn = Quad::shiftIn (sample, quadOut[p], middleOut[p]);
        const T middleIn = Quad::template lane<2> (quadOut[p]);
        quadOut[p] = quad.tick (quadIn, running);
        if (middleRuns)
            middleOut[p] = middle.tick (middleIn);
        if (t >= fill)
            out (t - fill, Quad::template lane<3> (quadOut[p]));
    };
    // How many steps each section of the vector trails the first.
    constexpr auto behind = Quad::perSection (0, lag, 2 * lag, fill);
    forEachPhase<fill> (
        [&] (auto t) LUSTRE_ALWAYS_INLINE
        { endStep (t, std::integral_constant<int, t % lag> {}, in (t), int (t) >= behind, t >= middleLag); });
    int t = fill;
    for (; t + lag <= n; t += lag)
        forEachPhase<lag> ([&] (auto p) LUSTRE_ALWAYS_INLINE { step (t + p, p); });
    // The last `rest` steps with every section running, then those after the
    // last sample, each of the phases a constant.
    const auto finish = [&] (auto rest) LUSTRE_ALWAYS_INLINE
    {
        forEachPhase<rest + fill> (
            [&] (auto j) LUSTRE_ALWAYS_INLINE
            {
                constexpr int after = j - rest;   // steps past the last sample
                if constexpr (after < 0)
                    step (t + j, std::integral_constant<int, j % lag> {});
                else
                    endStep (t + j, std::integral_constant<int, j % lag> {}, T {}, int (after) < behind,
                             after < middleLag);
            });
    };
    forEachPhase<lag> (
        [&] (auto rest) LUSTRE_ALWAYS_INLINE
        {
            if (n - t == rest)
                finish (rest);
        });
    quad.save (*bands[0], *bands[1], *bands[2], highPass2);
    middle.save (highPass1);
}

// Three bands skewed by two samples: the first two share a vector, the third
// runs alone; what the pair gave in its last two steps is kept for even and odd
// steps. Step t takes sample t and gives the third band's sample t - fill.
template <typename T>
struct SkewedBands
{
    using PairRegisters = SectionPairRegisters<T>;
    using Pair = typename PairRegisters::Pair;
    using Vector = typename Pair::Vector;
    static constexpr int fill = 4;

    // At the start, each of the first two bands takes the samples it runs ahead
    // of the third; then the sections go to registers.
    LUSTRE_ALWAYS_INLINE static SkewedBands start (Biquad<T>* const* bands, T* samples) noexcept
    {
        runSection<BiquadRegisters<T>> (*bands[0], samples, 0, fill);
        runSection<BiquadRegisters<T>> (*bands[1], samples, 0, 2);
        return { bands, PairRegisters (*bands[0], *bands[1]), BiquadRegisters<T> (*bands[2]),
                 Pair::join (samples[2], samples[0]), Pair::join (samples[3], samples[1]) };
    }

    LUSTRE_ALWAYS_INLINE void step (T* samples, int t, Vector& frontOut) noexcept
    {
        const Vector frontIn = Pair::join (samples[t], Pair::first (frontOut));
        const T backIn = Pair::second (frontOut);
        frontOut = front.tick (frontIn);
        samples[t - fill] = back.tick (backIn);
    }
    LUSTRE_ALWAYS_INLINE void stepEven (T* samples, int t) noexcept { step (samples, t, frontEven); }
    LUSTRE_ALWAYS_INLINE void stepOdd (T* samples, int t) noexcept { step (samples, t, frontOdd); }

    // After the last step (n - 1): the sections' states, the outputs still on
    // their way, then each of the last two bands takes the samples it trails by.
    LUSTRE_ALWAYS_INLINE void finish (T* samples, int n) noexcept
    {
        front.save (*bands[0], *bands[1]);
        back.save (*bands[2]);
        writePending (Pair::first (frontEven), Pair::first (frontOdd), samples, n, n - 2);
        writePending (Pair::second (frontEven), Pair::second (frontOdd), samples, n, n - 4);
        runSection<BiquadRegisters<T>> (*bands[1], samples, n - 2, n);
        runSection<BiquadRegisters<T>> (*bands[2], samples, n - fill, n);
    }

    Biquad<T>* const* bands;
    PairRegisters front;
    BiquadRegisters<T> back;
    Vector frontEven, frontOdd;
};

// Three bands alone (the Live path's bands, Eco with the high-pass out).
template <typename T>
LUSTRE_ALWAYS_INLINE inline void runSkewedBands (Biquad<T>* const* bands, T* samples, int n) noexcept
{
    auto skewed = SkewedBands<T>::start (bands, samples);
    runSteps (
        SkewedBands<T>::fill, n, [&] (int t) LUSTRE_ALWAYS_INLINE { skewed.stepEven (samples, t); },
        [&] (int t) LUSTRE_ALWAYS_INLINE { skewed.stepOdd (samples, t); });
    skewed.finish (samples, n);
}

// The Live path's linear chain below: the bands hand the stage after them
// chunks of this many samples (measured: shorter chunks cost the FIR more in
// calls than the high-pass gains in overlap)...
constexpr int liveLinearChunk = 16;
// ...and blocks shorter than one chunk past the bands' start gain nothing.
constexpr int liveLinearMinimum = liveLinearChunk + SkewedBands<double>::fill;

// The three bands of SkewedBands, a stage in place after them (`between (from,
// to)`, called on each chunk of liveLinearChunk samples as soon as the bands
// have given it, and on the rest at the end), then the high-pass (first-order,
// then biquad). The bands and the high-pass are both bound by their feedback,
// not by their operations: the high-pass works on the chunk before while the
// bands work on the next one, so the two recursions overlap. Each filter still
// takes its samples in order, so the bits are those of the three stages one
// after the other. Needs n >= liveLinearMinimum.
template <typename T, typename Between>
LUSTRE_ALWAYS_INLINE inline void runSkewedBandsThenHighPass (Biquad<T>* const* bands, HighPassFilter<T>& highPass,
                                                             T* samples, int n, Between&& between) noexcept
{
    constexpr int fill = SkewedBands<T>::fill;
    constexpr int chunk = liveLinearChunk;
    static_assert (chunk % 2 == 0, "every chunk's steps start on an even step");

    auto skewed = SkewedBands<T>::start (bands, samples);
    FirstOrderRegisters<T> highPass1 (highPass.firstOrder);
    BiquadRegisters<T> highPass2 (highPass.secondOrder);
    const auto highPassTick = [&] (int i) LUSTRE_ALWAYS_INLINE
    { samples[i] = highPass2.tick (highPass1.tick (samples[i])); };

    // Band steps [t, end) beside the high-pass on samples [h, hEnd), two of
    // each a pass while both have work.
    const auto segment = [&] (int t, int end, int h, int hEnd) LUSTRE_ALWAYS_INLINE
    {
        for (; t + 1 < end && h + 1 < hEnd; t += 2, h += 2)
        {
            skewed.stepEven (samples, t);
            skewed.stepOdd (samples, t + 1);
            highPassTick (h);
            highPassTick (h + 1);
        }
        runSteps (
            t, end, [&] (int u) LUSTRE_ALWAYS_INLINE { skewed.stepEven (samples, u); },
            [&] (int u) LUSTRE_ALWAYS_INLINE { skewed.stepOdd (samples, u); });
        for (; h < hEnd; ++h)
            highPassTick (h);
    };

    // Step t gives the bands' sample t - fill.
    int t = fill;
    int given = 0;   // the bands have given [0, given), and `between` has run on it
    int passed = 0;   // the high-pass has run on [0, passed)
    for (; t + chunk <= n; t += chunk)
    {
        segment (t, t + chunk, passed, given);
        passed = given;
        given = t + chunk - fill;
        between (passed, given);
    }
    segment (t, n, passed, given);
    skewed.finish (samples, n);
    between (given, n);
    for (int i = given; i < n; ++i)
        highPassTick (i);
    highPass1.save (highPass.firstOrder);
    highPass2.save (highPass.secondOrder);
}

// Four sections (the Live path's low-passes) skewed by two samples, in two pairs.
// Step t takes sample t and gives the last section's sample t - fill.
template <typename T>
struct SkewedFourSections
{
    using PairRegisters = SectionPairRegisters<T>;
    using Pair = typename PairRegisters::Pair;
    using Vector = typename Pair::Vector;
    static constexpr int lag = 2;
    static constexpr int fill = 3 * lag;

    // At the start, each of the first three sections takes the samples it runs
    // ahead of the last; then the sections go to registers.
    LUSTRE_ALWAYS_INLINE static SkewedFourSections start (Biquad<T>* const* sections, T* samples) noexcept
    {
        runSection<BiquadRegisters<T>> (*sections[0], samples, 0, fill);
        runSection<BiquadRegisters<T>> (*sections[1], samples, 0, fill - lag);
        runSection<BiquadRegisters<T>> (*sections[2], samples, 0, fill - 2 * lag);
        return { sections,
                 PairRegisters (*sections[0], *sections[1]),
                 PairRegisters (*sections[2], *sections[3]),
                 Pair::join (samples[4], samples[2]),
                 Pair::join (samples[5], samples[3]),
                 Pair::join (samples[0], T {}),
                 Pair::join (samples[1], T {}) };
    }

    LUSTRE_ALWAYS_INLINE void step (T* samples, int t, Vector& frontOut, Vector& backOut) noexcept
    {
        const Vector frontIn = Pair::join (samples[t], Pair::first (frontOut));
        const Vector backIn = Pair::join (Pair::second (frontOut), Pair::first (backOut));
        frontOut = front.tick (frontIn);
        backOut = back.tick (backIn);
        samples[t - fill] = Pair::second (backOut);
    }
    LUSTRE_ALWAYS_INLINE void stepEven (T* samples, int t) noexcept { step (samples, t, frontEven, backEven); }
    LUSTRE_ALWAYS_INLINE void stepOdd (T* samples, int t) noexcept { step (samples, t, frontOdd, backOdd); }

    // After the last step (n - 1): the sections' states, the outputs still on
    // their way, then each of the last three sections takes the samples it trails by.
    LUSTRE_ALWAYS_INLINE void finish (T* samples, int n) noexcept
    {
        front.save (*sections[0], *sections[1]);
        back.save (*sections[2], *sections[3]);
        writePending (Pair::first (frontEven), Pair::first (frontOdd), samples, n, n - 2);
        writePending (Pair::second (frontEven), Pair::second (frontOdd), samples, n, n - 4);
        writePending (Pair::first (backEven), Pair::first (backOdd), samples, n, n - 6);
        runSection<BiquadRegisters<T>> (*sections[1], samples, n - lag, n);
        runSection<BiquadRegisters<T>> (*sections[2], samples, n - 2 * lag, n);
        runSection<BiquadRegisters<T>> (*sections[3], samples, n - fill, n);
    }

    Biquad<T>* const* sections;
    PairRegisters front, back;
    Vector frontEven, frontOdd, backEven, backOdd;
};

template <typename T>
LUSTRE_ALWAYS_INLINE inline void runSkewedFourSections (Biquad<T>* const* sections, T* samples, int n) noexcept
{
    auto skewed = SkewedFourSections<T>::start (sections, samples);
    runSteps (
        SkewedFourSections<T>::fill, n, [&] (int t) LUSTRE_ALWAYS_INLINE { skewed.stepEven (samples, t); },
        [&] (int t) LUSTRE_ALWAYS_INLINE { skewed.stepOdd (samples, t); });
    skewed.finish (samples, n);
}

// The four sections with a stage after them in the same loop: `after (i)`
// takes sample i as soon as the last section has given it. The sections are
// bound by their feedback, so a stage bound by its operations fills the issue
// slots they leave. Each takes its samples in order, so the bits are those of
// the sections over the block followed by the stage. Needs n >= skewedMinimum.
template <typename T, typename After>
LUSTRE_ALWAYS_INLINE inline void runSkewedFourSectionsThen (Biquad<T>* const* sections, T* samples, int n,
                                                            After&& after) noexcept
{
    using Skewed = SkewedFourSections<T>;
    constexpr int fill = Skewed::fill;
    auto skewed = Skewed::start (sections, samples);
    int t = fill;
    for (; t + 1 < n; t += 2)
    {
        skewed.stepEven (samples, t);
        skewed.stepOdd (samples, t + 1);
        after (t - fill);
        after (t + 1 - fill);
    }
    if (t < n)
    {
        skewed.stepEven (samples, t);
        after (t - fill);
    }
    skewed.finish (samples, n);
    for (int i = n - fill; i < n; ++i)
        after (i);
}

// Two chains of four sections over two blocks in one loop: each waits on its own
// feedback, so the two overlap.
template <typename T>
LUSTRE_ALWAYS_INLINE inline void runTwoSkewedFourSections (Biquad<T>* const* first, T* firstSamples,
                                                           Biquad<T>* const* second, T* secondSamples, int n) noexcept
{
    auto a = SkewedFourSections<T>::start (first, firstSamples);
    auto b = SkewedFourSections<T>::start (second, secondSamples);
    runSteps (
        SkewedFourSections<T>::fill, n,
        [&] (int t) LUSTRE_ALWAYS_INLINE
        {
            a.stepEven (firstSamples, t);
            b.stepEven (secondSamples, t);
        },
        [&] (int t) LUSTRE_ALWAYS_INLINE
        {
            a.stepOdd (firstSamples, t);
            b.stepOdd (secondSamples, t);
        });
    a.finish (firstSamples, n);
    b.finish (secondSamples, n);
}

// The four sections with the stage before them in the same loop: `before (i)`
// gives sample i, `lead` samples ahead of the sections' step. A stage bound by
// its operations then fills the issue slots the sections leave while they wait
// on their feedback. Each still takes its samples in order, so the bits are
// those of the stage over the block followed by the sections. Needs
// n >= skewedMinimum.
template <int lead, typename T, typename Before>
LUSTRE_ALWAYS_INLINE inline void runSkewedFourSectionsAfter (Biquad<T>* const* sections, T* samples, int n,
                                                             Before&& before) noexcept
{
    using Skewed = SkewedFourSections<T>;
    static_assert (lead >= 0, "the stage before runs ahead of the sections");
    static_assert (Skewed::fill % 2 == 0, "every pair of steps starts on an even step");

    int given = 0;   // `before` has given [0, given)
    for (; given < n && given < Skewed::fill + lead; ++given)
        before (given);

    auto skewed = Skewed::start (sections, samples);
    int t = Skewed::fill;
    for (; given + 1 < n; t += 2, given += 2)
    {
        before (given);
        before (given + 1);
        skewed.stepEven (samples, t);
        skewed.stepOdd (samples, t + 1);
    }
    for (; given < n; ++given)
        before (given);
    runSteps (
        t, n, [&] (int u) LUSTRE_ALWAYS_INLINE { skewed.stepEven (samples, u); },
        [&] (int u) LUSTRE_ALWAYS_INLINE { skewed.stepOdd (samples, u); });
    skewed.finish (samples, n);
}

LUSTRE_END_TARGET
}   // namespace lustre::dsp
