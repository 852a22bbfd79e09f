#pragma once

// Two biquad sections of one signal held side by side in one 128-bit vector,
// each with its own coefficients and state, ticked together on a pair of
// inputs. Each lane does the arithmetic of BiquadRegisters::tick term for
// term, so pairing two independent sections of a mono path halves their
// instructions without changing a bit. (A stereo pair already fills the
// vector; SamplePair is defined for double only.)

#include "engine/filters/FilterSections.h"
#include "engine/primitives/InstructionSets.h"
#include "engine/primitives/SampleTypes.h"

namespace lustre::dsp
{
template <typename T>
struct SamplePair;

template <>
struct SamplePair<double>
{
    typedef double Vector __attribute__ ((vector_size (16)));

    static Vector join (double a, double b) noexcept { return Vector { a, b }; }
    static double first (Vector v) noexcept { return v[0]; }
    static double second (Vector v) noexcept { return v[1]; }
    static Vector sqrt (Vector v) noexcept { return (Vector) _mm_sqrt_pd ((__m128d) v); }
};

template <typename T>
struct BiquadPairRegisters
{
    using Pair = SamplePair<T>;
    using Vector = typename Pair::Vector;

    BiquadPairRegisters (const Biquad<T>& a, const Biquad<T>& b) noexcept
        : b0 (both (a.b0, b.b0)), b1 (both (a.b1, b.b1)), b2 (both (a.b2, b.b2)), a1 (both (a.a1, b.a1)),
          a2 (both (a.a2, b.a2)), x1 (Pair::join (a.x1, b.x1)), x2 (Pair::join (a.x2, b.x2)),
          y1 (Pair::join (a.y1, b.y1)), y2 (Pair::join (a.y2, b.y2))
    {
    }

    LUSTRE_ALWAYS_INLINE Vector tick (Vector x) noexcept
    {
        const Vector y = b0 * x + b1 * x1 + b2 * x2 + a1 * y1 + a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    void save (Biquad<T>& a, Biquad<T>& b) const noexcept
    {
        a.x1 = Pair::first (x1);
        a.x2 = Pair::first (x2);
        a.y1 = Pair::first (y1);
        a.y2 = Pair::first (y2);
        b.x1 = Pair::second (x1);
        b.x2 = Pair::second (x2);
        b.y1 = Pair::second (y1);
        b.y2 = Pair::second (y2);
    }

    static Vector both (double a, double b) noexcept { return Pair::join (T (a), T (b)); }

    Vector b0, b1, b2, a1, a2;
    Vector x1, x2, y1, y2;
};
}   // namespace lustre::dsp
