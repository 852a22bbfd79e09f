// The window sums on 512-bit vectors: everything after the includes is built
// for the vector512 target (InstructionSets.h), without fused multiply-add
// contraction, and runs only where the processor has it. Everything but the
// entry points stays local to this file, so no code built for AVX-512 can stand
// in for shared inline code elsewhere.

#include "engine/fir/FirKernelPaths.h"
#include "engine/primitives/InstructionSets.h"

#include <immintrin.h>

#include <type_traits>

#if defined(__FMA__) || defined(__FAST_MATH__)
#error "the FIR kernels must give the portable kernels' bits: no fused multiply-add, no fast-math"
#endif

namespace lustre::dsp
{
LUSTRE_BEGIN_VECTOR512

namespace
{
    struct Vector512
    {
        using Reg = __m512d;
        static constexpr int width = 8;
        // Thirty-two registers: eight outputs in flight keep the adders busy while
        // every tap vector is loaded once per pass, the short filters' too (with
        // the passes inline, their set-up no longer favours fewer outputs).
        static constexpr int stereoOutputs = 8;
        static constexpr int monoOutputs = 8;
        static constexpr bool carriesWindow = true;
        // Vectors of outputs per pass of a decimator's taps.
        static constexpr int decimatorGroups = 2;
        static constexpr bool groupedCombine = true;

        static Reg zero() noexcept { return _mm512_setzero_pd(); }
        static Reg load (const double* p) noexcept { return _mm512_loadu_pd (p); }
        static Reg add (Reg a, Reg b) noexcept { return _mm512_add_pd (a, b); }

        static Reg mul (Reg a, Reg b) noexcept { return _mm512_mul_pd (a, b); }
        static Reg broadcast (double x) noexcept { return _mm512_set1_pd (x); }
        static void store (double* p, Reg r) noexcept { _mm512_storeu_pd (p, r); }

        // The masked lanes come out as +0.0, whatever the signal holds.
        template <unsigned LaneBits>
        static Reg keep (Reg r) noexcept
        {
            if constexpr (LaneBits == 0xffu)
                return r;
            else
                return _mm512_maskz_mov_pd (static_cast<__mmask8> (LaneBits), r);
        }

        static void pin (Reg& r) noexcept { asm("" : "+v"(r)); }

        // Quarters (pairs of lanes) picked from a and b as _mm512_shuffle_f64x2 picks
        // them (the zero-masked form, for the same header warning as below).
        template <int Pick>
        static Reg shuffleQuarters (Reg a, Reg b) noexcept
        {
            return _mm512_maskz_shuffle_f64x2 (0xff, a, b, Pick);
        }

        // The lower and upper four lanes (the masked extraction: the plain forms trip
        // a false uninitialised-value warning inside the compiler's own header).
        static __m256d lowerHalf (Reg r) noexcept
        {
            return _mm512_mask_extractf64x4_pd (_mm256_setzero_pd(), 0xff, r, 0);
        }
        static __m256d upperHalf (Reg r) noexcept
        {
            return _mm512_mask_extractf64x4_pd (_mm256_setzero_pd(), 0xff, r, 1);
        }

        // (s0 .. s7) in one vector: ((s6 + s4) + (s2 + s0)) + ((s7 + s5) + (s3 + s1)).
        static void combineMono (const Reg* acc, double* out) noexcept
        {
            const __m256d lowHalf = lowerHalf (acc[0]);
            const __m256d highHalf = upperHalf (acc[0]);
            const __m128d low = _mm_add_pd (_mm256_extractf128_pd (lowHalf, 1), _mm256_castpd256_pd128 (lowHalf));
            const __m128d high = _mm_add_pd (_mm256_extractf128_pd (highHalf, 1), _mm256_castpd256_pd128 (highHalf));
            const __m128d both = _mm_add_pd (high, low);
            *out = _mm_cvtsd_f64 (_mm_add_sd (both, _mm_unpackhi_pd (both, both)));
        }

        // Eight outputs a..h, each (s0 .. s7): pairs of lanes are added across
        // outputs with 128-bit shuffles, in the same order as combineMono.
        static void combineMono8 (const Reg (*acc)[1], double* out) noexcept
        {
            Reg halves[4];   // per output: (s2 + s0, s3 + s1, s6 + s4, s7 + s5), two outputs a vector
            for (int i = 0; i < 4; ++i)
            {
                const Reg a = acc[2 * i][0], b = acc[2 * i + 1][0];
                halves[i] = _mm512_add_pd (shuffleQuarters<_MM_SHUFFLE (3, 1, 3, 1)> (a, b),
                                           shuffleQuarters<_MM_SHUFFLE (2, 0, 2, 0)> (a, b));
            }
            Reg results[2];
            for (int i = 0; i < 2; ++i)
            {
                // Per output: ((s6 + s4) + (s2 + s0), (s7 + s5) + (s3 + s1)), four outputs a vector.
                const Reg both =
                    _mm512_add_pd (shuffleQuarters<_MM_SHUFFLE (3, 1, 3, 1)> (halves[2 * i], halves[2 * i + 1]),
                                   shuffleQuarters<_MM_SHUFFLE (2, 0, 2, 0)> (halves[2 * i], halves[2 * i + 1]));
                results[i] = _mm512_add_pd (both, _mm512_maskz_permute_pd (0xff, both, 0x55));
            }
            const __m512i evens = _mm512_set_epi64 (14, 12, 10, 8, 6, 4, 2, 0);
            _mm512_storeu_pd (out, _mm512_permutex2var_pd (results[0], evens, results[1]));
        }

        // Four stereo outputs, each (s0 s1 s2 s3), (s4 s5 s6 s7) in pairs of lanes.
        static void combineStereo4 (const Reg (*acc)[2], double* out) noexcept
        {
            Reg both[2];   // per output: ((s6 + s4) + (s2 + s0), (s7 + s5) + (s3 + s1)), two outputs a vector
            for (int i = 0; i < 2; ++i)
            {
                const Reg* a = acc[2 * i];
                const Reg* b = acc[2 * i + 1];
                const Reg upper = _mm512_add_pd (shuffleQuarters<_MM_SHUFFLE (3, 2, 3, 2)> (a[1], b[1]),
                                                 shuffleQuarters<_MM_SHUFFLE (1, 0, 1, 0)> (a[1], b[1]));
                const Reg lower = _mm512_add_pd (shuffleQuarters<_MM_SHUFFLE (3, 2, 3, 2)> (a[0], b[0]),
                                                 shuffleQuarters<_MM_SHUFFLE (1, 0, 1, 0)> (a[0], b[0]));
                both[i] = _mm512_add_pd (upper, lower);
            }
            _mm512_storeu_pd (out, _mm512_add_pd (shuffleQuarters<_MM_SHUFFLE (2, 0, 2, 0)> (both[0], both[1]),
                                                  shuffleQuarters<_MM_SHUFFLE (3, 1, 3, 1)> (both[0], both[1])));
        }

        // Stereo pairs (s0 s1 s2 s3), (s4 s5 s6 s7), combined the same way lane by lane.
        static void combineStereo (const Reg* acc, double* out) noexcept
        {
            const __m256d upper = _mm256_add_pd (upperHalf (acc[1]), lowerHalf (acc[1]));
            const __m256d lower = _mm256_add_pd (upperHalf (acc[0]), lowerHalf (acc[0]));
            const __m256d both = _mm256_add_pd (upper, lower);
            _mm_storeu_pd (out, _mm_add_pd (_mm256_castpd256_pd128 (both), _mm256_extractf128_pd (both, 1)));
        }
    };

#include "engine/fir/FirDecimatorSumsBody.h"
#include "engine/fir/FirWindowSumsBody.h"
}   // namespace

void firpaths::monoSums512 (const double* first, int count, int spacing, const double* taps, int tapCount,
                            unsigned keptProducts, double* sums) noexcept
{
    windowSumsFor<Vector512, 1, Vector512::monoOutputs> (first, count, spacing, taps, tapCount, keptProducts, sums);
}

void firpaths::stereoSums512 (const double* first, int count, int spacing, const double* pairedTaps, int tapCount,
                              unsigned keptProducts, double* sums) noexcept
{
    windowSumsFor<Vector512, 2, Vector512::stereoOutputs> (first, count, spacing, pairedTaps, tapCount, keptProducts,
                                                           sums);
}

void firpaths::monoDecimatorSums512 (const double* const* phases, int factor, int count, const double* taps,
                                     int tapCount, double* sums) noexcept
{
    decimatorSumsFor<Vector512, 1, Vector512::decimatorGroups> (phases, factor, count, taps, tapCount, sums);
}

void firpaths::stereoDecimatorSums512 (const double* const* phases, int factor, int count, const double* taps,
                                       int tapCount, double* sums) noexcept
{
    decimatorSumsFor<Vector512, 2, Vector512::decimatorGroups> (phases, factor, count, taps, tapCount, sums);
}

LUSTRE_END_TARGET
}   // namespace lustre::dsp
