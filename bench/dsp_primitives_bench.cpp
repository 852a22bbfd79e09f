// Timings of the engine's innermost loops: FIR dot products at the lengths the
// oversampling and Eco filters use, the filters themselves on one 32-sample
// block on each build of the kernels (argument "path": 0 portable, 1 256-bit,
// 2 512-bit; a path the processor lacks is skipped), and a biquad over one
// 32-sample block.

#include "engine/filters/FilterDesign.h"
#include "engine/fir/FirFilter.h"
#include "engine/fir/FirKernelPaths.h"
#include "engine/fir/FirKernels.h"
#include "engine/oversampling/Oversampling.h"
#include "engine/primitives/AlignedBuffer.h"

#include <vector>

#include <benchmark/benchmark.h>

using namespace lustre::dsp;

namespace
{
// Ramp of n values where element i is T built from start + 1e-3 * i, so n = 3 with start 0.1 gives
// 0.1, 0.101, 0.102.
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
    // The argument is the length, 24 or 176 from the registration below, and the signal and taps
    // are both that long.
    const int n = static_cast<int> (state.range (0));
    const auto signal = filled<double> (n, 0.1);
    const auto taps = filled<double> (n, -0.2);
    // Passing the result to DoNotOptimize keeps the compiler from dropping a call whose value is
    // otherwise unused.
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
    // Signal, taps and the count passed to the kernel are all 64 here, as the quarterband row
    // below uses 128 for all three.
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

constexpr int blockSize = 32;

// Picks the build named by the benchmark's last argument; false when absent.
bool usePath (benchmark::State& state, int argument)
{
    // The argument index selects the path column: 2 for halfbandStage, 1 for the other kernel
    // rows. setFirKernelPath reports the path it ended on, so a mismatch means the requested build
    // is unavailable, and the row is skipped instead of timing another build.
    const auto path = static_cast<FirKernelPath> (state.range (static_cast<std::size_t> (argument)));
    if (setFirKernelPath (path) != path)
    {
        state.SkipWithError ("this processor lacks that build");
        return false;
    }
    state.SetLabel (firKernelPathName (path));
    return true;
}

template <typename T>
std::vector<T> block (int n)
{
    std::vector<T> values (static_cast<std::size_t> (n));
    // Values cycle through thirteen steps of 0.25 between -1.5 and 1.5: i = 0 gives 0.25 * (0 - 6)
    // = -1.5, and i = 1 gives 7919 % 13 = 2, so 0.25 * (2 - 6) = -1.0.
    for (int i = 0; i < n; ++i)
        values[static_cast<std::size_t> (i)] = T (0.25 * ((i * 7919) % 13 - 6));
    return values;
}

// One 32-sample block through a halfband stage: up (argument "up" 1) writes 64
// samples, down takes 64 and writes 32. Taps 345 (Full's long stages) or 47.
template <typename T>
void halfbandStage (benchmark::State& state)
{
    if (! usePath (state, 2))
        return;
    const bool up = state.range (1) != 0;
    HalfbandFir<T> stage (static_cast<int> (state.range (0)), up ? 2.0 : 1.0);
    // Input holds 64 samples, enough for decimate's two inputs per output, while interpolate reads
    // only the first 32. Output is 64 long so that interpolation's doubled count fits.
    const auto input = block<T> (2 * blockSize);
    std::vector<T> output (2 * blockSize);
    for (auto _ : state)
    {
        if (up)
            stage.interpolate (input.data(), blockSize, output.data(), true);
        else
            stage.decimate (input.data(), blockSize, output.data());
        benchmark::DoNotOptimize (output.data());
    }
}
void halfbandArguments (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "taps", "up", "path" });
    // Path is the third argument, matching usePath (state, 2): 2 tap counts times 2 directions
    // times 3 paths give 12 rows per sample type.
    for (const int taps : { 345, 47 })
        for (const int up : { 1, 0 })
            for (const int path : { 0, 1, 2 })
                b->Args ({ taps, up, path });
}
BENCHMARK_TEMPLATE (halfbandStage, S_Sample)->Apply (halfbandArguments);
BENCHMARK_TEMPLATE (halfbandStage, double)->Apply (halfbandArguments);

// Eco's decimator over one host block: 32 outputs from 64 (2x) or 128 (4x) samples.
template <typename T>
void ecoDecimator (benchmark::State& state)
{
    if (! usePath (state, 1))
        return;
    const int step = static_cast<int> (state.range (0));
    // Any step other than 2 takes the 4x table and size, and the input grows with the step: 4 * 32
    // = 128 samples for 32 outputs.
    ShortOversamplingFilter<T> filter (step == 2 ? ecoFilter2xTable() : ecoFilter4xTable(),
                                       step == 2 ? ecoFilter2xSize : ecoFilter4xSize, step);
    const auto input = block<T> (step * blockSize);
    std::vector<T> output (blockSize);
    for (auto _ : state)
    {
        filter.decimate (input.data(), blockSize, output.data());
        benchmark::DoNotOptimize (output.data());
    }
}
void ecoArguments (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "step", "path" });
    // Two steps by three paths give six rows per sample type, with path last as usePath (state, 1)
    // expects.
    for (const int step : { 2, 4 })
        for (const int path : { 0, 1, 2 })
            b->Args ({ step, path });
}
BENCHMARK_TEMPLATE (ecoDecimator, S_Sample)->Apply (ecoArguments);
BENCHMARK_TEMPLATE (ecoDecimator, double)->Apply (ecoArguments);

// Live's correction filter (128 taps at 44.1 kHz) over one 32-sample block.
template <typename T>
void correctionFir (benchmark::State& state)
{
    if (! usePath (state, 1))
        return;
    const int taps = static_cast<int> (state.range (0));
    // The taps come from the same thirteen-step pattern as the samples rather than from a filter
    // design.
    const auto design = block<double> (taps);
    FirFilter<T> filter;
    filter.setDesign (design.data(), taps, taps);
    auto samples = block<T> (blockSize);
    for (auto _ : state)
    {
        // Filtering runs in place, so each iteration convolves the previous iteration's output.
        filter.convolveFir (samples.data(), blockSize);
        benchmark::DoNotOptimize (samples.data());
    }
}
void correctionArguments (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "taps", "path" });
    // Only the 128-tap length is registered, once per path.
    for (const int path : { 0, 1, 2 })
        b->Args ({ 128, path });
}
BENCHMARK_TEMPLATE (correctionFir, S_Sample)->Apply (correctionArguments);
BENCHMARK_TEMPLATE (correctionFir, double)->Apply (correctionArguments);

template <typename T>
void biquadBlock (benchmark::State& state)
{
    Biquad<T> section;
    section.setCoefficients (designLowPassBilinear (0.01, 0.72));
    // A 32-sample ramp from 0 to 0.31, processed in place on each iteration. This row takes no
    // path argument and never calls usePath.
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
