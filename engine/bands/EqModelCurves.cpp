/*
 * Turns a band's linear gain into the bell Q or shelf slope of each equaliser model, and gives the
 * British shelves their analog prototypes and half-gain points. bellQForModel and
 * shelfSlopeForModel switch on the model and call per-model polynomials, mostly in dB. Models
 * without a case get 0.5.
 */
#include "engine/bands/EqModelCurves.h"

#include "engine/primitives/Decibels.h"

#include <algorithm>
#include <cmath>

namespace lustre::dsp
{
namespace
{
    double americanBellQ (double decibels) noexcept
    {
        // Two pieces that meet at 12 dB (both 0.613581 there).
        const double a = std::fabs (decibels);
        // The absolute dB makes cut and boost share a Q. At 0 dB this gives 0.186417.
        if (a < 12.0)
            return a * 0.063053 + 0.186417 - a * 0.002288 * a;
        return a * 0.008141 + 0.515889;
    }

    double britishBellQ (double gain, double decibels) noexcept
    {
        const double x = decibels;
        // Unity gain takes the boost branch (0.222419 at 0 dB). On the cut branch a negative x
        // makes Q grow fast: at -6 dB it is about 1.104.
        if (gain >= 1.0)
            return x * 0.00012728 * x + (x * 0.017518 + 0.222419);
        return 0.174721 - x * 0.180095 - x * 0.004191 * x;
    }

    double germanBellQ (double decibels) noexcept
    {
        const double x = decibels;
        // Signed dB, so cut and boost differ only through the cubic term. At 0 dB this gives
        // 0.266052.
        return x * 0.001504 * x + 0.266052 - x * 0.000001662596 * x * x * x;
    }
}   // namespace

double germanShelfSlope (double gain) noexcept
{
    const double a = std::fabs (lin2db (gain));
    return a * 0.0003195806 * a + (a * 0.01789 + 0.156495);
}

double sovietShelfSlope (double gain, double boostWeight, double cutWeight) noexcept
{
    const double A = std::sqrt (gain);
    double b = 0.0;
    double k = 0.0;
    // b is kept at least 0.01 away from 1 so that |b*b - 1| is never zero. At gain 1, b = 1.01 and
    // k = 0.5 give sqrt(0.505 / 0.04015), about 3.55, which the cap brings down to 1.0.
    if (A >= 1.0)
    {
        b = std::max (1.01, A);
        k = boostWeight;
    }
    else
    {
        b = std::min (0.99, A);
        k = cutWeight;
    }
    const double denominator = 2.0 * std::fabs (b * b - 1.0) - (b - 1.0) * (b - 1.0) * k;
    return std::min (1.0, std::sqrt (k * b / denominator));
}

double bellQForModel (int model, double gain) noexcept
{
    switch (model)
    {
        case EqModel::american:
            return americanBellQ (lin2db (gain));
        case EqModel::british:
            return britishBellQ (gain, lin2db (gain));
        case EqModel::german:
            return germanBellQ (lin2db (gain));
        case EqModel::soviet:
            return shelfSlopeForModel (EqModel::soviet, gain);
        default:
            return 0.5;
    }
}

double shelfSlopeForModel (int model, double gain) noexcept
{
    switch (model)
    {
        case EqModel::british:
            return britishShelfSlope;
        case EqModel::german:
            return germanShelfSlope (gain);
        case EqModel::soviet:
            return sovietShelfSlope (gain, 0.5, 0.75);
        default:
            return 0.5;
    }
}

AnalogSection britishLowShelfPrototype (double gain) noexcept
{
    const double S = britishShelfSlope;
    return { 1.0, 1.0 / S, gain, 1.0, 1.0 / S, 1.0 };
}

double britishLowShelfHalfGainPoint (double gain) noexcept
{
    const double S = britishShelfSlope;
    const double S4 = S * S * S * S;
    return std::sqrt ((std::sqrt (1.0 + 4.0 * gain * S4) - 1.0) * 0.5) / S;
}

AnalogSection britishHighShelfPrototype (double gain) noexcept
{
    const double S = britishShelfSlope;
    return { gain, 1.0 / S, 1.0, 1.0, 1.0 / S, 1.0 };
}

double britishHighShelfHalfGainPoint (double gain) noexcept
{
    const double S = britishShelfSlope;
    const double S4 = S * S * S * S;
    // At gain 1 this gives about 1.0008 / 0.2, or 5.004.
    return std::sqrt ((std::sqrt (1.0 + 4.0 * gain * S4) + 1.0) / (2.0 * gain)) / S;
}
}   // namespace lustre::dsp
