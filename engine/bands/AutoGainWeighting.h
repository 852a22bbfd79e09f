#pragma once

// The loudness yardstick of auto gain: a C-weighted level of a frequency
// response over 31 third-octave points. A flat unity response has level 1; the
// band set divides by the level of its bands' response to keep the loudness of
// the equalised signal near that of the dry one.

#include "engine/primitives/Complex.h"

#include <array>
#include <cstdint>
#include <vector>

namespace lustre::dsp
{
// |C(j*2*pi*f)| of the C-weighting curve (about 1 at 1 kHz).
double cWeightingMagnitude (double frequencyHz) noexcept;

class AutoGainWeighting
{
public:
    static constexpr std::uint32_t pointCount = 31;

    // Grid from `lower` to `upper` hertz in 30 equal ratio steps (the band set
    // uses 20 and 20480: third octaves).
    AutoGainWeighting (double lower = 20.0, double upper = 20480.0) noexcept;

    // sqrt of the C-weighted mean power of `response` (one value per grid
    // frequency) relative to a flat unity response; never below 1e-6. Missing
    // entries count as silence.
    double weightedLevel (const std::vector<Complex>& response) const noexcept;
    double weightedLevel (const Complex* response) const noexcept;

    // sqrt of the trapezoid integral over linear hertz of one value per grid
    // frequency.
    double integrate (const double* values) const noexcept;
    double integrate (const std::array<double, pointCount>& values) const noexcept { return integrate (values.data()); }

    const std::array<double, pointCount>& getFrequencies() const noexcept { return frequencies; }
    const std::array<double, pointCount>& getWeights() const noexcept { return weights; }
    std::uint32_t getCount() const noexcept { return count; }
    double getNormaliser() const noexcept { return normaliser; }

private:
    std::array<double, pointCount> frequencies {};
    std::uint32_t count = pointCount;
    std::array<double, pointCount> weights {};
    double normaliser = 1.0;
};
}   // namespace lustre::dsp
