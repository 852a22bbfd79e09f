#pragma once

// Four biquad sections of one signal path side by side in one vector (512 bits
// for S_Sample, 256 for double), each lane (or lane pair) with its own
// coefficients and state, ticked together on four inputs. Each lane does the
// arithmetic of BiquadRegisters::tick term for term, so the bits are those of
// the sections run one by one; one tick takes half the instructions of two
// StereoBiquadPair (or BiquadPairRegisters) ticks.
//
// Built for the 512-bit target like StereoBiquadPair: only the chains' wide
// builds may use it.

#include "engine/filters/FilterSections.h"
#include "engine/primitives/InstructionSets.h"
#include "engine/primitives/SampleTypes.h"

#include <immintrin.h>

namespace lustre::dsp
{
LUSTRE_BEGIN_VECTOR512

// The vector of four samples of one type, and its lane helpers.
template <typename T>
struct SampleQuad;

template <>
struct SampleQuad<S_Sample>
{
    typedef double Vector __attribute__ ((vector_size (64)));
    // One integer per double of Vector; perSection gives each section's lanes its value.
    typedef long long Lanes __attribute__ ((vector_size (64)));
    static constexpr Lanes perSection (long long a, long long b, long long c, long long d) noexcept
    {
        return Lanes { a, a, b, b, c, c, d, d };
    }

    static Vector join (S_Sample a, S_Sample b, S_Sample c, S_Sample d) noexcept
    {
        return (Vector) _mm512_insertf64x4 (_mm512_castpd256_pd512 (pair (a, b)), pair (c, d), 1);
    }
    template <int Index>
    static S_Sample lane (Vector v) noexcept
    {
        return S_Sample (_mm256_extractf128_pd (_mm512_extractf64x4_pd ((__m512d) v, Index / 2), Index % 2));
    }
    // (first, v's lanes 0 and 1, last): each section takes what the one before it
    // gave. One lane-crossing shuffle on the way from v, the ends joined first.
    static Vector shiftIn (S_Sample first, Vector v, S_Sample last) noexcept
    {
        const __m512d ends = _mm512_castpd256_pd512 (pair (first, last));
        const __m512i order = _mm512_set_epi64 (11, 10, 3, 2, 1, 0, 9, 8);
        return (Vector) _mm512_permutex2var_pd ((__m512d) v, order, ends);
    }

private:
    static __m256d pair (S_Sample a, S_Sample b) noexcept
    {
        return _mm256_insertf128_pd (_mm256_castpd128_pd256 (a.v), b.v, 1);
    }
};

template <>
struct SampleQuad<double>
{
    typedef double Vector __attribute__ ((vector_size (32)));
    typedef long long Lanes __attribute__ ((vector_size (32)));
    static constexpr Lanes perSection (long long a, long long b, long long c, long long d) noexcept
    {
        return Lanes { a, b, c, d };
    }

    static Vector join (double a, double b, double c, double d) noexcept { return Vector { a, b, c, d }; }
    template <int Index>
    static double lane (Vector v) noexcept
    {
        return v[Index];
    }
    static Vector shiftIn (double first, Vector v, double last) noexcept
    {
        const __m256d ends = _mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_set_sd (first)), _mm_set_sd (last), 1);
        const __m256i order = _mm256_set_epi64x (6, 1, 0, 4);
        return (Vector) _mm256_permutex2var_pd ((__m256d) v, order, ends);
    }
};

template <typename T>
struct BiquadQuadRegisters
{
    using Quad = SampleQuad<T>;
    using Vector = typename Quad::Vector;

    BiquadQuadRegisters (const Biquad<T>& a, const Biquad<T>& b, const Biquad<T>& c, const Biquad<T>& d) noexcept
        : b0 (all (a.b0, b.b0, c.b0, d.b0)), b1 (all (a.b1, b.b1, c.b1, d.b1)), b2 (all (a.b2, b.b2, c.b2, d.b2)),
          a1 (all (a.a1, b.a1, c.a1, d.a1)), a2 (all (a.a2, b.a2, c.a2, d.a2)),
          x1 (Quad::join (a.x1, b.x1, c.x1, d.x1)), x2 (Quad::join (a.x2, b.x2, c.x2, d.x2)),
          y1 (Quad::join (a.y1, b.y1, c.y1, d.y1)), y2 (Quad::join (a.y2, b.y2, c.y2, d.y2))
    {
    }

    LUSTRE_ALWAYS_INLINE Vector tick (Vector x) noexcept
    {
        const Vector y = output (x);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    // The same tick, where only the sections whose lanes are set in `running`
    // take the sample: the others keep their state, whatever their lanes give.
    LUSTRE_ALWAYS_INLINE Vector tick (Vector x, typename Quad::Lanes running) noexcept
    {
        const Vector y = output (x);
        x2 = running ? x1 : x2;
        x1 = running ? x : x1;
        y2 = running ? y1 : y2;
        y1 = running ? y : y1;
        return y;
    }

    void save (Biquad<T>& a, Biquad<T>& b, Biquad<T>& c, Biquad<T>& d) const noexcept
    {
        saveLane<0> (a);
        saveLane<1> (b);
        saveLane<2> (c);
        saveLane<3> (d);
    }

    Vector b0, b1, b2, a1, a2;
    Vector x1, x2, y1, y2;

private:
    LUSTRE_ALWAYS_INLINE Vector output (Vector x) const noexcept
    {
        return b0 * x + b1 * x1 + b2 * x2 + a1 * y1 + a2 * y2;
    }

    static Vector all (double a, double b, double c, double d) noexcept
    {
        return Quad::join (T (a), T (b), T (c), T (d));
    }

    template <int Index>
    void saveLane (Biquad<T>& s) const noexcept
    {
        s.x1 = Quad::template lane<Index> (x1);
        s.x2 = Quad::template lane<Index> (x2);
        s.y1 = Quad::template lane<Index> (y1);
        s.y2 = Quad::template lane<Index> (y2);
    }
};

LUSTRE_END_TARGET
}   // namespace lustre::dsp
