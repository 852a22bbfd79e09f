#pragma once

// The two sample types the engine runs on: double (one signal) and S_Sample
// (a stereo pair held in one SSE2 register, so every operation acts on both
// channels at once), plus the fixed-size block that every engine stage takes.

#include <emmintrin.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace lustre::dsp
{
// One stereo sample: lane 0 is left, lane 1 is right.
struct S_Sample
{
    __m128d v;

    S_Sample() noexcept : v (_mm_setzero_pd()) {}
    // Broadcast: both lanes take the value. Implicit, so generic code can write
    // `T y = 0.0;` or mix a T with a double constant.
    S_Sample (double both) noexcept : v (_mm_set1_pd (both)) {}
    S_Sample (double left, double right) noexcept : v (_mm_set_pd (right, left)) {}
    explicit S_Sample (__m128d raw) noexcept : v (raw) {}

    double left() const noexcept { return _mm_cvtsd_f64 (v); }
    double right() const noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }
    double lane (int index) const noexcept { return index == 0 ? left() : right(); }
    double operator[] (int index) const noexcept { return lane (index); }

    void setLeft (double value) noexcept { v = _mm_move_sd (v, _mm_set_sd (value)); }
    void setRight (double value) noexcept { v = _mm_unpacklo_pd (v, _mm_set_sd (value)); }
    void setLane (int index, double value) noexcept
    {
        if (index == 0)
            setLeft (value);
        else
            setRight (value);
    }

    S_Sample& operator+= (S_Sample other) noexcept
    {
        v = _mm_add_pd (v, other.v);
        return *this;
    }
    S_Sample& operator-= (S_Sample other) noexcept
    {
        v = _mm_sub_pd (v, other.v);
        return *this;
    }
    S_Sample& operator*= (S_Sample other) noexcept
    {
        v = _mm_mul_pd (v, other.v);
        return *this;
    }
    S_Sample& operator/= (S_Sample other) noexcept
    {
        v = _mm_div_pd (v, other.v);
        return *this;
    }
    S_Sample& operator*= (double factor) noexcept
    {
        v = _mm_mul_pd (v, _mm_set1_pd (factor));
        return *this;
    }
    S_Sample& operator/= (double divisor) noexcept
    {
        v = _mm_div_pd (v, _mm_set1_pd (divisor));
        return *this;
    }
};

static_assert (sizeof (S_Sample) == 16 && alignof (S_Sample) == 16, "S_Sample must be one SSE2 register");

inline S_Sample operator+ (S_Sample a, S_Sample b) noexcept { return S_Sample (_mm_add_pd (a.v, b.v)); }
inline S_Sample operator- (S_Sample a, S_Sample b) noexcept { return S_Sample (_mm_sub_pd (a.v, b.v)); }
inline S_Sample operator* (S_Sample a, S_Sample b) noexcept { return S_Sample (_mm_mul_pd (a.v, b.v)); }
inline S_Sample operator/ (S_Sample a, S_Sample b) noexcept { return S_Sample (_mm_div_pd (a.v, b.v)); }

inline S_Sample operator+ (S_Sample a, double b) noexcept { return S_Sample (_mm_add_pd (a.v, _mm_set1_pd (b))); }
inline S_Sample operator- (S_Sample a, double b) noexcept { return S_Sample (_mm_sub_pd (a.v, _mm_set1_pd (b))); }
inline S_Sample operator* (S_Sample a, double b) noexcept { return S_Sample (_mm_mul_pd (a.v, _mm_set1_pd (b))); }
inline S_Sample operator/ (S_Sample a, double b) noexcept { return S_Sample (_mm_div_pd (a.v, _mm_set1_pd (b))); }

inline S_Sample operator+ (double a, S_Sample b) noexcept { return S_Sample (_mm_add_pd (_mm_set1_pd (a), b.v)); }
inline S_Sample operator- (double a, S_Sample b) noexcept { return S_Sample (_mm_sub_pd (_mm_set1_pd (a), b.v)); }
inline S_Sample operator* (double a, S_Sample b) noexcept { return S_Sample (_mm_mul_pd (_mm_set1_pd (a), b.v)); }
inline S_Sample operator/ (double a, S_Sample b) noexcept { return S_Sample (_mm_div_pd (_mm_set1_pd (a), b.v)); }

// Negation flips the sign bit only, as -x does for a double.
inline S_Sample operator- (S_Sample a) noexcept { return S_Sample (_mm_xor_pd (a.v, _mm_set1_pd (-0.0))); }

// Lane-wise numeric equality (as == on doubles: NaN never equals, -0 == +0).
inline bool operator== (S_Sample a, S_Sample b) noexcept { return _mm_movemask_pd (_mm_cmpeq_pd (a.v, b.v)) == 3; }
inline bool operator!= (S_Sample a, S_Sample b) noexcept { return ! (a == b); }

// Both lanes take the left (right) value.
inline S_Sample broadcastLeft (S_Sample x) noexcept { return S_Sample (_mm_unpacklo_pd (x.v, x.v)); }
inline S_Sample broadcastRight (S_Sample x) noexcept { return S_Sample (_mm_unpackhi_pd (x.v, x.v)); }

// ---------------------------------------------------------------------------
// Lane-wise helpers with the same name for both sample types, so that engine
// templates can be written once.

template <typename T>
struct SampleTraits;
template <>
struct SampleTraits<double>
{
    static constexpr int lanes = 1;
};
template <>
struct SampleTraits<S_Sample>
{
    static constexpr int lanes = 2;
};

inline double sampleLane (double x, int) noexcept { return x; }
inline double sampleLane (S_Sample x, int index) noexcept { return x.lane (index); }

inline void setSampleLane (double& x, int, double value) noexcept { x = value; }
inline void setSampleLane (S_Sample& x, int index, double value) noexcept { x.setLane (index, value); }

// Absolute value by clearing the sign bit (NaN stays NaN).
inline double sampleAbs (double x) noexcept { return std::fabs (x); }
inline S_Sample sampleAbs (S_Sample x) noexcept { return S_Sample (_mm_andnot_pd (_mm_set1_pd (-0.0), x.v)); }

inline double sampleSqrt (double x) noexcept { return std::sqrt (x); }
inline S_Sample sampleSqrt (S_Sample x) noexcept { return S_Sample (_mm_sqrt_pd (x.v)); }

// max/min with the SSE2 rule on both types: when either operand is NaN the
// second operand is returned.
inline double sampleMax (double a, double b) noexcept { return a > b ? a : b; }
inline S_Sample sampleMax (S_Sample a, S_Sample b) noexcept { return S_Sample (_mm_max_pd (a.v, b.v)); }
inline double sampleMin (double a, double b) noexcept { return a < b ? a : b; }
inline S_Sample sampleMin (S_Sample a, S_Sample b) noexcept { return S_Sample (_mm_min_pd (a.v, b.v)); }

// Mean of the lanes (the single value for double); the meters show this.
inline double sampleMean (double x) noexcept { return x; }
inline double sampleMean (S_Sample x) noexcept { return (x.left() + x.right()) * 0.5; }

// Largest lane magnitude; NaN when any lane is NaN.
inline double sampleMaxMagnitude (double x) noexcept { return std::fabs (x); }
inline double sampleMaxMagnitude (S_Sample x) noexcept
{
    const double l = std::fabs (x.left());
    const double r = std::fabs (x.right());
    if (std::isnan (l) || std::isnan (r))
        return std::numeric_limits<double>::quiet_NaN();
    return l > r ? l : r;
}

// Applies a scalar function to every lane.
template <typename Function>
inline double mapLanes (double x, Function&& f)
{
    return f (x);
}
template <typename Function>
inline S_Sample mapLanes (S_Sample x, Function&& f)
{
    return S_Sample (f (x.left()), f (x.right()));
}

// ---------------------------------------------------------------------------
// The engine's unit of work: 33 slots of T, of which the first `count` are
// meaningful. The processor never fills more than 32; stages rely on that bound.
// A new block is all zeros with count 0.

template <typename T>
struct SampleBlock
{
    static constexpr int capacity = 33;
    static constexpr int maxFilled = 32;

    T samples[capacity] {};
    std::int32_t count = 0;

    SampleBlock() = default;
    explicit SampleBlock (int initialCount) noexcept : count (initialCount) {}

    T& operator[] (int index) noexcept { return samples[index]; }
    const T& operator[] (int index) const noexcept { return samples[index]; }
    T* data() noexcept { return samples; }
    const T* data() const noexcept { return samples; }

    // The number of slots the arithmetic may touch: count kept inside the array.
    int usableCount() const noexcept { return count < 0 ? 0 : (count > capacity ? capacity : count); }

    SampleBlock& operator+= (const SampleBlock& other) noexcept
    {
        const int n = usableCount();
        for (int i = 0; i < n; ++i)
            samples[i] += other.samples[i];
        return *this;
    }

    SampleBlock& operator*= (double factor) noexcept
    {
        const int n = usableCount();
        for (int i = 0; i < n; ++i)
            samples[i] *= factor;
        return *this;
    }
};

// Binary forms return a fresh (zeroed) block with a's count.
template <typename T>
inline SampleBlock<T> operator* (const SampleBlock<T>& a, double factor) noexcept
{
    SampleBlock<T> result (a.count);
    const int n = a.usableCount();
    for (int i = 0; i < n; ++i)
        result.samples[i] = a.samples[i] * factor;
    return result;
}

template <typename T>
inline SampleBlock<T> operator+ (const SampleBlock<T>& a, const SampleBlock<T>& b) noexcept
{
    SampleBlock<T> result (a.count);
    const int n = a.usableCount();
    for (int i = 0; i < n; ++i)
        result.samples[i] = a.samples[i] + b.samples[i];
    return result;
}

template <typename T>
inline SampleBlock<T> operator- (const SampleBlock<T>& a, const SampleBlock<T>& b) noexcept
{
    SampleBlock<T> result (a.count);
    const int n = a.usableCount();
    for (int i = 0; i < n; ++i)
        result.samples[i] = a.samples[i] - b.samples[i];
    return result;
}
}   // namespace lustre::dsp
