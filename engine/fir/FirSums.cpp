/*
 * Computes FIR dot products of history windows with tap sets, choosing the kernel path on each
 * call. Every window entry funnels into windowSums with a window start, an output count, a spacing
 * and a tap shape. The portable path loops over portableSum and the FirKernels.h templates. The
 * vector paths hand the whole batch to the firpaths kernels, then add back any centre tap the step
 * mask left out. The decimator sums make the same choice, running the shared decimator body on
 * 128-bit vectors when the path is portable.
 */
#include "engine/fir/FirSums.h"

#include "engine/fir/FirKernelPaths.h"
#include "engine/fir/FirKernels.h"

namespace lustre::dsp
{
namespace
{
    // Which products of every step of 8 taps a filter takes; the others are the
    // structural zeros of its design, left out of the sums.
    enum class TapShape : unsigned
    {
        every = 0xffu,   // every tap
        // 0xee clears bits 0 and 4, so taps whose index is a multiple of 4 are dropped and
        // withCentre restores the centre.
        quarterband = 0xeeu   // taps at multiples of 4 skipped, the centre counted once
    };

    // Plain tap arrays seen the way the sums below read a FirTapSet (nothing owned).
    struct TapArrays
    {
        // values feed the mono and portable sums, and pairs only the stereo vector kernels; mono
        // callers pass nullptr for pairs, which their path never reads.
        const double* values;
        const S_Sample* pairs;
        int count;

        const double* data() const noexcept { return values; }
        const S_Sample* duplicated() const noexcept { return pairs; }
        int size() const noexcept { return count; }
        double operator[] (int index) const noexcept { return values[index]; }
    };

    // The centre tap when the step pattern skipped it.
    template <typename T, typename Taps>
    T withCentre (T sum, const T* window, const Taps& taps, TapShape shape) noexcept
    {
        const int centre = taps.size() / 2;
        // The centre is added only when its bit in the shape is clear. With 25 taps the centre is
        // 12, and bit 12 % 8 = 4 of 0xee is clear, so it is added. With 23 taps the centre 11 hits
        // bit 3, which is set, so it was already summed. This matches the centre % 4 test of
        // firDotProductQuarterband.
        if (((static_cast<unsigned> (shape) >> (centre % 8)) & 1u) == 0)
            return sum + window[centre] * taps[centre];
        return sum;
    }

    template <typename T, typename Taps>
    T portableSum (const T* window, const Taps& taps, TapShape shape) noexcept
    {
        // Only the quarterband shape needs its own kernel; the every shape takes the full dot
        // product.
        switch (shape)
        {
            case TapShape::quarterband:
                return firDotProductQuarterband (window, taps.data(), taps.size());
            case TapShape::every:
                break;
        }
        return firDotProduct (window, taps.data(), taps.size());
    }

    template <typename Taps>
    void vectorSums (FirKernelPath path, const double* first, int count, int spacing, const Taps& taps, TapShape shape,
                     double* sums) noexcept
    {
        // The 512-bit kernel runs only when that path is active, otherwise the 256-bit one; the
        // shape's bits pass through as the keptProducts mask.
        const auto kernel = path == FirKernelPath::vector512 ? firpaths::monoSums512 : firpaths::monoSums256;
        kernel (first, count, spacing, taps.data(), taps.size(), static_cast<unsigned> (shape), sums);
    }

    template <typename Taps>
    void vectorSums (FirKernelPath path, const S_Sample* first, int count, int spacing, const Taps& taps,
                     TapShape shape, S_Sample* sums) noexcept
    {
        const auto kernel = path == FirKernelPath::vector512 ? firpaths::stereoSums512 : firpaths::stereoSums256;
        // Each S_Sample is read as a left/right pair of doubles and the taps as their duplicated
        // pairs, the layout the stereo kernels expect.
        kernel (reinterpret_cast<const double*> (first), count, spacing,
                reinterpret_cast<const double*> (taps.duplicated()), taps.size(), static_cast<unsigned> (shape),
                reinterpret_cast<double*> (sums));
    }

    // Output i reads the window first - i * spacing. The vector paths take several
    // outputs per pass of the taps (FirWindowSumsBody.h).
    template <typename T, typename Taps>
    void windowSums (const T* first, int count, int spacing, const Taps& taps, TapShape shape, T* sums) noexcept
    {
        const FirKernelPath path = activeFirKernelPath();
        // The path is read once, so a change through setFirKernelPath takes effect on the next
        // call.
        if (path == FirKernelPath::portable)
        {
            for (int i = 0; i < count; ++i)
                sums[i] = portableSum (first - i * spacing, taps, shape);
            return;
        }
        vectorSums (path, first, count, spacing, taps, shape, sums);
        // The vector kernels only apply the mask, so the centre is added to each output
        // afterwards, last, as the portable quarterband sum adds it; the every shape has nothing
        // to restore.
        if (shape != TapShape::every)
            for (int i = 0; i < count; ++i)
                sums[i] = withCentre (sums[i], first - i * spacing, taps, shape);
    }
}   // namespace

double firSum (const double* signal, const double* taps, int count) noexcept
{
    double sum;
    windowSums (signal, 1, 0, TapArrays { taps, nullptr, count }, TapShape::every, &sum);
    return sum;
}

S_Sample firSum (const S_Sample* signal, const S_Sample* duplicatedTaps, const double* taps, int count) noexcept
{
    S_Sample sum;
    windowSums (signal, 1, 0, TapArrays { taps, duplicatedTaps, count }, TapShape::every, &sum);
    return sum;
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
    // Starting at newest + count - 1 with spacing 1 gives output i the window newest + (count - 1
    // - i). For count 3, output 0 reads newest + 2 and output 2 reads newest, matching the windows
    // FirHistory::write returns.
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
    windowSums (signal, 1, 0, taps, TapShape::quarterband, &sum);
    return sum;
}

S_Sample quarterbandSum (const S_Sample* signal, const FirTapSet& taps) noexcept
{
    S_Sample sum;
    windowSums (signal, 1, 0, taps, TapShape::quarterband, &sum);
    return sum;
}

namespace
{
    // The decimator sums of FirDecimatorSumsBody.h on the 128-bit vectors every
    // x86-64 has: two mono outputs or one stereo output a vector, the same
    // additions in the same order as the wider builds.
    struct Vector128
    {
        using Reg = __m128d;
        static constexpr int width = 2;

        static Reg zero() noexcept { return _mm_setzero_pd(); }
        static Reg load (const double* p) noexcept { return _mm_loadu_pd (p); }
        static Reg add (Reg a, Reg b) noexcept { return _mm_add_pd (a, b); }
        static Reg mul (Reg a, Reg b) noexcept { return _mm_mul_pd (a, b); }
        static Reg broadcast (double x) noexcept { return _mm_set1_pd (x); }
        static void store (double* p, Reg r) noexcept { _mm_storeu_pd (p, r); }
    };

#include "engine/fir/FirDecimatorSumsBody.h"

    void pathDecimatorSums (FirKernelPath path, double* const* phases, int factor, int count, const double* taps,
                            int tapCount, double* sums) noexcept
    {
        // The portable path runs the shared body on Vector128 for mono, with two vectors of
        // outputs per pass, as Vector256::decimatorGroups sets for the 256-bit build.
        if (path == FirKernelPath::portable)
            decimatorSumsFor<Vector128, 1, 2> (phases, factor, count, taps, tapCount, sums);
        else
            (path == FirKernelPath::vector512 ? firpaths::monoDecimatorSums512 : firpaths::monoDecimatorSums256) (
                phases, factor, count, taps, tapCount, sums);
    }

    void pathDecimatorSums (FirKernelPath path, S_Sample* const* phases, int factor, int count, const double* taps,
                            int tapCount, S_Sample* sums) noexcept
    {
        // Sized for four phases, the largest factor; each phase pointer is recast to doubles so
        // the kernels read left/right pairs.
        const double* raw[4];
        for (int q = 0; q < factor; ++q)
            raw[q] = reinterpret_cast<const double*> (phases[q]);
        double* const out = reinterpret_cast<double*> (sums);
        if (path == FirKernelPath::portable)
            decimatorSumsFor<Vector128, 2, 2> (raw, factor, count, taps, tapCount, out);
        else
            (path == FirKernelPath::vector512 ? firpaths::stereoDecimatorSums512 : firpaths::stereoDecimatorSums256) (
                raw, factor, count, taps, tapCount, out);
    }
}   // namespace

void firDecimatorSums (double* const* phases, int factor, int count, const double* taps, int tapCount,
                       double* sums) noexcept
{
    pathDecimatorSums (activeFirKernelPath(), phases, factor, count, taps, tapCount, sums);
}

void firDecimatorSums (S_Sample* const* phases, int factor, int count, const double* taps, int tapCount,
                       S_Sample* sums) noexcept
{
    pathDecimatorSums (activeFirKernelPath(), phases, factor, count, taps, tapCount, sums);
}
}   // namespace lustre::dsp
