#pragma once

// Measuring band sets from outside: run a signal through a chain block by
// block and look at the result's spectrum.

#include "engine/bands/EQBandSet.h"
#include "engine/primitives/Complex.h"
#include "engine/primitives/SampleTypes.h"

#include <cmath>
#include <functional>
#include <vector>

namespace lustre::dsp
{
namespace bandtest
{
    constexpr double pi = 3.141592653589793;

    enum class Chain
    {
        full,
        eco,
        bands
    };

    // Runs `input` through the chosen chain of `set` in blocks of `blockSize`.
    template <typename T>
    std::vector<T> runChain (EQBandSet<T>& set, const std::vector<T>& input, Chain chain, int blockSize = 32)
    {
        std::vector<T> output (input.size());
        for (std::size_t start = 0; start < input.size(); start += static_cast<std::size_t> (blockSize))
        {
            const int n =
                static_cast<int> (std::min<std::size_t> (static_cast<std::size_t> (blockSize), input.size() - start));
            SampleBlock<T> block (n);
            for (int i = 0; i < n; ++i)
                block[i] = input[start + static_cast<std::size_t> (i)];
            if (chain == Chain::full)
                set.processFull (block);
            else if (chain == Chain::eco)
                set.processEco (block);
            else
            {
                SampleBlock<T> eqSat (n);
                bool produced = false;
                set.processBands (block, eqSat, produced);
            }
            for (int i = 0; i < n; ++i)
                output[start + static_cast<std::size_t> (i)] = block[i];
        }
        return output;
    }

    inline std::vector<double> impulse (std::size_t length)
    {
        std::vector<double> x (length, 0.0);
        x[0] = 1.0;
        return x;
    }

    inline std::vector<double> sine (std::size_t length, double normalisedFrequency, double amplitude)
    {
        std::vector<double> x (length);
        for (std::size_t i = 0; i < length; ++i)
            x[i] = amplitude * std::sin (2.0 * pi * normalisedFrequency * static_cast<double> (i));
        return x;
    }

    // Sum of h[n] z^n with z = e^(-j w): the same convention as the response grid.
    inline Complex dft (const std::vector<double>& h, Complex z)
    {
        Complex sum (0.0, 0.0);
        Complex power (1.0, 0.0);
        for (double value : h)
        {
            sum += value * power;
            power *= z;
        }
        return sum;
    }

    inline Complex dftAt (const std::vector<double>& h, double normalisedFrequency)
    {
        const double w = 2.0 * pi * normalisedFrequency;
        return dft (h, Complex (std::cos (w), -std::sin (w)));
    }

    inline double decibels (double magnitude) { return 20.0 * std::log10 (magnitude); }

    inline double magnitudeDbAt (const std::vector<double>& h, double normalisedFrequency)
    {
        return decibels (dftAt (h, normalisedFrequency).magnitude());
    }

    // Amplitude of the component at `normalisedFrequency` in a stretch of
    // signal that holds a whole number of its periods.
    inline double amplitudeAt (const std::vector<double>& x, std::size_t start, std::size_t length,
                               double normalisedFrequency)
    {
        const std::vector<double> part (x.begin() + static_cast<std::ptrdiff_t> (start),
                                        x.begin() + static_cast<std::ptrdiff_t> (start + length));
        return 2.0 * dftAt (part, normalisedFrequency).magnitude() / static_cast<double> (length);
    }
}   // namespace bandtest
}   // namespace lustre::dsp
