/*
 * Builds the frequency grids on which responses are evaluated and evaluates s-domain sections on
 * them by putting s = j*w into their polynomials. makeResponseGrid fills the digital points and
 * the analog angles together in one pass, and AnalogSection::response reads only the angles.
 * parallelFirstOrder merges two first-order sections into one second-order section over a common
 * denominator.
 */
#include "engine/filters/AnalogSection.h"

#include <algorithm>
#include <cmath>

namespace lustre::dsp
{
namespace
{
    constexpr double twoPi = 6.283185307179586;
}

void makeResponseGrid (const double* frequencies, int count, double rate, ResponseGrid& grid)
{
    // A count of zero or less empties both vectors.
    const std::size_t n = count > 0 ? static_cast<std::size_t> (count) : 0;
    grid.points.resize (n);
    grid.angularFrequencies.resize (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        // The ratio is clamped for the digital point only; e.g. 30000 Hz at 48000 gives 0.625,
        // clamped to 0.5, so omega = pi and the point is (-1, 0), while the angle keeps
        // 2*pi*30000.
        const double omega = twoPi * std::min (0.5, frequencies[i] / rate);
        grid.points[i] = Complex (std::cos (omega), -std::sin (omega));
        grid.angularFrequencies[i] = twoPi * frequencies[i];
    }
}

void makeResponseGrid (const std::vector<double>& frequencies, double rate, ResponseGrid& grid)
{
    makeResponseGrid (frequencies.data(), static_cast<int> (frequencies.size()), rate, grid);
}

Complex AnalogSection::response (double w) const noexcept
{
    // With s = j*w, s^2 = -w^2, so each polynomial's real part is the even terms and its imaginary
    // part the odd one.
    const Complex numerator (N0 - N2 * w * w, N1 * w);
    const Complex denominator (D0 - D2 * w * w, D1 * w);
    return divide (numerator, denominator);
}

void AnalogSection::response (const ResponseGrid& grid, std::vector<Complex>& out) const noexcept
{
    // Entries of out past the grid size are left untouched.
    const std::size_t n = std::min (out.size(), grid.angularFrequencies.size());
    for (std::size_t i = 0; i < n; ++i)
        out[i] = response (grid.angularFrequencies[i]);
}

Complex AnalogFirstOrder::response (double w) const noexcept
{
    return divide (Complex (N0, N1 * w), Complex (D0, D1 * w));
}

AnalogSection parallelFirstOrder (const AnalogFirstOrder& p, const AnalogFirstOrder& r) noexcept
{
    AnalogSection sum;
    // P + R = (Np*Dr + Nr*Dp) / (Dp*Dr), expanded term by term in s.
    sum.N2 = p.N1 * r.D1 + r.N1 * p.D1;
    sum.N1 = p.N1 * r.D0 + p.N0 * r.D1 + r.N1 * p.D0 + r.N0 * p.D1;
    sum.N0 = p.N0 * r.D0 + r.N0 * p.D0;
    sum.D2 = p.D1 * r.D1;
    sum.D1 = p.D1 * r.D0 + p.D0 * r.D1;
    sum.D0 = p.D0 * r.D0;
    return sum;
}
}   // namespace lustre::dsp
