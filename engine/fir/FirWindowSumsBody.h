#pragma once

// The body of the vector window sums, written once for every vector width.
//
// Only the sources built for one instruction set include this, inside their own
// anonymous namespace, after <immintrin.h>; the policy type they pass in (V)
// holds the vector operations:
//   Reg, width (doubles per vector), zero(), load(p), add(a, b),
//   mul(a, b), keep<LaneBits>(r)  r with the lanes outside LaneBits set to +0.0,
//   pin(r)                   keeps r in a register,
//   combineMono(acc, out), combineStereo(acc, out)  the partial sums of one
//                            output, combined in the portable kernels' order,
//   groupedCombine, combineMono8(acc, out), combineStereo4(acc, out)  the same
//                            for eight mono or four stereo outputs at once,
//   monoOutputs, stereoOutputs  how many outputs one pass of the taps serves,
//   carriesWindow            whether signal vectors stay in registers from one
//                            step to the next (only with registers to spare).
//
// Arithmetic: product j of every step of 8 taps goes to partial sum j, exactly as
// in FirKernels.h. A vector of the accumulators holds several neighbouring
// partial sums (one per lane, or one left/right pair per two lanes), so every
// addition is the portable one. What differs is only the schedule: each pass
// loads a step's taps into registers once and applies them to several outputs,
// whose independent additions hide each other's latency.

// GCC (12) reports every array bound made of a template's int constants as a sign
// conversion, though the bounds here are positive constants; passing the arrays on
// by reference leaves no place for a cast, so that one warning is off in this body.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-conversion"

// Which lanes of part `part` of a step (a step is 8 products, each of `Lanes`
// doubles) belong to a kept product.
template <int Width, int Lanes, unsigned Kept>
constexpr unsigned keptLanes (int part) noexcept
{
    unsigned bits = 0;
    for (int lane = 0; lane < Width; ++lane)
    {
        const int product = (part * Width + lane) / Lanes;
        if ((Kept >> product) & 1u)
            bits |= 1u << lane;
    }
    return bits;
}

constexpr int greatestCommonDivisor (int a, int b) noexcept { return b == 0 ? a : greatestCommonDivisor (b, a % b); }

// The partial sums of every output combined in the portable order: several
// outputs at once where the policy can (combineMono8, combineStereo4), one by
// one otherwise.
template <typename V, int Lanes, int Outputs, int Parts>
inline void combineOutputs (const typename V::Reg (&acc)[Outputs][Parts], double* sums) noexcept
{
    constexpr int group = Lanes == 1 ? 8 : 4;
    constexpr int grouped = V::groupedCombine ? Outputs / group * group : 0;
    if constexpr (grouped > 0)
    {
        for (int o = 0; o < grouped; o += group)
        {
            if constexpr (Lanes == 1)
                V::combineMono8 (&acc[o], sums + o);
            else
                V::combineStereo4 (&acc[o], sums + 2 * o);
        }
    }
    for (int o = grouped; o < Outputs; ++o)
    {
        if constexpr (Lanes == 1)
            V::combineMono (acc[o], sums + o);
        else
            V::combineStereo (acc[o], sums + 2 * o);
    }
}

// `Outputs` outputs in one pass of the taps. Output o reads the window that
// starts o * Spacing samples below `first`; sums get Lanes doubles per output.
//
// Neighbouring outputs read overlapping windows, so one signal vector serves
// several (output, part) pairs: the pass loads the signal on a grid of sample
// offsets that covers every vector it needs, once per step, and where registers
// allow keeps the points the next step of 8 taps reads again. Loads stay inside
// the windows read.
//
// Always inlined into the loop over passes: as a call of its own every pass
// paid the call, its register set-up and the clearing of the upper registers
// on return, which the short filters and the mono sums felt most.
template <typename V, int Lanes, unsigned Kept, int Spacing, int Outputs>
LUSTRE_ALWAYS_INLINE inline void windowPass (const double* first, const double* taps, int steps, double* sums) noexcept
{
    using Reg = typename V::Reg;
    constexpr int stepSize = 8 * Lanes;
    constexpr int parts = stepSize / V::width;
    constexpr int samplesPerVector = V::width / Lanes;
    constexpr int grid = Spacing == 0 ? samplesPerVector : greatestCommonDivisor (samplesPerVector, Spacing);
    constexpr int lowest = -(Outputs - 1) * Spacing;
    constexpr int span = ((parts - 1) * samplesPerVector - lowest) / grid + 1;
    constexpr int advance = 8 / grid;   // grid points per step
    static_assert (parts <= 4, "a step of 8 products spans at most four vectors");

    // The signal of the current step moves on by a pointer, so that every load of
    // a step addresses from one register with a constant displacement: reckoned
    // from the step number, each load took index arithmetic of its own, which
    // the stereo passes felt most.
    const double* signalStep = first;
    auto point = [&signalStep] (int index) noexcept { return V::load (signalStep + (lowest + index * grid) * Lanes); };

    Reg acc[Outputs][parts];
    for (int o = 0; o < Outputs; ++o)
        for (int p = 0; p < parts; ++p)
            acc[o][p] = V::zero();

    // Without registers to spare every use loads its vector (a memory operand).
    Reg window[V::carriesWindow ? span : 1];
    auto signal = [&] (int offset) noexcept
    {
        if constexpr (V::carriesWindow)
            return window[(offset - lowest) / grid];
        else
            return V::load (signalStep + offset * Lanes);
    };
    if constexpr (V::carriesWindow)
        for (int j = 0; j < span; ++j)
            window[j] = point (j);

#pragma GCC unroll 1
    for (int s = 0; s < steps; ++s)
    {
        const double* const h = taps + s * stepSize;
        Reg tap[parts];
        for (int p = 0; p < parts; ++p)
        {
            tap[p] = V::load (h + p * V::width);
            V::pin (tap[p]);
        }
        for (int o = 0; o < Outputs; ++o)
        {
            const int at = -o * Spacing;
            if constexpr (parts >= 1)
                acc[o][0] = V::add (acc[o][0], V::mul (signal (at), tap[0]));
            if constexpr (parts >= 2)
                acc[o][1] = V::add (acc[o][1], V::mul (signal (at + samplesPerVector), tap[1]));
            if constexpr (parts >= 3)
                acc[o][2] = V::add (acc[o][2], V::mul (signal (at + 2 * samplesPerVector), tap[2]));
            if constexpr (parts >= 4)
                acc[o][3] = V::add (acc[o][3], V::mul (signal (at + 3 * samplesPerVector), tap[3]));
        }

        signalStep += stepSize;
        if constexpr (V::carriesWindow)
            if (s + 1 < steps)
                for (int j = 0; j < span; ++j)
                    window[j] = j + advance < span ? window[j + advance] : point (j);
    }

    // The products left out went to their own partial sums (lanes), which the
    // portable kernels never touch: clearing those lanes once gives their +0.0.
    for (int o = 0; o < Outputs; ++o)
    {
        if constexpr (parts >= 1)
            acc[o][0] = V::template keep<keptLanes<V::width, Lanes, Kept> (0)> (acc[o][0]);
        if constexpr (parts >= 2)
            acc[o][1] = V::template keep<keptLanes<V::width, Lanes, Kept> (1)> (acc[o][1]);
        if constexpr (parts >= 3)
            acc[o][2] = V::template keep<keptLanes<V::width, Lanes, Kept> (2)> (acc[o][2]);
        if constexpr (parts >= 4)
            acc[o][3] = V::template keep<keptLanes<V::width, Lanes, Kept> (3)> (acc[o][3]);
    }

    combineOutputs<V, Lanes, Outputs, parts> (acc, sums);
}

// The last `remaining` (< a full pass) outputs, in one pass of that many.
template <typename V, int Lanes, unsigned Kept, int Spacing, int Outputs>
inline void windowTail (const double* first, int remaining, const double* taps, int steps, double* sums) noexcept
{
    if (remaining == Outputs)
        windowPass<V, Lanes, Kept, Spacing, Outputs> (first, taps, steps, sums);
    else if constexpr (Outputs > 1)
        windowTail<V, Lanes, Kept, Spacing, Outputs - 1> (first, remaining, taps, steps, sums);
}

template <typename V, int Lanes, unsigned Kept, int Spacing, int Outputs>
inline void windowSums (const double* first, int count, const double* taps, int tapCount, double* sums) noexcept
{
    constexpr int stride = Spacing * Lanes;
    const int steps = (tapCount + 7) / 8;
    if (steps <= 0)
    {
        for (int i = 0; i < count * Lanes; ++i)
            sums[i] = 0.0;
        return;
    }
    int done = 0;
    for (; done + Outputs <= count; done += Outputs)
        windowPass<V, Lanes, Kept, Spacing, Outputs> (first - done * stride, taps, steps, sums + done * Lanes);
    if constexpr (Outputs > 1)
        if (done < count)
            windowTail<V, Lanes, Kept, Spacing, Outputs - 1> (first - done * stride, count - done, taps, steps,
                                                              sums + done * Lanes);
}

// Picks the instantiation for the spacings the filters use (1 for runs of
// outputs, 2 and 4 for the Eco decimators, 0 for a single output).
template <typename V, int Lanes, unsigned Kept, int Outputs>
inline void windowSumsSpaced (const double* first, int count, int spacing, const double* taps, int tapCount,
                              double* sums) noexcept
{
    switch (count == 1 ? 0 : spacing)
    {
        case 0:
            for (int i = 0; i < count; ++i)
                windowSums<V, Lanes, Kept, 0, 1> (first - i * spacing * Lanes, 1, taps, tapCount, sums + i * Lanes);
            break;
        case 1:
            windowSums<V, Lanes, Kept, 1, Outputs> (first, count, taps, tapCount, sums);
            break;
        case 2:
            windowSums<V, Lanes, Kept, 2, Outputs> (first, count, taps, tapCount, sums);
            break;
        case 4:
            windowSums<V, Lanes, Kept, 4, Outputs> (first, count, taps, tapCount, sums);
            break;
        default:
            for (int i = 0; i < count; ++i)
                windowSums<V, Lanes, Kept, 0, 1> (first - i * spacing * Lanes, 1, taps, tapCount, sums + i * Lanes);
            break;
    }
}

// Picks the instantiation for one of the three product patterns the filters use.
template <typename V, int Lanes, int Outputs>
inline void windowSumsFor (const double* first, int count, int spacing, const double* taps, int tapCount,
                           unsigned keptProducts, double* sums) noexcept
{
    if (keptProducts == 0xeeu)
        windowSumsSpaced<V, Lanes, 0xeeu, Outputs> (first, count, spacing, taps, tapCount, sums);
    else if (keptProducts == 0xaau)
        windowSumsSpaced<V, Lanes, 0xaau, Outputs> (first, count, spacing, taps, tapCount, sums);
    else
        windowSumsSpaced<V, Lanes, 0xffu, Outputs> (first, count, spacing, taps, tapCount, sums);
}

#pragma GCC diagnostic pop
