// Cost of the Full chain of one band set per OUT Stage model, on the stereo
// sample type at 176.4 kHz (44.1 kHz oversampled 4x), three bands designed,
// high-pass on and EQ saturation on. Reports nanoseconds per stereo sample.

#include "engine/bands/EQBandSet.h"
#include "engine/primitives/Decibels.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace lustre::dsp;

namespace
{
constexpr double rate = 176400.0;
constexpr int blockSize = 32;
constexpr int blocksPerIteration = 128;

void fullChain (benchmark::State& state)
{
    auto set = std::make_unique<EQBandSet<S_Sample>>();
    set->prepare (rate, 4, 1);
    set->setBand (0, 120.0 / rate, db2lin (4.0), 0, false);
    set->setBand (1, 1500.0 / rate, db2lin (-3.0), 0, false);
    set->setBand (2, 9000.0 / rate, db2lin (5.0), 0, false);
    set->setHighPass (30.0 / rate, true);
    set->setEqSaturation (true);
    set->setOutStageModel (static_cast<int> (state.range (0)));
    set->setOutDrive (db2lin (6.0) * 1.995);
    set->reset();

    SampleBlock<S_Sample> source (blockSize);
    for (int i = 0; i < blockSize; ++i)
        source[i] = S_Sample (0.5 * std::sin (0.01 * i), 0.4 * std::cos (0.013 * i));

    for (auto _ : state)
        for (int b = 0; b < blocksPerIteration; ++b)
        {
            SampleBlock<S_Sample> block = source;
            set->processFull (block);
            benchmark::DoNotOptimize (block);
        }

    const double samples = static_cast<double> (state.iterations()) * blocksPerIteration * blockSize;
    state.counters["ns_per_sample"] =
        benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
}   // namespace

BENCHMARK (fullChain)->DenseRange (0, 4)->ArgName ("out_stage_model");
