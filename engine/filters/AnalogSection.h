#pragma once

// s-domain sections: the prototypes the band designers start from, and the
// analog copies the band set keeps for evaluating its ideal response. Also the
// grid of frequency points on which responses are evaluated.

#include "engine/primitives/Complex.h"

#include <vector>

namespace lustre::dsp
{
// Frequency points for response evaluation. points[i] = e^(-j*omega_i) with
// omega_i = 2*pi*min(0.5, f_i / rate) (digital sections, z^-1 form);
// angularFrequencies[i] = 2*pi*f_i in radians per second (analog sections,
// not limited to half the rate).
struct ResponseGrid
{
    std::vector<Complex> points;
    std::vector<double> angularFrequencies;

    std::size_t size() const noexcept { return points.size(); }
    bool empty() const noexcept { return points.empty(); }
};

// Resizes both vectors of `grid` to `count` and fills them for the given
// frequencies in hertz at `rate`.
void makeResponseGrid (const double* frequencies, int count, double rate, ResponseGrid& grid);
void makeResponseGrid (const std::vector<double>& frequencies, double rate, ResponseGrid& grid);

// H(s) = (N2*s^2 + N1*s + N0) / (D2*s^2 + D1*s + D0). Default: unity.
struct AnalogSection
{
    double N2 = 0.0, N1 = 0.0, N0 = 1.0;
    double D2 = 0.0, D1 = 0.0, D0 = 1.0;

    constexpr AnalogSection() noexcept = default;
    constexpr AnalogSection (double n2, double n1, double n0, double d2, double d1, double d0) noexcept
        : N2 (n2), N1 (n1), N0 (n0), D2 (d2), D1 (d1), D0 (d0)
    {
    }

    // H(j*omega); NaN in both parts where the denominator is zero or not finite.
    Complex response (double angularFrequency) const noexcept;

    // H(j*Omega_i) for as many entries as `out` holds (never more than the grid).
    void response (const ResponseGrid& grid, std::vector<Complex>& out) const noexcept;

    bool operator== (const AnalogSection& o) const noexcept
    {
        return N2 == o.N2 && N1 == o.N1 && N0 == o.N0 && D2 == o.D2 && D1 == o.D1 && D0 == o.D0;
    }
};

// H(s) = (N1*s + N0) / (D1*s + D0). Default: unity.
struct AnalogFirstOrder
{
    double N1 = 0.0, N0 = 1.0;
    double D1 = 0.0, D0 = 1.0;

    constexpr AnalogFirstOrder() noexcept = default;
    constexpr AnalogFirstOrder (double n1, double n0, double d1, double d0) noexcept
        : N1 (n1), N0 (n0), D1 (d1), D0 (d0)
    {
    }

    Complex response (double angularFrequency) const noexcept;

    bool operator== (const AnalogFirstOrder& o) const noexcept
    {
        return N1 == o.N1 && N0 == o.N0 && D1 == o.D1 && D0 == o.D0;
    }
};

// P(s) + R(s) as one second-order section.
AnalogSection parallelFirstOrder (const AnalogFirstOrder& p, const AnalogFirstOrder& r) noexcept;
}   // namespace lustre::dsp
