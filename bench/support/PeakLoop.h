#pragma once

// The measuring loop behind PeakRate.h, included by one source per vector width.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>

namespace peak
{
// `Chains` product chains and as many sum chains. Each chain waits for its own
// last result, so the units run full only with more chains than each unit's
// latency times its issue rate, with slack for how the scheduler spreads them
// over the units: seven and seven measured a fifth under what independent
// operations reach. Chains and the two constants must fit the register file (a
// spilled chain would measure the store-to-load latency instead): seven of each
// for sixteen registers, twelve for thirty-two.
template <typename V, int Chains>
inline double loop (int iterations) noexcept
{
    constexpr int chains = Chains;
    V products[static_cast<std::size_t> (chains)];
    V sums[static_cast<std::size_t> (chains)];
    for (int c = 0; c < chains; ++c)
    {
        products[c] = V {} + (1.0 + c * 1e-3);
        sums[c] = V {} + c;
    }
    const V factor = V {} + 0.999999999;
    const V step = V {} + 1e-9;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < iterations; ++i)
    {
        for (int c = 0; c < chains; ++c)
        {
            products[c] = products[c] * factor;
            sums[c] = sums[c] + step;
        }
    }
    const double ns = std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();
    V total {};
    for (int c = 0; c < chains; ++c)
        total += products[c] + sums[c];
    benchmark::DoNotOptimize (total);
    constexpr double lanes = sizeof (V) / sizeof (double);
    return 2.0 * chains * lanes * iterations / ns;
}
}   // namespace peak
