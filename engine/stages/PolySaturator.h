#pragma once

// The EQ saturation: a polynomial saturator that returns only what it adds to
// the signal (the residual), with an integrating servo that keeps the
// saturated signal free of DC and a 2 Hz high-pass on the residual.

#include "engine/filters/FilterSections.h"
#include "engine/filters/FilterStates.h"
#include "engine/primitives/Decibels.h"
#include "engine/primitives/SampleTypes.h"

#include <type_traits>

namespace lustre::dsp
{
// Headroom of the EQ-saturation signal at an OUT drive of 1 (50 dB).
inline const double eqSaturationHeadroom = db2lin (50.0);

template <typename T>
struct SaturatorState
{
    T offset {};   // the servo's DC estimate
    T integrationCoefficient {};   // 2 pi x 2 Hz / processing rate, both lanes
    FirstOrderFilter<T> dcFilter;   // high-pass at 2 Hz

    void reset() noexcept
    {
        offset = T();
        dcFilter.reset();
    }

    void copyStateFrom (const SaturatorState& other) noexcept
    {
        offset = other.offset;
        copyFilterState (other.dcFilter, dcFilter);
    }
};

// The saturation curve; no constant term, d^4 and d^5 share their coefficient.
template <typename T>
inline T saturationPolynomial (T d) noexcept
{
    return d
           * (1.043653138515045
              + d
                    * (0.051012188210767
                       + d
                             * (-0.048182108389193
                                + d
                                      * (-0.076851680685586
                                         + d
                                               * (-0.076851680685586
                                                  + d
                                                        * (0.019456557521838
                                                           + d * (0.011322488095808 + d * -0.001614452827801)))))));
}

// Whether both lanes of x lie within [lower, upper] (false for not-a-number).
inline bool insideStretch (S_Sample x, S_Sample lower, S_Sample upper) noexcept
{
    return _mm_movemask_pd (_mm_and_pd (_mm_cmpge_pd (x.v, lower.v), _mm_cmple_pd (x.v, upper.v))) == 3;
}

// The servo's step for one scaled sample c = s x scale: the polynomial's value
// f = P(c - offset), clamped to the polynomial's monotonic stretch, with the
// offset moved on. The only part of a sample on the loop-carried chain.
template <typename T>
inline T saturateScaled (T& offset, T integrationCoefficient, T c) noexcept
{
    const T upper (1.925547073273503);
    const T lower (-1.927384823613229);
    const T difference = c - offset;
    T d = difference;
    // The clamp leaves a difference inside the stretch as it is. For a stereo pair,
    // tested by a branch that almost always goes the same way, such a difference goes
    // on to the polynomial without waiting for the minimum and maximum, which lie on
    // the loop-carried chain. (A single signal gained nothing from it.)
    if constexpr (std::is_same_v<T, S_Sample>)
    {
        if (! __builtin_expect (insideStretch (difference, lower, upper), 1))
            d = sampleMax (sampleMin (difference, upper), lower);
    }
    else
    {
        d = sampleMax (sampleMin (difference, upper), lower);
    }
    const T f = saturationPolynomial (d);
    offset = offset + integrationCoefficient * f;
    return f;
}

// One sample s of the saturator: (P(s x scale - offset) - s x scale) / scale,
// the difference between the saturated and the linear signal at the signal's
// level, with the servo's offset moved on.
template <typename T>
inline T saturateSample (T& offset, T integrationCoefficient, T sample, double scale) noexcept
{
    const T c = sample * scale;
    const T f = saturateScaled (offset, integrationCoefficient, c);
    return (f - c) / scale;
}

// Replaces each sample by its saturation residual (saturateSample), then runs
// the residual through the 2 Hz high-pass.
template <typename T>
void polySaturate (SaturatorState<T>& saturator, SampleBlock<T>& block, double scale) noexcept
{
    const int n = block.usableCount();
    T offset = saturator.offset;
    const T integration = saturator.integrationCoefficient;
    for (int i = 0; i < n; ++i)
        block[i] = saturateSample (offset, integration, block[i], scale);
    saturator.offset = offset;
    saturator.dcFilter.process (block);
}
}   // namespace lustre::dsp
