/*
 * Checks the engine's sample primitives against plain reference arithmetic. It covers per-lane
 * stereo operators compared bit for bit with doubles, SampleBlock operators that touch only
 * counted samples, decibel conversion, and complex division with its overflow and NaN cases. It
 * also covers the FIR dot-product kernels against a naive loop, and AlignedBuffer alignment, zero
 * padding and copying. FIR inputs come from KernelInput and are compared with naiveSum under a tap
 * predicate per kernel variant. The stereo kernels are also held bit for bit to the mono ones,
 * which can only hold if each lane adds its products in the same order as the mono kernel.
 */
#include "engine/fir/FirKernels.h"
#include "engine/primitives/AlignedBuffer.h"
#include "engine/primitives/Complex.h"
#include "engine/primitives/Decibels.h"
#include "engine/primitives/SampleTypes.h"
#include "tests/engine/dsp_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace lustre::dsp;

namespace
{
// Shared special values: nan drives the NaN-propagation checks and inf the sign-bit and divisor
// checks.
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// ---------------------------------------------------------------------------
// S_Sample: both lanes behave exactly like two doubles.

TEST (StereoSample, ArithmeticActsOnEachLaneLikeDoubles)
{
    // The scalar s is negative so the scalar overloads see a sign change, while both lanes of b
    // are positive so sampleSqrt (b) stays real.
    const double l1 = 0.3, r1 = -1.7, l2 = 2.5, r2 = 1e-3, s = -0.75;
    const S_Sample a (l1, r1), b (l2, r2);

    struct Case
    {
        const char* name;
        S_Sample result;
        double left;
        double right;
    };
    // Scalar operators appear with the scalar on each side, and "s - a" expects s - l1, not l1 -
    // s, so a swapped operand order in that overload fails.
    const Case cases[] = {
        { "a + b", a + b, l1 + l2, r1 + r2 },
        { "a - b", a - b, l1 - l2, r1 - r2 },
        { "a * b", a * b, l1 * l2, r1 * r2 },
        { "a / b", a / b, l1 / l2, r1 / r2 },
        { "a * s", a * s, l1 * s, r1 * s },
        { "s * a", s * a, s * l1, s * r1 },
        { "a + s", a + s, l1 + s, r1 + s },
        { "s - a", s - a, s - l1, s - r1 },
        { "-a", -a, -l1, -r1 },
        { "broadcastLeft", broadcastLeft (a), l1, l1 },
        { "broadcastRight", broadcastRight (a), r1, r1 },
        { "abs", sampleAbs (a), std::fabs (l1), std::fabs (r1) },
        { "sqrt", sampleSqrt (b), std::sqrt (l2), std::sqrt (r2) },
        { "max", sampleMax (a, b), std::fmax (l1, l2), std::fmax (r1, r2) },
        { "min", sampleMin (a, b), std::fmin (l1, l2), std::fmin (r1, r2) },
        { "broadcast", S_Sample (s), s, s },
    };
    for (const auto& c : cases)
    {
        // sameBits asks for the very same double, so a result of -0.0 where 0.0 is due would fail,
        // which EXPECT_EQ would let pass.
        EXPECT_TRUE (dsptest::sameBits (c.result.left(), c.left)) << c.name;
        EXPECT_TRUE (dsptest::sameBits (c.result.right(), c.right)) << c.name;
    }
}

TEST (StereoSample, LaneAccessAndCompoundAssignment)
{
    // A default-constructed S_Sample is zero in both lanes.
    S_Sample x;
    EXPECT_EQ (x.left(), 0.0);
    EXPECT_EQ (x.right(), 0.0);
    x.setLeft (4.0);
    x.setRight (-2.0);
    EXPECT_EQ (x[0], 4.0);
    EXPECT_EQ (x[1], -2.0);
    // Traced: (4, -2) + (1, 1) = (5, -1), times 0.5 gives (2.5, -0.5), minus 1 gives (1.5, -1.5).
    x += S_Sample (1.0, 1.0);
    x *= 0.5;
    x -= 1.0;
    EXPECT_EQ (x, S_Sample (1.5, -1.5));
    // Lane index 1 addresses the right lane, the same lane as operator[] at index 1.
    setSampleLane (x, 1, 9.0);
    EXPECT_EQ (sampleLane (x, 1), 9.0);
    EXPECT_EQ (sampleMean (S_Sample (1.0, 2.0)), 1.5);
    // Magnitudes are taken before the maximum, so -3 beats 2.
    EXPECT_EQ (sampleMaxMagnitude (S_Sample (-3.0, 2.0)), 3.0);
    // A NaN in either lane must come through, unlike std::fmax, which would return the other
    // operand.
    EXPECT_TRUE (std::isnan (sampleMaxMagnitude (S_Sample (1.0, nan))));
    EXPECT_EQ (mapLanes (S_Sample (1.0, 4.0), [] (double v) { return v * 10.0; }), S_Sample (10.0, 40.0));
}

TEST (StereoSample, AbsoluteValueOnlyClearsTheSignBit)
{
    // Clearing only the sign turns -0.0 into +0.0 and -inf into +inf, and the last check shows NaN
    // is not replaced by a number.
    const S_Sample x = sampleAbs (S_Sample (-0.0, -inf));
    EXPECT_TRUE (dsptest::sameBits (x.left(), 0.0));
    EXPECT_EQ (x.right(), inf);
    EXPECT_TRUE (std::isnan (sampleAbs (S_Sample (nan, 1.0)).left()));
}

// ---------------------------------------------------------------------------
// SampleBlock arithmetic

template <typename T>
SampleBlock<T> rampBlock (int count, double start, double step)
{
    // Only slots below count are written here; anything past count keeps what the SampleBlock
    // constructor left.
    SampleBlock<T> block (count);
    for (int i = 0; i < count; ++i)
        block[i] = T (start + step * i);
    return block;
}

TEST (SampleBlockArithmetic, NewBlocksTakeTheFirstCountAndZeroTheRest)
{
    const auto a = rampBlock<double> (5, 1.0, 1.0);   // 1 2 3 4 5
    auto b = rampBlock<double> (7, 10.0, 10.0);   // 10 .. 70
    // b[5] lies past a's count of 5, so if b's extra samples leaked into a result, slot 5 would
    // read 99 or -99 instead of 0.
    b[5] = 99.0;

    struct Case
    {
        const char* name;
        SampleBlock<double> result;
        double expected[5];
    };
    const Case cases[] = {
        { "a * 2", a * 2.0, { 2, 4, 6, 8, 10 } },
        { "a + b", a + b, { 11, 22, 33, 44, 55 } },
        { "a - b", a - b, { -9, -18, -27, -36, -45 } },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.result.count, 5) << c.name;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (c.result[i], c.expected[i]) << c.name << " at " << i;
        // Every slot from count up to the static capacity must stay zero, not just the next one.
        for (int i = 5; i < SampleBlock<double>::capacity; ++i)
            EXPECT_EQ (c.result[i], 0.0) << c.name << " slot " << i;
    }
}

TEST (SampleBlockArithmetic, InPlaceFormsChangeOnlyTheCountedSamples)
{
    // rampBlock broadcasts each value, so a holds (1,1), (2,2), (3,3) with count 3, and a[3] is
    // set past the count.
    auto a = rampBlock<S_Sample> (3, 1.0, 1.0);
    a[3] = S_Sample (7.0, 8.0);
    SampleBlock<S_Sample> b (3);
    for (int i = 0; i < 4; ++i)
        b[i] = S_Sample (0.5, -0.5);

    // Traced: a[0] = ((1,1) + (0.5,-0.5)) * 2 = (3,1), and a[2] = ((3,3) + (0.5,-0.5)) * 2 =
    // (7,5); a[3] stays (7,8) even though b[3] was also filled.
    a += b;
    a *= 2.0;
    EXPECT_EQ (a[0], S_Sample (3.0, 1.0));
    EXPECT_EQ (a[2], S_Sample (7.0, 5.0));
    EXPECT_EQ (a[3], S_Sample (7.0, 8.0));
    EXPECT_EQ (a.count, 3);
}

TEST (SampleBlockArithmetic, ANewBlockIsSilent)
{
    // A default block counts zero samples and every slot up to capacity reads silence.
    const SampleBlock<S_Sample> block;
    EXPECT_EQ (block.count, 0);
    for (int i = 0; i < SampleBlock<S_Sample>::capacity; ++i)
        EXPECT_EQ (block[i], S_Sample (0.0));
}

// ---------------------------------------------------------------------------
// Decibels

TEST (Decibels, ConversionsMatchPowersOfTenAndRoundTrip)
{
    struct Case
    {
        double db;
        double linear;
    };
    // Each linear value is 10^(dB/20): 20 dB gives 10, -80 dB gives 1e-4, and rows such as 6 dB
    // check the non-integer exponents.
    const Case cases[] = {
        { 0.0, 1.0 },
        { 20.0, 10.0 },
        { -20.0, 0.1 },
        { 6.0, 1.9952623149688795 },
        { 42.0, 125.89254117941675 },
        { 38.0, 79.43282347242814 },
        { 50.0, 316.22776601683796 },
        { -80.0, 0.0001 },
    };
    for (const auto& c : cases)
    {
        // The tolerance is relative to the linear value, e.g. about 3e-12 for 316.2 but 1e-18 for
        // 0.0001, while dB results get an absolute 1e-12.
        EXPECT_NEAR (db2lin (c.db), c.linear, c.linear * 1e-14) << c.db;
        EXPECT_NEAR (lin2db (c.linear), c.db, 1e-12) << c.db;
        EXPECT_NEAR (lin2db (db2lin (c.db)), c.db, 1e-12) << c.db;
    }
    // Unity and 0 dB must map onto each other exactly, with no rounding.
    EXPECT_EQ (db2lin (0.0), 1.0);
    EXPECT_EQ (lin2db (1.0), 0.0);
}

// ---------------------------------------------------------------------------
// Complex division

TEST (ComplexDivision, QuotientsMatchTheTextbookFormula)
{
    struct Case
    {
        Complex a, b;
    };
    const Case cases[] = {
        { { 1, 2 }, { 3, 4 } },
        { { -1, 0.5 }, { 0.25, -8 } },
        { { 0, 1 }, { 0, 2 } },
        { { 5, 0 }, { -2, 0 } },
    };
    for (const auto& c : cases)
    {
        // The reference is the textbook a * conj(b) / |b|^2, worked out in full for each case.
        const double d = c.b.re * c.b.re + c.b.im * c.b.im;
        const Complex expected ((c.a.re * c.b.re + c.a.im * c.b.im) / d, (c.a.im * c.b.re - c.a.re * c.b.im) / d);
        const Complex q = c.a / c.b;
        // The absolute part of the tolerance covers zero expected parts, as in (0 + 1j) / (0 + 2j)
        // = 0.5 + 0j and (5 + 0j) / (-2 + 0j) = -2.5 + 0j.
        EXPECT_NEAR (q.re, expected.re, 1e-15 * (1 + std::fabs (expected.re)));
        EXPECT_NEAR (q.im, expected.im, 1e-15 * (1 + std::fabs (expected.im)));
    }
}

TEST (ComplexDivision, ScalesAwayOverflow)
{
    // |b|^2 overflows; Smith's method still gets (1e300 + 1e300 j) / (1e300 + 1e300 j) = 1.
    const Complex q = Complex (1e300, 1e300) / Complex (1e300, 1e300);
    EXPECT_DOUBLE_EQ (q.re, 1.0);
    EXPECT_DOUBLE_EQ (q.im, 0.0);
}

TEST (ComplexDivision, ZeroOrNonFiniteDivisorGivesNaNInBothParts)
{
    // Signed zeros, a NaN in either part and an infinity in either part must all give NaN in both
    // parts, even an infinite divisor whose textbook quotient tends to zero.
    const Complex divisors[] = { { 0.0, 0.0 }, { -0.0, 0.0 }, { nan, 1.0 }, { 1.0, nan }, { inf, 0.0 }, { 0.0, -inf } };
    for (const auto& b : divisors)
    {
        const Complex q = Complex (1.0, 1.0) / b;
        EXPECT_TRUE (std::isnan (q.re) && std::isnan (q.im)) << b.re << " " << b.im;
    }
}

// ---------------------------------------------------------------------------
// FIR kernels

struct KernelInput
{
    // Mono and stereo kernels see the same data: stereo interleaves exactly the values held in
    // left and right.
    AlignedArray<double> taps, left, right;
    AlignedArray<S_Sample> stereo;

    explicit KernelInput (int n)
        : taps (static_cast<std::size_t> (n)), left (static_cast<std::size_t> (n)),
          right (static_cast<std::size_t> (n)), stereo (static_cast<std::size_t> (n))
    {
        // Distinct seeds give taps, left and right different noise.
        const auto h = dsptest::noise (n, 3u);
        const auto l = dsptest::noise (n, 5u);
        const auto r = dsptest::noise (n, 7u);
        for (std::size_t i = 0; i < static_cast<std::size_t> (n); ++i)
        {
            taps[i] = h[i];
            left[i] = l[i];
            right[i] = r[i];
            stereo[i] = S_Sample (l[i], r[i]);
        }
    }
};

// Reference sum: products added left to right, keeping only the indices that takes(i, n) accepts.
double naiveSum (const double* x, const double* h, int n, bool (*takes) (int, int))
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        if (takes (i, n))
            sum += x[i] * h[i];
    return sum;
}

bool everyTap (int, int) { return true; }
// Odd indices plus the centre: for n = 8 it keeps 1, 3, 4, 5 and 7.
bool halfbandTap (int i, int n) { return (i % 2) == 1 || i == n / 2; }
// Indices not divisible by four plus the centre: for n = 8 only index 0 is skipped, since the
// centre 4 is kept.
bool quarterbandTap (int i, int n) { return (i % 4) != 0 || i == n / 2; }

TEST (FirKernels, EveryKernelMatchesANaiveSumOnBothTypes)
{
    // Sizes that are not multiples of eight (1, 5, 13, 63, 172) test the tail, since the kernels
    // read in whole steps of eight (see SumsInWholeStepsOfEight) and rely on the padding past n
    // being zero.
    for (int n : { 1, 5, 8, 13, 24, 63, 64, 128, 172 })
    {
        const KernelInput in (n);
        // The kernels add in a different order than naiveSum, and rounding error grows with each
        // product, so the tolerance scales with n.
        const double tolerance = 1e-13 * n;
        EXPECT_NEAR (firDotProduct (in.left.data(), in.taps.data(), n),
                     naiveSum (in.left.data(), in.taps.data(), n, everyTap), tolerance)
            << n;

        const S_Sample stereo = firDotProductStereo (in.stereo.data(), in.taps.data(), n);
        EXPECT_NEAR (stereo.left(), naiveSum (in.left.data(), in.taps.data(), n, everyTap), tolerance) << n;
        EXPECT_NEAR (stereo.right(), naiveSum (in.right.data(), in.taps.data(), n, everyTap), tolerance) << n;

        // Halfband and quarter-band kernels skip taps that such filters hold at zero.
        EXPECT_NEAR (firDotProductHalfband (in.left.data(), in.taps.data(), n),
                     naiveSum (in.left.data(), in.taps.data(), n, halfbandTap), tolerance)
            << n;
        // Only one stereo lane of each banded kernel is checked here;
        // StereoLanesEqualTheMonoResultBitForBit covers both lanes.
        EXPECT_NEAR (firDotProductHalfband (in.stereo.data(), in.taps.data(), n).right(),
                     naiveSum (in.right.data(), in.taps.data(), n, halfbandTap), tolerance)
            << n;
        EXPECT_NEAR (firDotProductQuarterband (in.left.data(), in.taps.data(), n),
                     naiveSum (in.left.data(), in.taps.data(), n, quarterbandTap), tolerance)
            << n;
        EXPECT_NEAR (firDotProductQuarterband (in.stereo.data(), in.taps.data(), n).left(),
                     naiveSum (in.left.data(), in.taps.data(), n, quarterbandTap), tolerance)
            << n;
    }
}

TEST (FirKernels, StereoLanesEqualTheMonoResultBitForBit)
{
    for (int n : { 7, 64, 128, 176, 345 })
    {
        const KernelInput in (n);
        const double* h = in.taps.data();
        const S_Sample all = firDotProductStereo (in.stereo.data(), h, n);
        const S_Sample half = firDotProductHalfband (in.stereo.data(), h, n);
        const S_Sample quarter = firDotProductQuarterband (in.stereo.data(), h, n);
        EXPECT_TRUE (dsptest::sameBits (all.left(), firDotProduct (in.left.data(), h, n))) << n;
        EXPECT_TRUE (dsptest::sameBits (all.right(), firDotProduct (in.right.data(), h, n))) << n;
        EXPECT_TRUE (dsptest::sameBits (half.left(), firDotProductHalfband (in.left.data(), h, n))) << n;
        EXPECT_TRUE (dsptest::sameBits (half.right(), firDotProductHalfband (in.right.data(), h, n))) << n;
        EXPECT_TRUE (dsptest::sameBits (quarter.left(), firDotProductQuarterband (in.left.data(), h, n))) << n;
        EXPECT_TRUE (dsptest::sameBits (quarter.right(), firDotProductQuarterband (in.right.data(), h, n))) << n;
    }
}

TEST (FirKernels, SumsInWholeStepsOfEight)
{
    // With n = 5 the entries 5..7 are part of the sum: owners keep them zero.
    AlignedArray<double> a (5), b (5);
    // Eight entries are written into arrays of size 5, using the padding capacity, which is at
    // least 16 here per the AlignedBuffer test below; the result 8 rather than 5 shows the padded
    // entries are summed.
    for (std::size_t i = 0; i < 8; ++i)
    {
        a[i] = 1.0;
        b[i] = 1.0;
    }
    EXPECT_EQ (firDotProduct (a.data(), b.data(), 5), 8.0);
}

// ---------------------------------------------------------------------------
// AlignedArray

TEST (AlignedArrayStorage, IsAlignedZeroedAndPaddedPastItsEnd)
{
    for (std::size_t n : { 1u, 7u, 8u, 100u })
    {
        AlignedBuffer buffer;
        buffer.allocate (n);
        EXPECT_EQ (buffer.size(), n);
        // data() must be aligned to 64 bytes.
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (buffer.data()) % 64, 0u);
        // Capacity is at least the size rounded up to a multiple of eight plus eight more: n = 7
        // or 8 needs 16, n = 100 needs 112.
        EXPECT_GE (buffer.capacity(), ((n + 7) / 8) * 8 + 8);
        // The zero fill covers the padding past size() too, up to capacity().
        for (std::size_t i = 0; i < buffer.capacity(); ++i)
            EXPECT_EQ (buffer[i], 0.0);
    }
}

TEST (AlignedArrayStorage, ReallocatingStartsFreshAndCopiesAreDeep)
{
    AlignedBuffer buffer (4);
    buffer[2] = 5.0;
    // The copy keeps 5.0 after the source changes, so it owns separate storage.
    AlignedBuffer copy (buffer);
    buffer[2] = 6.0;
    EXPECT_EQ (copy[2], 5.0);
    // Allocating again discards old contents: slot 2 reads 0 rather than 6.
    buffer.allocate (16);
    EXPECT_EQ (buffer.size(), 16u);
    EXPECT_EQ (buffer[2], 0.0);
    // A zero-size allocation leaves an empty buffer with a null data pointer.
    buffer.allocate (0);
    EXPECT_TRUE (buffer.empty());
    EXPECT_EQ (buffer.data(), nullptr);
}
}   // namespace
