/*
 * Builds a log-spaced frequency grid and C-weighted power weights once in the constructor. It
 * rates a response by the trapezoid integral of its weighted power, divided by the same integral
 * of the weights alone. A flat unity response therefore gives 1.
 */
#include "engine/bands/AutoGainWeighting.h"

#include <algorithm>
#include <cmath>

namespace lustre::dsp
{
double cWeightingMagnitude (double frequencyHz) noexcept
{
    // 5.91797e9 * s^2 / ((s + 129.4)^2 * (s + 76655)^2) at s = j*2*pi*f: each
    // factor's magnitude taken separately.
    const double w = 6.283185307179586 * frequencyHz;
    const double w2 = w * w;
    const double lowPole = w2 + 129.4 * 129.4;
    const double highPole = w2 + 76655.0 * 76655.0;
    return 5.91797e9 * w2 / (lowPole * highPole);
}

AutoGainWeighting::AutoGainWeighting (double lower, double upper) noexcept
{
    const double logLower = std::log (lower);
    const double logUpper = std::log (upper);
    for (std::uint32_t i = 0; i < pointCount; ++i)
    {
        // i / 30 spaces the 31 points by equal ratios; with 20 and 20480 each step is 2^(1/3),
        // since 20480 / 20 = 2^10.
        frequencies[i] = std::exp (logLower + (logUpper - logLower) * i / 30.0);
        const double c = cWeightingMagnitude (frequencies[i]);
        // Dividing by f means that integrating over linear hertz weighs each ratio step alike,
        // because df / f = d(ln f).
        weights[i] = c * c / frequencies[i];
    }
    normaliser = integrate (weights.data());
}

double AutoGainWeighting::integrate (const double* values) const noexcept
{
    double sum = 0.0;
    for (std::uint32_t i = 1; i < count; ++i)
        sum += (frequencies[i] - frequencies[i - 1]) * (values[i] + values[i - 1]) / 2.0;
    return std::sqrt (sum);
}

double AutoGainWeighting::weightedLevel (const Complex* response) const noexcept
{
    std::array<double, pointCount> power {};
    for (std::uint32_t i = 0; i < count; ++i)
        power[i] = (response[i].re * response[i].re + response[i].im * response[i].im) * weights[i];
    const double level = integrate (power.data()) / normaliser;
    return std::max (level, 1e-6);
}

double AutoGainWeighting::weightedLevel (const std::vector<Complex>& response) const noexcept
{
    if (response.size() >= count)
        return weightedLevel (response.data());
    // Shorter responses are zero-padded, so the missing high points add no power.
    std::array<Complex, pointCount> padded {};
    std::copy (response.begin(), response.end(), padded.begin());
    return weightedLevel (padded.data());
}
}   // namespace lustre::dsp
