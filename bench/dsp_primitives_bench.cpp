// Timings of the engine's innermost loops: FIR dot products at the lengths the
// oversampling and Eco filters use, and a biquad over one 32-sample block.

#include "engine/AlignedBuffer.h"
#include "engine/FilterDesign.h"
#include "engine/FirKernels.h"

#include <benchmark/benchmark.h>

namespace
{
template <typename T>
AlignedArray<T> filled (int n, double start)
{
    AlignedArray<T> values (static_cast<std::size_t> (n));
    for (int i = 0; i < n; ++i)
        values[static_cast<std::size_t> (i)] = T (start + 1e-3 * i);
    return values;
}

void monoDotProduct (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    const auto signal = filled<double> (n, 0.1);
    const auto taps = filled<double> (n, -0.2);
    for (auto _ : state)
        benchmark::DoNotOptimize (firDotProduct (signal.data(), taps.data(), n));
}
BENCHMARK (monoDotProduct)->Arg (24)->Arg (176);

void stereoDotProduct (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    const auto signal = filled<S_Sample> (n, 0.1);
    const auto taps = filled<double> (n, -0.2);
    for (auto _ : state)
        benchmark::DoNotOptimize (firDotProductStereo (signal.data(), taps.data(), n));
}
BENCHMARK (stereoDotProduct)->Arg (24)->Arg (176);

void stereoHalfband (benchmark::State& state)
{
    const auto signal = filled<S_Sample> (64, 0.1);
    const auto taps = filled<double> (64, -0.2);
    for (auto _ : state)
        benchmark::DoNotOptimize (firDotProductHalfband (signal.data(), taps.data(), 64));
}
BENCHMARK (stereoHalfband);

void stereoQuarterband (benchmark::State& state)
{
    const auto signal = filled<S_Sample> (128, 0.1);
    const auto taps = filled<double> (128, -0.2);
    for (auto _ : state)
        benchmark::DoNotOptimize (firDotProductQuarterband (signal.data(), taps.data(), 128));
}
BENCHMARK (stereoQuarterband);

template <typename T>
void biquadBlock (benchmark::State& state)
{
    Biquad<T> section;
    section.setCoefficients (designLowPassBilinear (0.01, 0.72));
    SampleBlock<T> block (32);
    for (int i = 0; i < 32; ++i)
        block[i] = T (0.01 * i);
    for (auto _ : state)
    {
        section.process (block);
        benchmark::DoNotOptimize (block.samples);
    }
}
BENCHMARK_TEMPLATE (biquadBlock, double);
BENCHMARK_TEMPLATE (biquadBlock, S_Sample);
}   // namespace
