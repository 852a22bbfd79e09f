// The window sums on 256-bit vectors: everything after the includes is built
// for the vector256 target (InstructionSets.h), without fused multiply-add, and
// runs only where the processor has it. Everything but the entry points stays
// local to this file, so no code built for AVX2 can stand in for shared inline
// code elsewhere.

#include "engine/fir/FirKernelPaths.h"
#include "engine/primitives/InstructionSets.h"

#include <immintrin.h>

#include <type_traits>

#if defined(__FMA__) || defined(__FAST_MATH__)
#error "the FIR kernels must give the portable kernels' bits: no fused multiply-add, no fast-math"
#endif

namespace lustre::dsp
{
LUSTRE_BEGIN_VECTOR256

namespace
{
    struct Vector256
    {
        using Reg = __m256d;
        static constexpr int width = 4;
        // Two outputs keep eight accumulators and four tap vectors in the sixteen registers.
        static constexpr int stereoOutputs = 2;
        static constexpr int monoOutputs = 4;
        static constexpr bool carriesWindow = false;
        // Vectors of outputs per pass of a decimator's taps.
        static constexpr int decimatorGroups = 2;
        static constexpr bool groupedCombine = false;

        static Reg zero() noexcept { return _mm256_setzero_pd(); }
        static Reg load (const double* p) noexcept { return _mm256_loadu_pd (p); }
        static Reg add (Reg a, Reg b) noexcept { return _mm256_add_pd (a, b); }

        static Reg mul (Reg a, Reg b) noexcept { return _mm256_mul_pd (a, b); }
        static Reg broadcast (double x) noexcept { return _mm256_set1_pd (x); }
        static void store (double* p, Reg r) noexcept { _mm256_storeu_pd (p, r); }

        template <unsigned LaneBits>
        static Reg keep (Reg r) noexcept
        {
            if constexpr (LaneBits == 0xfu)
                return r;
            else
            {
                const __m256i bits = _mm256_set_epi64x ((LaneBits & 8u) != 0 ? -1 : 0, (LaneBits & 4u) != 0 ? -1 : 0,
                                                        (LaneBits & 2u) != 0 ? -1 : 0, (LaneBits & 1u) != 0 ? -1 : 0);
                return _mm256_and_pd (_mm256_castsi256_pd (bits), r);
            }
        }

        static void pin (Reg& r) noexcept { asm("" : "+x"(r)); }

        // (s0 s1 s2 s3), (s4 s5 s6 s7): ((s6 + s4) + (s2 + s0)) + ((s7 + s5) + (s3 + s1)).
        static void combineMono (const Reg* acc, double* out) noexcept
        {
            const __m128d low = _mm_add_pd (_mm256_extractf128_pd (acc[0], 1), _mm256_castpd256_pd128 (acc[0]));
            const __m128d high = _mm_add_pd (_mm256_extractf128_pd (acc[1], 1), _mm256_castpd256_pd128 (acc[1]));
            const __m128d both = _mm_add_pd (high, low);
            *out = _mm_cvtsd_f64 (_mm_add_sd (both, _mm_unpackhi_pd (both, both)));
        }

        // Stereo pairs (s0 s1), (s2 s3), (s4 s5), (s6 s7), combined the same way lane by lane.
        static void combineStereo (const Reg* acc, double* out) noexcept
        {
            const __m256d upper = _mm256_add_pd (acc[3], acc[2]);   // (s6 + s4, s7 + s5)
            const __m256d lower = _mm256_add_pd (acc[1], acc[0]);   // (s2 + s0, s3 + s1)
            const __m256d both = _mm256_add_pd (upper, lower);
            _mm_storeu_pd (out, _mm_add_pd (_mm256_castpd256_pd128 (both), _mm256_extractf128_pd (both, 1)));
        }
    };

#include "engine/fir/FirDecimatorSumsBody.h"
#include "engine/fir/FirWindowSumsBody.h"
}   // namespace

void firpaths::monoSums256 (const double* first, int count, int spacing, const double* taps, int tapCount,
                            unsigned keptProducts, double* sums) noexcept
{
    windowSumsFor<Vector256, 1, Vector256::monoOutputs> (first, count, spacing, taps, tapCount, keptProducts, sums);
}

void firpaths::stereoSums256 (const double* first, int count, int spacing, const double* pairedTaps, int tapCount,
                              unsigned keptProducts, double* sums) noexcept
{
    windowSumsFor<Vector256, 2, Vector256::stereoOutputs> (first, count, spacing, pairedTaps, tapCount, keptProducts,
                                                           sums);
}

void firpaths::monoDecimatorSums256 (const double* const* phases, int factor, int count, const double* taps,
                                     int tapCount, double* sums) noexcept
{
    decimatorSumsFor<Vector256, 1, Vector256::decimatorGroups> (phases, factor, count, taps, tapCount, sums);
}

void firpaths::stereoDecimatorSums256 (const double* const* phases, int factor, int count, const double* taps,
                                       int tapCount, double* sums) noexcept
{
    decimatorSumsFor<Vector256, 2, Vector256::decimatorGroups> (phases, factor, count, taps, tapCount, sums);
}

LUSTRE_END_TARGET
}   // namespace lustre::dsp
