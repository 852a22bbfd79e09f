#pragma once

// The Funky output model: a magnetic-style hysteresis loop between a
// pre-emphasis and a de-emphasis filter, trimmed and freed of DC afterwards.
// Its filters are designed by EQBandSet::initInternalFilters.

#include "engine/filters/FilterSections.h"
#include "engine/filters/FilterStates.h"
#include "engine/primitives/Decibels.h"
#include "engine/primitives/SampleTypes.h"

namespace lustre::dsp
{
// Input scale of the loop at a smoothed drive of 1 (38 dB).
inline const double hysteresisInputScale = db2lin (38.0);

// Direction of travel through the loop: 1 rising, -1 falling, 0 standing.
inline double hysteresisDirection (double last, double now) noexcept
{
    return last < now ? 1.0 : (now < last ? -1.0 : 0.0);
}

inline S_Sample hysteresisDirection (S_Sample last, S_Sample now) noexcept
{
    const __m128d one = _mm_set1_pd (1.0);
    const __m128d rising = _mm_and_pd (_mm_cmplt_pd (last.v, now.v), one);
    const __m128d falling = _mm_and_pd (_mm_cmplt_pd (now.v, last.v), one);
    return S_Sample (_mm_sub_pd (rising, falling));
}

template <typename T>
struct HysteresisStage
{
    T lastValue {};   // clamped, normalised input of the previous sample
    T state {};
    double width = db2lin (42.0);   // 125.89254117941675
    FirstOrderFilter<T> emphasis;   // low-pass at 5.5 Hz
    FirstOrderFilter<T> deEmphasis;   // high-pass at emphasis factor x 5.5 Hz
    FirstOrderFilter<T> dcFilter;   // high-pass at 5 Hz
    double emphasisFactor = 1000.0;
    double outputTrim = 1.0;

    void process (SampleBlock<T>& block, double smoothedDrive) noexcept
    {
        const int n = block.usableCount();
        SampleBlock<T> low = block;
        emphasis.process (low);
        for (int i = 0; i < n; ++i)
            block[i] = block[i] + emphasisFactor * low[i];

        processCore (block, hysteresisInputScale / smoothedDrive);

        deEmphasis.process (block);
        block *= outputTrim;
        dcFilter.process (block);
    }

    void processCore (SampleBlock<T>& block, double scale) noexcept
    {
        const int n = block.usableCount();
        const T upper (0.999);
        const T lower (-0.999);
        for (int i = 0; i < n; ++i)
        {
            const T e = block[i] / scale;
            const T g = sampleMax (sampleMin (e / width, upper), lower);
            const T h = hysteresisDirection (lastValue, g);
            state = (state / (1.0 - h * lastValue) - (g - lastValue)) * (1.0 - h * g);
            lastValue = g;
            block[i] = (width * state + 2.0 * e) * scale;
        }
    }

    void reset() noexcept
    {
        lastValue = T();
        state = T();
        emphasis.reset();
        deEmphasis.reset();
        dcFilter.reset();
    }

    // Everything designed for a rate except the DC filter, which a copy keeps
    // as its own.
    void copyCoefficientsFrom (const HysteresisStage& other) noexcept
    {
        width = other.width;
        emphasis.setCoefficients (other.emphasis);
        deEmphasis.setCoefficients (other.deEmphasis);
        emphasisFactor = other.emphasisFactor;
        outputTrim = other.outputTrim;
    }

    void copyStateFrom (const HysteresisStage& other) noexcept
    {
        lastValue = other.lastValue;
        state = other.state;
        copyFilterState (other.emphasis, emphasis);
        copyFilterState (other.deEmphasis, deEmphasis);
        copyFilterState (other.dcFilter, dcFilter);
    }
};
}   // namespace lustre::dsp
