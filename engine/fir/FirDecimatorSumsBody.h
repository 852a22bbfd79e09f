#pragma once

// The body of the vector sums of a Nyquist decimator (Eco's filters), written
// once for every vector width.
//
// Each source that builds it for one instruction set includes this inside its
// own anonymous namespace, after the intrinsics it uses, with a policy type (V)
// holding Reg, width (doubles per vector), zero(), load(p), add(a, b), mul(a, b),
// broadcast(x) and store(p, r).
//
// The decimator keeps its input split by phase (Oversampling.h): buffer q holds
// sample q of every group of `Factor` input samples, groups in time order. Seen
// that way, tap t = 8 s + p of output j reads sample q = (Factor - p % Factor) %
// Factor of group j - p / Factor - (8 / Factor) s - (q > 0), and neighbouring
// outputs read neighbouring groups. So the lanes of a vector hold neighbouring
// outputs, never neighbouring taps: each lane adds exactly the products its
// output adds in the portable kernel (FirKernels.h), product p of every step of
// 8 into partial sum p, steps in order, and the partial sums are combined in the
// portable order, the structural zeros (p % Factor == 0) as the portable +0.0.
// Nothing crosses lanes, and no product of a structural zero is ever taken.

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-conversion"

// `Groups` vectors of neighbouring outputs from output `first` on, into `out`.
template <typename V, int Lanes, int Factor, int Groups>
inline void decimatorPass (const double* const* phases, int first, const double* taps, int steps, int centreDelay,
                           double centreTap, double* out) noexcept
{
    using Reg = typename V::Reg;
    constexpr int outputsPerVector = V::width / Lanes;
    constexpr int groupsPerStep = 8 / Factor;

    Reg acc[Groups][8];
    for (int g = 0; g < Groups; ++g)
        for (int p = 0; p < 8; ++p)
            acc[g][p] = V::zero();

    auto addProducts = [&] (auto product, int s) noexcept
    {
        constexpr int p = decltype (product)::value;
        if constexpr (p % Factor != 0)
        {
            constexpr int phase = Factor - p % Factor;
            const double* const source = phases[phase] + (first - p / Factor - 1 - groupsPerStep * s) * Lanes;
            const Reg tap = V::broadcast (taps[8 * s + p]);
            for (int g = 0; g < Groups; ++g)
                acc[g][p] = V::add (acc[g][p], V::mul (V::load (source + g * outputsPerVector * Lanes), tap));
        }
    };

#pragma GCC unroll 1
    for (int s = 0; s < steps; ++s)
    {
        addProducts (std::integral_constant<int, 1> {}, s);
        addProducts (std::integral_constant<int, 2> {}, s);
        addProducts (std::integral_constant<int, 3> {}, s);
        addProducts (std::integral_constant<int, 5> {}, s);
        addProducts (std::integral_constant<int, 6> {}, s);
        addProducts (std::integral_constant<int, 7> {}, s);
    }

    const Reg centre = V::broadcast (centreTap);
    for (int g = 0; g < Groups; ++g)
    {
        const Reg* const s = acc[g];
        const Reg sum = V::add (V::add (V::add (s[6], s[4]), V::add (s[2], s[0])),
                                V::add (V::add (s[7], s[5]), V::add (s[3], s[1])));
        const int offset = g * outputsPerVector * Lanes;
        const Reg delayed = V::load (phases[0] + (first - centreDelay) * Lanes + offset);
        V::store (out + offset, V::add (sum, V::mul (delayed, centre)));
    }
}

template <typename V, int Lanes, int Factor, int Groups>
inline void decimatorSums (const double* const* phases, int count, const double* taps, int tapCount,
                           double* sums) noexcept
{
    constexpr int outputsPerVector = V::width / Lanes;
    const int steps = (tapCount + 7) / 8;
    const int centre = tapCount / 2;
    const int centreDelay = centre / Factor;
    const double centreTap = taps[centre];

    int done = 0;
    for (; done + Groups * outputsPerVector <= count; done += Groups * outputsPerVector)
        decimatorPass<V, Lanes, Factor, Groups> (phases, done, taps, steps, centreDelay, centreTap,
                                                 sums + done * Lanes);
    for (; done + outputsPerVector <= count; done += outputsPerVector)
        decimatorPass<V, Lanes, Factor, 1> (phases, done, taps, steps, centreDelay, centreTap, sums + done * Lanes);
    if (done < count)
    {
        // The last outputs in a whole vector (the phases have room beyond the
        // block for its reads); only those asked for are kept.
        double last[V::width];
        decimatorPass<V, Lanes, Factor, 1> (phases, done, taps, steps, centreDelay, centreTap, last);
        for (int i = 0; i < (count - done) * Lanes; ++i)
            sums[done * Lanes + i] = last[i];
    }
}

template <typename V, int Lanes, int Groups>
inline void decimatorSumsFor (const double* const* phases, int factor, int count, const double* taps, int tapCount,
                              double* sums) noexcept
{
    if (factor == 4)
        decimatorSums<V, Lanes, 4, Groups> (phases, count, taps, tapCount, sums);
    else
        decimatorSums<V, Lanes, 2, Groups> (phases, count, taps, tapCount, sums);
}

#pragma GCC diagnostic pop
