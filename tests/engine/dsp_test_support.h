#pragma once

// Helpers for engine tests that look at filters from outside: impulse responses,
// their spectrum at one frequency, and magnitudes in dB.

#include "engine/primitives/Complex.h"
#include "engine/primitives/SampleTypes.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace lustre::dsp
{
namespace dsptest
{
    constexpr double pi = 3.141592653589793;

    // Runs `length` samples of a unit impulse through anything with tick(double).
    template <typename Section>
    std::vector<double> impulseResponse (Section section, int length)
    {
        std::vector<double> h (static_cast<std::size_t> (length));
        for (int i = 0; i < length; ++i)
            h[static_cast<std::size_t> (i)] = section.tick (i == 0 ? 1.0 : 0.0);
        return h;
    }

    // Sum of h[n] * e^(-j 2 pi f n) at a normalised frequency f (hertz / rate).
    inline Complex dftAt (const std::vector<double>& h, double f)
    {
        Complex sum;
        for (std::size_t n = 0; n < h.size(); ++n)
        {
            const double angle = -2.0 * pi * f * static_cast<double> (n);
            sum += Complex (h[n] * std::cos (angle), h[n] * std::sin (angle));
        }
        return sum;
    }

    // z = e^(-j 2 pi f), the point at which digital sections are evaluated.
    inline Complex pointAt (double f) { return Complex (std::cos (2.0 * pi * f), -std::sin (2.0 * pi * f)); }

    inline double magnitudeDb (Complex h) { return 20.0 * std::log10 (h.magnitude()); }

    // Magnitude of a section's response at a normalised frequency, from its own
    // response evaluation (responseAt).
    template <typename Section>
    double sectionMagnitudeDb (const Section& section, double f)
    {
        return magnitudeDb (section.responseAt (pointAt (f)));
    }

    // Gain of a section measured on a steady sine: runs `settle` samples, then
    // takes the peak over `measure` samples (exact enough for sections that settle).
    template <typename Section>
    double measuredSineGain (Section section, double f, int settle = 20000, int measure = 4000)
    {
        double peak = 0.0;
        for (int i = 0; i < settle + measure; ++i)
        {
            const double y = section.tick (std::sin (2.0 * pi * f * i));
            if (i >= settle)
                peak = std::fmax (peak, std::fabs (y));
        }
        return peak;
    }

    // Deterministic noise in [-1, 1).
    inline std::vector<double> noise (int length, unsigned seed = 12345u)
    {
        std::vector<double> values (static_cast<std::size_t> (length));
        unsigned state = seed;
        for (auto& v : values)
        {
            state = state * 1664525u + 1013904223u;
            v = static_cast<double> (state >> 8) / static_cast<double> (1u << 23) - 1.0;
        }
        return values;
    }

    // Two different noise signals as stereo samples.
    inline std::vector<S_Sample> stereoNoise (int length, unsigned seed = 777u)
    {
        const std::vector<double> l = noise (length, seed);
        const std::vector<double> r = noise (length, seed * 3u + 1u);
        std::vector<S_Sample> values (static_cast<std::size_t> (length));
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = S_Sample (l[i], r[i]);
        return values;
    }

    // Bitwise equality of doubles (tells -0 from +0, matches NaN payloads).
    inline bool sameBits (double a, double b) { return std::memcmp (&a, &b, sizeof (double)) == 0; }
}   // namespace dsptest
}   // namespace lustre::dsp
