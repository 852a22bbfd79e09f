#pragma once

// Moving and presetting the running state of filter sections without touching
// their coefficients. Copying a section copies its design and starts it silent,
// so code that hands a running signal path from one object to another (or
// starts a detector as if a signal had just ended) goes through these.

#include "engine/filters/FilterSections.h"

namespace lustre::dsp
{
template <typename T>
void copyFilterState (const Biquad<T>& source, Biquad<T>& target) noexcept
{
    target.x1 = source.x1;
    target.x2 = source.x2;
    target.y1 = source.y1;
    target.y2 = source.y2;
}

template <typename T>
void copyFilterState (const FirstOrderFilter<T>& source, FirstOrderFilter<T>& target) noexcept
{
    target.x1 = source.x1;
    target.y1 = source.y1;
}

template <typename T>
void copyFilterState (const HighPassFilter<T>& source, HighPassFilter<T>& target) noexcept
{
    copyFilterState (source.firstOrder, target.firstOrder);
    copyFilterState (source.secondOrder, target.secondOrder);
}

// The state the section settles in after a long constant input of 1: inputs 1,
// outputs at the DC gain. A section without a finite steady state (1 - a1 - a2
// exactly 0) is silenced instead.
template <typename T>
void settleAtUnitInput (Biquad<T>& section) noexcept
{
    const double denominator = 1.0 - section.a1 - section.a2;
    if (denominator == 0.0)
    {
        section.reset();
        return;
    }
    const double output = (section.b0 + section.b1 + section.b2) / denominator;
    section.x1 = section.x2 = T (1.0);
    section.y1 = section.y2 = T (output);
}
}   // namespace lustre::dsp
