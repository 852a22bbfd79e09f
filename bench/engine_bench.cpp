// Throughput of the engine pair with a typical setting (three bands boosting
// and cutting, high-pass on, OUT Stage Silky, EQ Sat on), frame by frame as the
// processor runs it. Reports nanoseconds per host sample ("ns_per_sample") and
// the real-time factor ("realtime_x": seconds of audio per second of one core).
// The Live rows also run the typical setting without EQ Sat ("nonlinear" 1:
// OUT Stage Silky only) and fully linear ("nonlinear" 0: OUT Stage Linear).

#include "render/RenderCore.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr int samplesPerIteration = 4096;
constexpr int frameSize = 32;

// Arguments: host rate, quality (0 Full, 1 Eco, 2 Live), and for Live how much
// of the non-linear path runs (2 typical, 1 without EQ Sat, 0 linear); mono
// runs the mono road.
template <bool Mono>
void engine (benchmark::State& state)
{
    const double rate = static_cast<double> (state.range (0));
    auto settings = render::typicalSettings (rate, static_cast<int> (state.range (1)), Mono);
    if (state.range (1) == 2)
    {
        settings.eqSaturation = state.range (2) >= 2;
        settings.outStage = state.range (2) >= 1 ? settings.outStage : 0;
    }
    auto pair = std::make_unique<EQEnginePair>();
    render::configure (*pair, settings);
    const render::Signal input = render::makeSine (samplesPerIteration, 440.0, rate, 0.5);
    double peak = 0.0;

    for (auto _ : state)
    {
        for (int offset = 0; offset < samplesPerIteration; offset += frameSize)
        {
            if constexpr (Mono)
            {
                SampleBlock<double> frame (frameSize);
                std::copy (input.left.data() + offset, input.left.data() + offset + frameSize, frame.data());
                pair->processMono (frame, false, peak);
                benchmark::DoNotOptimize (frame);
            }
            else
            {
                SampleBlock<S_Sample> frame (frameSize);
                EQEnginePair::buildStereoFrame (frame, input.left.data() + offset, input.right.data() + offset);
                pair->processFrame (frame, false, peak);
                benchmark::DoNotOptimize (frame);
            }
        }
    }

    const double samples = static_cast<double> (state.iterations()) * samplesPerIteration;
    state.counters["ns_per_sample"] = benchmark::Counter (samples / 1e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter (samples / rate, benchmark::Counter::kIsRate);
}

void engineArguments (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "rate", "quality", "nonlinear" });
    for (const int rate : { 44100, 96000 })
    {
        for (const int quality : { 0, 1 })
            b->Args ({ rate, quality, 2 });
        for (const int nonlinear : { 2, 1, 0 })
            b->Args ({ rate, 2, nonlinear });
    }
}

void engineStereo (benchmark::State& state) { engine<false> (state); }
void engineMono (benchmark::State& state) { engine<true> (state); }
}   // namespace

BENCHMARK (engineStereo)->Apply (engineArguments);
BENCHMARK (engineMono)->Apply (engineArguments);
