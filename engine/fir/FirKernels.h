#pragma once

// FIR dot products for the oversampling filters and the Live correction filter.
//
// One template serves both sample types, so that a lane of an S_Sample result
// is bit-identical to the double result on the same signal: products are taken
// in whole steps of 8 entries; product j of every step (j = 0..7) goes to
// partial sum j, and the partial sums are combined as
//     ((s6 + s4) + (s2 + s0)) + ((s7 + s5) + (s3 + s1)).
// For doubles this is four two-lane partial sums (entries 0-1, 2-3, 4-5, 6-7),
// combined pairwise and then lane 0 + lane 1.
//
// Because of the whole steps, both arrays must hold n rounded up to a multiple
// of 8 entries, the extra ones zero (AlignedArray keeps such a zeroed tail).

#include "engine/primitives/SampleTypes.h"

#include <cstdint>

namespace lustre::dsp
{
namespace firdetail
{
    // Bit j of Mask says whether entry j of each step of 8 takes part.
    template <unsigned Mask, typename T>
    inline T maskedDotProduct (const T* signal, const double* taps, int n) noexcept
    {
        T s0 {}, s1 {}, s2 {}, s3 {}, s4 {}, s5 {}, s6 {}, s7 {};
        for (int i = 0; i < n; i += 8)
        {
            const T* x = signal + i;
            const double* h = taps + i;
            if constexpr ((Mask & 0x01u) != 0)
                s0 += x[0] * h[0];
            if constexpr ((Mask & 0x02u) != 0)
                s1 += x[1] * h[1];
            if constexpr ((Mask & 0x04u) != 0)
                s2 += x[2] * h[2];
            if constexpr ((Mask & 0x08u) != 0)
                s3 += x[3] * h[3];
            if constexpr ((Mask & 0x10u) != 0)
                s4 += x[4] * h[4];
            if constexpr ((Mask & 0x20u) != 0)
                s5 += x[5] * h[5];
            if constexpr ((Mask & 0x40u) != 0)
                s6 += x[6] * h[6];
            if constexpr ((Mask & 0x80u) != 0)
                s7 += x[7] * h[7];
        }
        return ((s6 + s4) + (s2 + s0)) + ((s7 + s5) + (s3 + s1));
    }

    constexpr unsigned everyTap = 0xffu;
    constexpr unsigned oddTaps = 0xaau;   // 1, 3, 5, 7
    constexpr unsigned offMultiplesOfFour = 0xeeu;   // 1, 2, 3, 5, 6, 7
}   // namespace firdetail

// Sum of signal[i] * taps[i] for i < n (in whole steps of 8).
inline double firDotProduct (const double* a, const double* b, int n) noexcept
{
    return firdetail::maskedDotProduct<firdetail::everyTap> (a, b, n);
}

inline S_Sample firDotProduct (const S_Sample* signal, const double* taps, int n) noexcept
{
    return firdetail::maskedDotProduct<firdetail::everyTap> (signal, taps, n);
}

// Every tap, each stereo sample times its double tap.
inline S_Sample firDotProductStereo (const S_Sample* signal, const double* taps, int n) noexcept
{
    return firdetail::maskedDotProduct<firdetail::everyTap> (signal, taps, n);
}

// A halfband filter: only the odd taps and the centre tap n/2 are non-zero
// (the centre is counted once when it is odd itself).
template <typename T>
inline T firDotProductHalfband (const T* signal, const double* taps, int n) noexcept
{
    const int centre = n / 2;
    const T sum = firdetail::maskedDotProduct<firdetail::oddTaps> (signal, taps, n);
    return (centre % 2) != 0 ? sum : sum + signal[centre] * taps[centre];
}

// A quarter-band (Nyquist) filter: the taps at multiples of 4 are zero except
// the centre tap n/2.
template <typename T>
inline T firDotProductQuarterband (const T* signal, const double* taps, int n) noexcept
{
    const int centre = n / 2;
    const T sum = firdetail::maskedDotProduct<firdetail::offMultiplesOfFour> (signal, taps, n);
    return (centre % 4) != 0 ? sum : sum + signal[centre] * taps[centre];
}
}   // namespace lustre::dsp
