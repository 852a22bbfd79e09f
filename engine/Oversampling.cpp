/*
 * Provides the FIR arithmetic behind oversampling: a windowed-sinc designer, two fixed coefficient
 * tables for short 2x and 4x filters, dot-product kernels in a portable form and a 256-bit AVX
 * form, and the HalfbandFir and ShortOversamplingFilter templates for double and S_Sample. The
 * filters write their input into a history, then ask windowSums or firDotProductHalfband for one
 * sum per output. windowSums takes the AVX kernels only when useWide() holds, that is when the
 * processor reports AVX and the process-wide wideKernelsEnabled flag is set; otherwise it calls
 * the portable firDotProduct functions. The wide kernels walk the taps eight at a time, which is
 * why FirTapSet pads its storage to a multiple of 8.
 */
#include "engine/Oversampling.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include <immintrin.h>

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

// Sum of seven cosines of t. windowedSincDesign passes t = i / (numTaps - 1), so t runs from 0 at
// the first tap to 1 at the last.
double sevenTermWindow (double t) noexcept
{
    return 0.2712203605850388
           - 0.4334446123274422 * std::cos (2.0 * pi * t)
           + 0.2180041228929303 * std::cos (4.0 * pi * t)
           - 0.06578534329560609 * std::cos (6.0 * pi * t)
           + 0.01076186730534183 * std::cos (8.0 * pi * t)
           - 0.0007700127105808265 * std::cos (10.0 * pi * t)
           + 0.00001368088305992921 * std::cos (12.0 * pi * t);
}

double sinc (double u) noexcept
{
    // u = 0 gets its limit value 1, which the division below cannot give because it would be 0 /
    // 0.
    if (u == 0.0)
        return 1.0;
    if (u == std::floor (u))
        return 0.0;   // exact zeros keep the halfband taps exactly zero
    return std::sin (pi * u) / (pi * u);
}

// The coefficient tables are single-precision values; the literals below read
// back to exactly those floats, which are then widened.
template <std::size_t Size>
struct EcoTable
{
    // Zero-initialised, so every entry the make functions leave untouched stays exactly 0.
    double values[Size] {};
};

// Mirrors the 16 listed values to both sides of the centre at odd distances 1, 3, ..., 31: value i
// lands at centre ± (2i + 1), so value 0 fills centre ± 1 and value 15 fills centre ± 31. The
// table must reach centre + 31.
EcoTable<ecoFilter2xSize> makeEco2xTable() noexcept
{
    // Entries 32 + k for odd k = 1, 3, ..., 31; even distances from the centre are zero.
    static constexpr float rightHalf[] = {
        0.316739351f, -0.101475887f, 0.0562221892f, -0.0355987772f,
        0.0235320348f, -0.0156607796f, 0.0102906693f, -0.00659081386f,
        0.00407193415f, -0.00240300619f, 0.00134004932f, -0.000696887204f,
        0.000332014199f, -0.000141100682f, 5.09816709e-05f, -1.38625919e-05f
    };

    EcoTable<ecoFilter2xSize> table;
    constexpr int centre = ecoFilter2xSize / 2;
    // The centre is the only entry at an even distance that is set; the rest of the even distances
    // stay 0.
    table.values[centre] = 0.5 + std::ldexp (1.0, -22);
    for (int i = 0; i < 16; ++i)
    {
        const int k = 2 * i + 1;
        table.values[centre + k] = static_cast<double> (rightHalf[i]);
        table.values[centre - k] = static_cast<double> (rightHalf[i]);
    }
    return table;
}

// Fills distances 1 .. centre - 1 on both sides with the listed values in order, skipping
// multiples of 4. k = 1, 2, 3 take values 0, 1, 2; k = 4 is left at 0; k = 5 takes value 3. When
// centre is 64 this uses all 48 values (63 distances minus 15 multiples of 4).
EcoTable<ecoFilter4xSize> makeEco4xTable() noexcept
{
    // Entries 64 + k for k = 1 .. 63 without the multiples of 4.
    static constexpr float rightHalf[] = {
        0.2247926f, 0.158346057f, 0.0741709024f, -0.0436032861f,
        -0.0506697968f, -0.0302040149f, 0.0225475132f, 0.0280056577f,
        0.0175220799f, -0.0139338775f, -0.0176674388f, -0.0112276375f,
        0.00911035296f, 0.0116201667f, 0.00741262594f, -0.00602926454f,
        -0.00768321566f, -0.00489091035f, 0.00394934043f, 0.0050077131f,
        0.00316936895f, -0.00252416567f, -0.00317531824f, -0.00199245638f,
        0.00155680545f, 0.00193793932f, 0.0012025435f, -0.0009170915f,
        -0.00112670427f, -0.000689529348f, 0.000510318147f, 0.000616871868f,
        0.000371115952f, -0.000264650065f, -0.000313515426f, -0.000184620978f,
        0.000125622566f, 0.000145023238f, 8.30698555e-05f, -5.31286059e-05f,
        -5.92231772e-05f, -3.26451918e-05f, 1.90763403e-05f, 2.01382682e-05f,
        1.04198607e-05f, -5.14787689e-06f, -4.83349686e-06f, -2.14426609e-06f
    };

    EcoTable<ecoFilter4xSize> table;
    constexpr int centre = ecoFilter4xSize / 2;
    table.values[centre] = 0.25;
    int next = 0;
    for (int k = 1; k < centre; ++k)
    {
        if (k % 4 == 0)
            continue;
        table.values[centre + k] = static_cast<double> (rightHalf[next]);
        table.values[centre - k] = static_cast<double> (rightHalf[next]);
        ++next;
    }
    return table;
}

// 256-bit forms of the FIR kernels. Each keeps the partial sums of the portable
// kernels (product j of every step of 8 into partial sum j, combined as
// ((s6 + s4) + (s2 + s0)) + ((s7 + s5) + (s3 + s1))); a vector only holds
// several of them side by side, so every rounding is the same.
// Partial sums s0..s7 of stereo samples, two to a vector, combined in the
// portable kernels' order.
__attribute__ ((target ("avx"))) inline S_Sample combineStereo (__m256d s01, __m256d s23, __m256d s45, __m256d s67) noexcept
{
    // Each S_Sample is two doubles, so one 256-bit register holds two stereo partial sums. The low
    // 128 bits hold s0 (or s2, s4, s6) and the high 128 bits hold s1 (or s3, s5, s7).
    const S_Sample s0 (_mm256_castpd256_pd128 (s01)), s1 (_mm256_extractf128_pd (s01, 1));
    const S_Sample s2 (_mm256_castpd256_pd128 (s23)), s3 (_mm256_extractf128_pd (s23, 1));
    const S_Sample s4 (_mm256_castpd256_pd128 (s45)), s5 (_mm256_extractf128_pd (s45, 1));
    const S_Sample s6 (_mm256_castpd256_pd128 (s67)), s7 (_mm256_extractf128_pd (s67, 1));
    return ((s6 + s4) + (s2 + s0)) + ((s7 + s5) + (s3 + s1));
}

// Partial sums s0..s3 and s4..s7 of doubles: (s2 + s0, s3 + s1) and
// (s6 + s4, s7 + s5), then the two lanes.
__attribute__ ((target ("avx"))) inline double combineMono (__m256d s0123, __m256d s4567) noexcept
{
    // The high half added to the low half gives (s2 + s0, s3 + s1), and likewise (s6 + s4, s7 +
    // s5). Adding high before low and then summing the two lanes reproduces ((s6 + s4) + (s2 +
    // s0)) + ((s7 + s5) + (s3 + s1)).
    const __m128d low = _mm_add_pd (_mm256_extractf128_pd (s0123, 1), _mm256_castpd256_pd128 (s0123));
    const __m128d high = _mm_add_pd (_mm256_extractf128_pd (s4567, 1), _mm256_castpd256_pd128 (s4567));
    const __m128d both = _mm_add_pd (high, low);
    return _mm_cvtsd_f64 (both) + _mm_cvtsd_f64 (_mm_unpackhi_pd (both, both));
}

// Two outputs at once (windows a and b), each with its own partial sums, so
// that the additions of one hide the latency of the other's.
// The quarter-band form clears products 0 and 4 of every step exactly (the
// low halves of the first and third vectors), so s0 and s4 stay 0; the
// every-tap form has no mask to apply (it would only cost vector operations).
template <bool Quarterband>
__attribute__ ((target ("avx"))) inline __m256d keepProducts (__m256d keep, __m256d products) noexcept
{
    // AND with lanes that are all ones or all zeros leaves kept products bit for bit and turns
    // cleared ones into +0.0, even when the product is NaN or infinite.
    if constexpr (Quarterband)
        return _mm256_and_pd (keep, products);
    else
        return products;
}

// One step covers 8 stereo samples, that is 16 doubles in four registers, and tap j of the step
// meets sample j in register j / 2. Whole steps are read, so the windows and duplicated taps must
// be readable up to n rounded up to 8.
template <bool Quarterband>
__attribute__ ((target ("avx"))) void wideStereoSumPair (const S_Sample* a, const S_Sample* b, const S_Sample* taps, int n,
                                                         S_Sample* resultA, S_Sample* resultB) noexcept
{
    // Blend immediate 3 takes lanes 0 and 1 from zero. This clears the low 128 bits, one stereo
    // product, in the registers that hold products 0 and 4.
    const __m256d all = _mm256_castsi256_pd (_mm256_set1_epi64x (-1));
    const __m256d keep = _mm256_blend_pd (all, _mm256_setzero_pd(), 3);
    __m256d a01 = _mm256_setzero_pd(), a23 = _mm256_setzero_pd(), a45 = _mm256_setzero_pd(), a67 = _mm256_setzero_pd();
    __m256d b01 = _mm256_setzero_pd(), b23 = _mm256_setzero_pd(), b45 = _mm256_setzero_pd(), b67 = _mm256_setzero_pd();
    for (int i = 0; i < n; i += 8)
    {
        // The stereo arrays are read as plain doubles, so each 256-bit load takes two consecutive
        // stereo samples.
        const double* x = reinterpret_cast<const double*> (a + i);
        const double* y = reinterpret_cast<const double*> (b + i);
        const double* h = reinterpret_cast<const double*> (taps + i);
        const __m256d h01 = _mm256_loadu_pd (h), h23 = _mm256_loadu_pd (h + 4);
        const __m256d h45 = _mm256_loadu_pd (h + 8), h67 = _mm256_loadu_pd (h + 12);
        a01 = _mm256_add_pd (a01, keepProducts<Quarterband> (keep, _mm256_mul_pd (_mm256_loadu_pd (x), h01)));
        b01 = _mm256_add_pd (b01, keepProducts<Quarterband> (keep, _mm256_mul_pd (_mm256_loadu_pd (y), h01)));
        a23 = _mm256_add_pd (a23, _mm256_mul_pd (_mm256_loadu_pd (x + 4), h23));
        b23 = _mm256_add_pd (b23, _mm256_mul_pd (_mm256_loadu_pd (y + 4), h23));
        a45 = _mm256_add_pd (a45, keepProducts<Quarterband> (keep, _mm256_mul_pd (_mm256_loadu_pd (x + 8), h45)));
        b45 = _mm256_add_pd (b45, keepProducts<Quarterband> (keep, _mm256_mul_pd (_mm256_loadu_pd (y + 8), h45)));
        a67 = _mm256_add_pd (a67, _mm256_mul_pd (_mm256_loadu_pd (x + 12), h67));
        b67 = _mm256_add_pd (b67, _mm256_mul_pd (_mm256_loadu_pd (y + 12), h67));
    }
    *resultA = combineStereo (a01, a23, a45, a67);
    *resultB = combineStereo (b01, b23, b45, b67);
}

// Doubles: partial sums s0..s3 in one vector, s4..s7 in another. The
// quarter-band form clears the products of taps 0 and 4 of every step exactly,
// whatever the signal holds. (No vector crosses into code built without AVX.)
template <bool Quarterband>
__attribute__ ((target ("avx"))) void wideMonoSumPair (const double* a, const double* b, const double* taps, int n,
                                                       double* resultA, double* resultB) noexcept
{
    // Blend immediate 1 clears only lane 0; applied to both registers of a step, it drops products
    // 0 and 4.
    const __m256d all = _mm256_castsi256_pd (_mm256_set1_epi64x (-1));
    const __m256d keep = _mm256_blend_pd (all, _mm256_setzero_pd(), 1);
    __m256d a0123 = _mm256_setzero_pd(), a4567 = _mm256_setzero_pd();
    __m256d b0123 = _mm256_setzero_pd(), b4567 = _mm256_setzero_pd();
    // Each tap register is loaded once per step and used for both windows a and b.
    for (int i = 0; i < n; i += 8)
    {
        const __m256d h0123 = _mm256_loadu_pd (taps + i), h4567 = _mm256_loadu_pd (taps + i + 4);
        a0123 = _mm256_add_pd (a0123, keepProducts<Quarterband> (keep, _mm256_mul_pd (_mm256_loadu_pd (a + i), h0123)));
        b0123 = _mm256_add_pd (b0123, keepProducts<Quarterband> (keep, _mm256_mul_pd (_mm256_loadu_pd (b + i), h0123)));
        a4567 = _mm256_add_pd (a4567, keepProducts<Quarterband> (keep, _mm256_mul_pd (_mm256_loadu_pd (a + i + 4), h4567)));
        b4567 = _mm256_add_pd (b4567, keepProducts<Quarterband> (keep, _mm256_mul_pd (_mm256_loadu_pd (b + i + 4), h4567)));
    }
    *resultA = combineMono (a0123, a4567);
    *resultB = combineMono (b0123, b4567);
}

bool processorHasWideVectors() noexcept
{
    // Function-local static: the CPU query runs once, on the first call, and later calls read the
    // cached answer.
    static const bool has = __builtin_cpu_supports ("avx") != 0;
    return has;
}

// Process-wide switch, read with relaxed ordering by each useWide() call; a change applies to
// calls that start after it is seen.
std::atomic<bool> wideKernelsEnabled { true };

bool useWide() noexcept
{
    return processorHasWideVectors() && wideKernelsEnabled.load (std::memory_order_relaxed);
}

}   // namespace

// Reports the processor only; the flag set by setWideFirKernelsEnabled does not change this
// answer.
bool wideFirKernelsAvailable() noexcept
{
    return processorHasWideVectors();
}

void setWideFirKernelsEnabled (bool enabled) noexcept
{
    wideKernelsEnabled.store (enabled, std::memory_order_relaxed);
}

bool wideChainRegistersInUse() noexcept
{
    // Needs both AVX-512 features and the wide-kernel flag; the CPU part is cached on first call,
    // as in processorHasWideVectors().
    static const bool has = __builtin_cpu_supports ("avx512f") != 0 && __builtin_cpu_supports ("avx512vl") != 0;
    return has && wideKernelsEnabled.load (std::memory_order_relaxed);
}

void FirTapSet::assign (const double* values, int tapCount)
{
    count = tapCount;
    // Rounds up to a multiple of 8 for the 8-tap steps of the wide kernels: 13 taps allocate 16,
    // and 16 taps allocate 16. Only the first tapCount entries are written here.
    const std::size_t padded = static_cast<std::size_t> ((tapCount + 7) / 8 * 8);
    taps.allocate (padded);
    pairs.allocate (padded);
    for (int i = 0; i < tapCount; ++i)
    {
        taps[static_cast<std::size_t> (i)] = values[i];
        // The stereo kernel reads this copy as pairs of doubles, one pair per tap, against the two
        // doubles of each stereo sample.
        pairs[static_cast<std::size_t> (i)] = S_Sample (values[i]);
    }
}

namespace
{
enum class TapShape
{
    every,   // every tap
    quarterband   // taps at multiples of 4 skipped, the centre counted once
};

// Plain tap arrays seen the way the sums below read a FirTapSet (nothing owned).
struct TapArrays
{
    const double* values;
    // May be nullptr for mono sums, because only the S_Sample overload of widePair reads
    // duplicated().
    const S_Sample* pairs;
    int count;

    const double* data() const noexcept { return values; }
    const S_Sample* duplicated() const noexcept { return pairs; }
    int size() const noexcept { return count; }
    double operator[] (int index) const noexcept { return values[index]; }
};

// Chooses the kernel instantiation at run time from the shape; the two window sums go to sums[0]
// and sums[1].
template <typename Taps>
void widePair (const double* a, const double* b, const Taps& taps, TapShape shape, double* sums) noexcept
{
    if (shape == TapShape::quarterband)
        wideMonoSumPair<true> (a, b, taps.data(), taps.size(), sums, sums + 1);
    else
        wideMonoSumPair<false> (a, b, taps.data(), taps.size(), sums, sums + 1);
}

template <typename Taps>
void widePair (const S_Sample* a, const S_Sample* b, const Taps& taps, TapShape shape, S_Sample* sums) noexcept
{
    if (shape == TapShape::quarterband)
        wideStereoSumPair<true> (a, b, taps.duplicated(), taps.size(), sums, sums + 1);
    else
        wideStereoSumPair<false> (a, b, taps.duplicated(), taps.size(), sums, sums + 1);
}

// The centre tap of a quarter-band filter when the loop skipped it.
template <typename T, typename Taps>
T withCentre (T sum, const T* window, const Taps& taps, TapShape shape) noexcept
{
    // The wide kernels clear products 0 and 4 of every step, which is every index that is a
    // multiple of 4. When the centre index is one of them, its product is added back here. With
    // 129 taps the centre is 64, so window[64] * taps[64] is added.
    const int centre = taps.size() / 2;
    if (shape == TapShape::quarterband && centre % 4 == 0)
        return sum + window[centre] * taps[centre];
    return sum;
}

template <typename T, typename Taps>
T portableSum (const T* window, const Taps& taps, TapShape shape) noexcept
{
    return shape == TapShape::quarterband ? firDotProductQuarterband (window, taps.data(), taps.size())
                                          : firDotProduct (window, taps.data(), taps.size());
}

// Output i reads the window first - i * spacing. The wide kernels take two
// outputs per pass of the taps, so that the additions of one hide the latency
// of the other's.
template <typename T, typename Taps>
void windowSums (const T* first, int count, int spacing, const Taps& taps, TapShape shape, T* sums) noexcept
{
    // useWide() is read once per call, so all outputs of one call take the same path.
    if (! useWide())
    {
        for (int i = 0; i < count; ++i)
            sums[i] = portableSum (first - i * spacing, taps, shape);
        return;
    }
    // Outputs are computed in pairs. When count is odd, the last pass sets b = a and drops the
    // second result: with count 5 the passes cover (0, 1), (2, 3) and (4, 4).
    for (int i = 0; i < count; i += 2)
    {
        const T* const a = first - i * spacing;
        const bool both = i + 1 < count;
        const T* const b = both ? a - spacing : a;
        T pair[2];
        widePair (a, b, taps, shape, pair);
        sums[i] = withCentre (pair[0], a, taps, shape);
        if (both)
            sums[i + 1] = withCentre (pair[1], b, taps, shape);
    }
}
}   // namespace

double firSum (const double* signal, const double* taps, int count) noexcept
{
    // The pair kernel runs on the same window twice and keeps only the first sum, which gives a
    // single output through the wide path.
    if (! useWide())
        return firDotProduct (signal, taps, count);
    double pair[2];
    wideMonoSumPair<false> (signal, signal, taps, count, pair, pair + 1);
    return pair[0];
}

S_Sample firSum (const S_Sample* signal, const S_Sample* duplicatedTaps, const double* taps, int count) noexcept
{
    if (! useWide())
        return firDotProductStereo (signal, taps, count);
    S_Sample pair[2];
    wideStereoSumPair<false> (signal, signal, duplicatedTaps, count, pair, pair + 1);
    return pair[0];
}

double firSum (const double* signal, const FirTapSet& taps) noexcept
{
    return firSum (signal, taps.data(), taps.size());
}

S_Sample firSum (const S_Sample* signal, const FirTapSet& taps) noexcept
{
    return firSum (signal, taps.duplicated(), taps.data(), taps.size());
}

void firSums (const double* newest, int count, const FirTapSet& taps, double* sums) noexcept
{
    // Output i answers input i of the block, and its window lies count - 1 - i past newest. With
    // count 3, the outputs read newest + 2, newest + 1 and newest.
    windowSums (newest + (count - 1), count, 1, taps, TapShape::every, sums);
}

void firSums (const S_Sample* newest, int count, const FirTapSet& taps, S_Sample* sums) noexcept
{
    windowSums (newest + (count - 1), count, 1, taps, TapShape::every, sums);
}

void firSums (const double* newest, int count, const double* taps, int tapCount, double* sums) noexcept
{
    windowSums (newest + (count - 1), count, 1, TapArrays { taps, nullptr, tapCount }, TapShape::every, sums);
}

void firSums (const S_Sample* newest, int count, const S_Sample* duplicatedTaps, const double* taps, int tapCount,
              S_Sample* sums) noexcept
{
    windowSums (newest + (count - 1), count, 1, TapArrays { taps, duplicatedTaps, tapCount }, TapShape::every, sums);
}

double quarterbandSum (const double* signal, const FirTapSet& taps) noexcept
{
    double sum;
    // A single output with spacing 0, so the window at signal is read once.
    windowSums (signal, 1, 0, taps, TapShape::quarterband, &sum);
    return sum;
}

S_Sample quarterbandSum (const S_Sample* signal, const FirTapSet& taps) noexcept
{
    S_Sample sum;
    windowSums (signal, 1, 0, taps, TapShape::quarterband, &sum);
    return sum;
}

std::vector<double> windowedSincDesign (int numTaps, double divisor)
{
    // A numTaps of zero or below gives an empty vector.
    std::vector<double> taps (static_cast<std::size_t> (std::max (numTaps, 0)));
    if (numTaps <= 0)
        return taps;

    const double centre = (numTaps - 1) / 2.0;
    // span covers the single-tap case, where numTaps - 1 is 0 and i / span would divide by zero.
    const double span = numTaps > 1 ? static_cast<double> (numTaps - 1) : 1.0;
    for (int i = 0; i < numTaps; ++i)
    {
        // The sinc is stretched by divisor / 2, so its zeros fall every divisor / 2 taps from the
        // centre. With divisor 4 and numTaps 7, the centre is 3 and u = (i - 3) / 2: taps 1 and 5
        // get exactly 0, and tap 3 gets 1.
        const double u = (i - centre) / (divisor / 2.0);
        taps[static_cast<std::size_t> (i)] = sinc (u) * sevenTermWindow (i / span);
    }

    // Scales the taps to sum to 1, so a constant input passes with gain 1 before any gain the
    // caller applies.
    double sum = 0.0;
    for (double tap : taps)
        sum += tap;
    for (double& tap : taps)
        tap /= sum;
    return taps;
}

const double* ecoFilter2xTable() noexcept
{
    // Built on the first call and then shared; callers get a pointer into this static table.
    static const EcoTable<ecoFilter2xSize> table = makeEco2xTable();
    return table.values;
}

const double* ecoFilter4xTable() noexcept
{
    static const EcoTable<ecoFilter4xSize> table = makeEco4xTable();
    return table.values;
}

//==============================================================================
template <typename T>
HalfbandFir<T>::HalfbandFir (int numTaps, double gain)
    : prototype (windowedSincDesign (numTaps, 4.0)),
      history ((numTaps >> 1) + 1)
{
    // Divisor 4 makes every tap at an even non-zero distance from the centre exactly 0. Only the
    // centre tap and the odd-distance side taps are kept, each scaled by gain.
    const int centre = numTaps >> 1;
    // The non-zero taps sit at odd distances from the centre.
    numSideTaps = (numTaps & 2) != 0 ? (numTaps >> 1) + 1 : (numTaps >> 1);
    // The count formula matches the loop. For numTaps 7, the centre is 3 and the side taps are at
    // i = 0, 2, 4, 6; 7 & 2 is set, giving (7 >> 1) + 1 = 4. For numTaps 9, the side taps are at
    // 1, 3, 5, 7; 9 & 2 is clear, giving 4.
    std::vector<double> side;
    for (int i = 0; i < numTaps; ++i)
        if (((i - centre) & 1) != 0)
            side.push_back (prototype[static_cast<std::size_t> (i)] * gain);
    sideTaps.assign (side.data(), numSideTaps);

    centreTap = prototype[static_cast<std::size_t> (centre)] * gain;
    // The position in the history window of the sample that meets the centre tap. Both the stuffed
    // and the filtered outputs read it.
    centreOffset = history.getLength() / 2;
    // Delay of the first sample of each pair in decimate, counted in pairs: 4 side taps give ((4 +
    // 1) >> 1) - 1 = 1, and 8 give 3.
    centreDelay.resize (static_cast<std::uint32_t> (((numSideTaps + 1) >> 1) - 1));
}

template <typename T>
void HalfbandFir<T>::reset() noexcept
{
    // Clears both the side-tap history and the centre delay, so the two phases restart together.
    history.clear();
    centreDelay.clear();
}

template <typename T>
void HalfbandFir<T>::interpolate (const T* input, int count, T* output, bool filtered) noexcept
{
    // Blocks of at most chunk inputs keep the stack arrays of writeFiltered in range. Each input
    // makes two outputs, hence output + 2 * done.
    for (int done = 0; done < count; done += chunk)
    {
        const int n = std::min (chunk, count - done);
        interpolateChunk (input + done, n, output + 2 * done, filtered);
    }
}

template <typename T>
void HalfbandFir<T>::interpolateChunk (const T* input, int count, T* output, bool filtered) noexcept
{
    // The history write comes first because it returns the window that both output forms read.
    const T* const newestWindow = history.write (input, count);
    if (filtered)
        writeFiltered (newestWindow, count, output);
    else
        writeStuffed (newestWindow, count, output);
}

template <typename T>
void HalfbandFir<T>::interpolateBoth (const T* input, int count, T* stuffed, T* filtered) noexcept
{
    for (int done = 0; done < count; done += chunk)
    {
        const int n = std::min (chunk, count - done);
        // One history write feeds both forms, so the stuffed and filtered outputs of a block come
        // from the same samples.
        const T* const newestWindow = history.write (input + done, n);
        writeStuffed (newestWindow, n, stuffed + 2 * done);
        writeFiltered (newestWindow, n, filtered + 2 * done);
    }
}

template <typename T>
void HalfbandFir<T>::writeStuffed (const T* newestWindow, int count, T* output) const noexcept
{
    for (int i = 0; i < count; ++i)
    {
        // The even output is the centre-aligned input and the odd output is 0. The factor 2 makes
        // up for the half of the samples that are zero.
        output[2 * i] = newestWindow[(count - 1 - i) + centreOffset] * 2.0;
        output[2 * i + 1] = T (0.0);
    }
}

template <typename T>
void HalfbandFir<T>::writeFiltered (const T* newestWindow, int count, T* output) const noexcept
{
    // Even outputs need only the centre tap and odd outputs only the side taps, so each output
    // costs one of the two.
    T sides[chunk];
    firSums (newestWindow, count, sideTaps, sides);
    for (int i = 0; i < count; ++i)
    {
        output[2 * i] = newestWindow[(count - 1 - i) + centreOffset] * centreTap;
        output[2 * i + 1] = sides[i];
    }
}

template <typename T>
void HalfbandFir<T>::decimate (const T* input, int numPairs, T* output) noexcept
{
    for (int done = 0; done < numPairs; done += chunk)
    {
        const int n = std::min (chunk, numPairs - done);
        decimateChunk (input + 2 * done, n, output + done);
    }
}

template <typename T>
void HalfbandFir<T>::decimateChunk (const T* input, int numPairs, T* output) noexcept
{
    // Splits the interleaved pairs: the first sample of each pair goes through the centre delay,
    // and the second goes into the side-tap history.
    T firsts[chunk];
    T seconds[chunk];
    for (int j = 0; j < numPairs; ++j)
    {
        firsts[j] = input[2 * j];
        seconds[j] = input[2 * j + 1];
    }
    centreDelay.process (firsts, firsts, numPairs);

    const T* const newestWindow = history.write (seconds, numPairs);
    T sides[chunk];
    firSums (newestWindow, numPairs, sideTaps, sides);
    // Each output is the side-tap sum of the second samples plus the delayed first sample times
    // the centre tap.
    for (int j = 0; j < numPairs; ++j)
        output[j] = sides[j] + firsts[j] * centreTap;
}

//==============================================================================
template <typename T>
ShortOversamplingFilter<T>::ShortOversamplingFilter (const double* table, int coefficientCount, int factor)
    : history (coefficientCount + factor),
      numCoefficients (coefficientCount),
      step (factor)
{
    // The coefficients are copied into a FirTapSet, which pads them for the wide kernels.
    coefficients.assign (table, coefficientCount);
}

template <typename T>
T ShortOversamplingFilter<T>::decimate (const T* group) noexcept
{
    T output;
    // Single-group form: step input samples in, one output out.
    decimate (group, 1, &output);
    return output;
}

template <typename T>
void ShortOversamplingFilter<T>::decimate (const T* input, int numOutputs, T* output) noexcept
{
    // As many groups at once as the history can take below its window.
    const int maxOutputs = history.getLength() / step;
    for (int done = 0; done < numOutputs; done += maxOutputs)
    {
        const int n = std::min (maxOutputs, numOutputs - done);
        const int count = n * step;
        const T* const newest = history.write (input + done * step, count);
        // Output j meets the table's newest tap with the first sample of its
        // group; the group's later samples wait for the next output. Only the
        // taps that are not structurally zero are evaluated: every tap off the
        // multiples of 4 and the centre (4x), the odd taps and the centre (2x).
        const T* const first = newest + (count - 1);
        // The 4x path goes through windowSums with the quarter-band shape, so it can use the wide
        // kernels. The 2x path calls the portable halfband sum once per output.
        if (step == 4)
        {
            windowSums (first, n, step, coefficients, TapShape::quarterband, output + done);
        }
        else
        {
            for (int j = 0; j < n; ++j)
                output[done + j] = firDotProductHalfband (first - j * step, coefficients.data(), numCoefficients);
        }
    }
}

// Explicit instantiations: the template bodies live only in this file, so these are the only
// element types callers can link against.
template class HalfbandFir<double>;
template class HalfbandFir<S_Sample>;
template class ShortOversamplingFilter<double>;
template class ShortOversamplingFilter<S_Sample>;
