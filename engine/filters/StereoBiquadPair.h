#pragma once

// Two biquad sections of a stereo signal side by side in one 256-bit vector,
// each lane pair with its own coefficients and state: BiquadPairRegisters for
// S_Sample. Each lane does the arithmetic of BiquadRegisters::tick term for
// term, so the bits are those of the sections run one by one.
//
// Everything here is built for 256-bit vectors (a 256-bit value cannot even be
// passed around in code built without them), so only code built with 32 vector
// registers (the chains' wide builds, see wideChainRegistersInUse) may use it.

#include "engine/filters/FilterSections.h"
#include "engine/primitives/InstructionSets.h"
#include "engine/primitives/SampleTypes.h"

namespace lustre::dsp
{
LUSTRE_BEGIN_VECTOR512

struct StereoBiquadPair
{
    typedef double Vector __attribute__ ((vector_size (32)));
    using Pair = StereoBiquadPair;   // the lane helpers, as SamplePair gives them

    static Vector join (S_Sample a, S_Sample b) noexcept { return __builtin_shufflevector (a.v, b.v, 0, 1, 2, 3); }
    static S_Sample first (Vector v) noexcept { return S_Sample (__builtin_shufflevector (v, v, 0, 1)); }
    static S_Sample second (Vector v) noexcept { return S_Sample (__builtin_shufflevector (v, v, 2, 3)); }

    StereoBiquadPair (const Biquad<S_Sample>& a, const Biquad<S_Sample>& b) noexcept
        : b0 (both (a.b0, b.b0)), b1 (both (a.b1, b.b1)), b2 (both (a.b2, b.b2)), a1 (both (a.a1, b.a1)),
          a2 (both (a.a2, b.a2)), x1 (join (a.x1, b.x1)), x2 (join (a.x2, b.x2)), y1 (join (a.y1, b.y1)),
          y2 (join (a.y2, b.y2))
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

    void save (Biquad<S_Sample>& a, Biquad<S_Sample>& b) const noexcept
    {
        a.x1 = first (x1);
        a.x2 = first (x2);
        a.y1 = first (y1);
        a.y2 = first (y2);
        b.x1 = second (x1);
        b.x2 = second (x2);
        b.y1 = second (y1);
        b.y2 = second (y2);
    }

    static Vector both (double a, double b) noexcept { return join (S_Sample (a), S_Sample (b)); }

    Vector b0, b1, b2, a1, a2;
    Vector x1, x2, y1, y2;
};

LUSTRE_END_TARGET
}   // namespace lustre::dsp
