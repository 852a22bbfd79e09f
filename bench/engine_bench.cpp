// Throughput of the engine pair with a typical setting (three bands boosting
// and cutting, high-pass on, OUT Stage Silky, EQ Sat on), frame by frame as the
// processor runs it. Reports nanoseconds per host sample ("ns_per_sample", of a
// stereo pair in the Stereo rows, of one signal in the Mono rows) and the
// real-time factor ("realtime_x": seconds of audio per second of one core).
// The Live rows also run the typical setting without EQ Sat ("nonlinear" 1:
// OUT Stage Silky only) and fully linear ("nonlinear" 0: OUT Stage Linear).
//
// How far each row is from what the design's arithmetic allows:
// - "ops": double operations (products, sums, roots, comparisons) the design
//   needs per host sample, both channels in the Stereo rows;
// - "floor_ns": those operations at this core's measured peak rate, the FIR
//   sums on the vectors the FIR kernels use (see FirKernelPaths.h), the
//   recursions two lanes wide (one S_Sample per step; a mono signal one lane);
// - "x_floor": measured ns / floor_ns (1 would be the limit);
// - "of_stereo" (Mono rows): mono ns / the Stereo row's ns.
// A recursion is also bound by its latency, which the floor does not count:
// the saturator's servo alone is a chain of about 20 dependent operations per
// oversampled sample.

#include "bench/support/PeakRate.h"
#include "engine/FirKernelPaths.h"
#include "render/RenderCore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace
{
constexpr int samplesPerIteration = 4096;
constexpr int frameSize = 32;

// Double operations per nanosecond at a width of 1, 2, 4 or 8 lanes: the best
// of a few short runs.
double peakRate (int lanes)
{
    static std::map<int, double> measured;
    if (const auto found = measured.find (lanes); found != measured.end())
        return found->second;
    double best = 0.0;
    for (int run = 0; run < 5; ++run)
    {
        constexpr int iterations = 200000;
        const double rate = lanes == 8   ? peak512 (iterations)
                            : lanes == 4 ? peak256 (iterations)
                            : lanes == 2 ? peak128 (iterations)
                                         : peakScalar (iterations);
        best = std::max (best, rate);
    }
    return measured[lanes] = best;
}

int firLanes()
{
    switch (activeFirKernelPath())
    {
        case FirKernelPath::vector512:
            return 8;
        case FirKernelPath::vector256:
            return 4;
        default:
            return 2;
    }
}

// ---- the design's operation count ------------------------------------------

// Per sample of one channel.
constexpr double biquadOps = 9;   // five products, four sums
constexpr double firstOrderOps = 5;
constexpr double highPassOps = firstOrderOps + biquadOps;
// Detector (magnitude, scale, biquad), side chain, square, two envelopes with
// clamp and root, and the two harmonics added.
constexpr double silkyOps = (2 + biquadOps) + biquadOps + 1 + 2 * (biquadOps + 2) + 7;
// Detector, input scale, servo offset, clamp, the degree-8 polynomial in
// Horner form, servo step, residual, DC filter and the sum.
constexpr double saturatorOps = (2 + biquadOps) + 1 + 1 + 2 + 15 + 2 + 2 + firstOrderOps + 1;
constexpr double lowPassOps = 4 * biquadOps;   // the Live path's four-section low-passes

// Halfband stages: side taps of the 345- and 47-tap designs; a decimated
// output is the side sum plus the centre tap's product, an interpolated pair
// the side sum and the centre product.
constexpr double longSide = 172;
constexpr double shortSide = 24;
constexpr double decimateOps (double side) { return 2 * side + 1; }
constexpr double interpolateOps (double side) { return 2 * side; }
// Eco: the non-zero taps off the centre of the 2x (32) and 4x (96) tables.
constexpr double ecoOps (int factor) { return 2 * (factor == 4 ? 96 : 32) + 1; }

struct Operations
{
    double filter = 0.0;   // FIR sums: run on the kernels' vectors
    double recursive = 0.0;   // recursions and per-sample arithmetic: two lanes (stereo) or one
};

double bandSectionOps (const render::Settings& s)
{
    double ops = 0;
    for (const auto& band : s.bands)
        ops += band.bypass ? 0 : biquadOps;
    return ops;
}

double bandOps (const render::Settings& s)
{
    return bandSectionOps (s) + (s.eqSaturation ? 1 : 0);   // the EQ-saturation signal is a difference
}

double nonlinearOps (const render::Settings& s)
{
    return (s.outStage == OutStageModel::silky ? silkyOps : 0) + (s.eqSaturation ? saturatorOps : 0);
}

Operations countOperations (const render::Settings& s, int factor, int liveTaps)
{
    Operations o;
    const bool linear = s.outStage == OutStageModel::linear && ! s.eqSaturation;
    const double highPass = s.highPass ? highPassOps : 0;
    if (s.quality == EngineQuality::live)
    {
        o.filter = 2.0 * liveTaps;
        o.recursive = bandOps (s) + highPass;
        if (! linear && factor > 1)
        {
            const double signalPath = s.outStage == OutStageModel::linear ? 0 : lowPassOps + 1;
            const double eqSatPath = s.eqSaturation ? lowPassOps : 0;
            o.recursive += 2 + 1 + factor * (signalPath + eqSatPath + nonlinearOps (s) + lowPassOps);
        }
        return o;
    }
    const double chain = bandOps (s) + nonlinearOps (s) + highPass;
    if (s.quality == EngineQuality::eco)
    {
        o.filter = factor > 1 ? ecoOps (factor) : 0;
        // Bands and high-pass only, on the zero-stuffed signal; its stuffing product.
        o.recursive = factor * (bandSectionOps (s) + highPass) + 1;
        return o;
    }
    if (factor == 2)
        o.filter = (linear ? 0 : interpolateOps (longSide)) + decimateOps (linear ? shortSide : longSide);
    else if (factor == 4)
        o.filter = (linear ? 0 : interpolateOps (longSide) + 2 * interpolateOps (shortSide)) + 2 * decimateOps (shortSide)
                   + decimateOps (longSide);
    o.recursive = factor * (chain + 1) + 1;   // the difference per oversampled sample, the dry sum
    return o;
}

// ns per host sample of each Stereo row's runs, for the Mono rows' share.
std::map<std::vector<std::int64_t>, std::vector<double>>& stereoRuns()
{
    static std::map<std::vector<std::int64_t>, std::vector<double>> runs;
    return runs;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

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

    const auto start = std::chrono::steady_clock::now();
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
    const double elapsedNs = std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();

    const double samples = static_cast<double> (state.iterations()) * samplesPerIteration;
    state.counters["ns_per_sample"] = benchmark::Counter (samples / 1e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter (samples / rate, benchmark::Counter::kIsRate);

    // The Live path oversamples its non-linear part by the same factor as Full and Eco.
    const int factor = EQEngine<double>::factorForRate (rate);
    const int liveTaps = Mono ? pair->getMonoEngine().getLiveChain().getActiveFir().getTapCount()
                              : pair->getStereoEngine().getLiveChain().getActiveFir().getTapCount();
    const Operations perChannel = countOperations (settings, factor, liveTaps);
    const double channels = Mono ? 1.0 : 2.0;
    const double floorNs = channels * perChannel.filter / peakRate (firLanes())
                           + channels * perChannel.recursive / peakRate (Mono ? 1 : 2);
    const double measuredNs = samples > 0 ? elapsedNs / samples : 0.0;
    state.counters["ops"] = channels * (perChannel.filter + perChannel.recursive);
    state.counters["floor_ns"] = floorNs;
    state.counters["x_floor"] = floorNs > 0 ? measuredNs / floorNs : 0.0;
    state.counters["peak_fir"] = peakRate (firLanes());   // double operations per ns
    state.counters["peak_chain"] = peakRate (Mono ? 1 : 2);

    const std::vector<std::int64_t> key { state.range (0), state.range (1), state.range (2) };
    if constexpr (Mono)
    {
        const double stereoNs = median (stereoRuns()[key]);
        if (stereoNs > 0)
            state.counters["of_stereo"] = measuredNs / stereoNs;
    }
    else
    {
        stereoRuns()[key].push_back (measuredNs);
    }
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
