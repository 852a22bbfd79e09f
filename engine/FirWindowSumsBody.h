#pragma once

// The body of the vector window sums, written once for every vector width.
//
// Only the sources built for one instruction set include this, inside their own
// anonymous namespace, after <immintrin.h>; the policy type they pass in (V)
// holds the vector operations:
//   Reg, width (doubles per vector), zero(), load(p), add(a, b),
//   mulKept<LaneBits>(a, b)  the lane-wise product, lanes outside LaneBits +0.0,
//   pin(r)                   keeps r in a register,
//   combineMono(acc, out), combineStereo(acc, out)  the partial sums of one
//                            output, combined in the portable kernels' order,
//   monoOutputs, stereoOutputs  how many outputs one pass of the taps serves.
//
// Arithmetic: product j of every step of 8 taps goes to partial sum j, exactly as
// in FirKernels.h. A vector of the accumulators holds several neighbouring
// partial sums (one per lane, or one left/right pair per two lanes), so every
// addition is the portable one. What differs is only the schedule: each pass
// loads a step's taps into registers once and applies them to several outputs,
// whose independent additions hide each other's latency.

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

// `Outputs` consecutive outputs in one pass of the taps. Output o reads
// first - o * stride (stride in doubles); sums get Lanes doubles per output.
template <typename V, int Lanes, unsigned Kept, int Outputs>
inline void windowPass (const double* first, int stride, const double* taps, int steps, double* sums) noexcept
{
    using Reg = typename V::Reg;
    constexpr int stepSize = 8 * Lanes;
    constexpr int parts = stepSize / V::width;

    Reg acc[Outputs][parts];
    for (int o = 0; o < Outputs; ++o)
        for (int p = 0; p < parts; ++p)
            acc[o][p] = V::zero();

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
            const double* const x = first - o * stride + s * stepSize;
            if constexpr (parts >= 1)
                acc[o][0] = V::add (acc[o][0], V::template mulKept<keptLanes<V::width, Lanes, Kept> (0)> (V::load (x), tap[0]));
            if constexpr (parts >= 2)
                acc[o][1] = V::add (acc[o][1], V::template mulKept<keptLanes<V::width, Lanes, Kept> (1)> (V::load (x + V::width), tap[1]));
            if constexpr (parts >= 3)
                acc[o][2] = V::add (acc[o][2], V::template mulKept<keptLanes<V::width, Lanes, Kept> (2)> (V::load (x + 2 * V::width), tap[2]));
            if constexpr (parts >= 4)
                acc[o][3] = V::add (acc[o][3], V::template mulKept<keptLanes<V::width, Lanes, Kept> (3)> (V::load (x + 3 * V::width), tap[3]));
        }
    }

    for (int o = 0; o < Outputs; ++o)
    {
        if constexpr (Lanes == 1)
            V::combineMono (acc[o], sums + o);
        else
            V::combineStereo (acc[o], sums + 2 * o);
    }
}

// The last `remaining` (< a full pass) outputs, in one pass of that many.
template <typename V, int Lanes, unsigned Kept, int Outputs>
inline void windowTail (const double* first, int remaining, int stride, const double* taps, int steps, double* sums) noexcept
{
    if (remaining == Outputs)
        windowPass<V, Lanes, Kept, Outputs> (first, stride, taps, steps, sums);
    else if constexpr (Outputs > 1)
        windowTail<V, Lanes, Kept, Outputs - 1> (first, remaining, stride, taps, steps, sums);
}

template <typename V, int Lanes, unsigned Kept, int Outputs>
inline void windowSums (const double* first, int count, int spacing, const double* taps, int tapCount, double* sums) noexcept
{
    const int stride = spacing * Lanes;
    const int steps = (tapCount + 7) / 8;
    int done = 0;
    for (; done + Outputs <= count; done += Outputs)
        windowPass<V, Lanes, Kept, Outputs> (first - done * stride, stride, taps, steps, sums + done * Lanes);
    if constexpr (Outputs > 1)
        if (done < count)
            windowTail<V, Lanes, Kept, Outputs - 1> (first - done * stride, count - done, stride, taps, steps, sums + done * Lanes);
}

// Picks the instantiation for one of the three product patterns the filters use.
template <typename V, int Lanes, int Outputs>
inline void windowSumsFor (const double* first, int count, int spacing, const double* taps, int tapCount,
                           unsigned keptProducts, double* sums) noexcept
{
    if (keptProducts == 0xeeu)
        windowSums<V, Lanes, 0xeeu, Outputs> (first, count, spacing, taps, tapCount, sums);
    else if (keptProducts == 0xaau)
        windowSums<V, Lanes, 0xaau, Outputs> (first, count, spacing, taps, tapCount, sums);
    else
        windowSums<V, Lanes, 0xffu, Outputs> (first, count, spacing, taps, tapCount, sums);
}
