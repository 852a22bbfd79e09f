// Throughput of the engine pair with a typical setting (three bands boosting
// and cutting, high-pass on, OUT Stage Silky, EQ Sat on), frame by frame as the
// processor runs it. Reports nanoseconds per host sample ("ns_per_sample", of a
// stereo pair in the Stereo rows, of one signal in the Mono rows) and the
// real-time factor ("realtime_x": seconds of audio per second of one core),
// both from the thread's CPU time. The Live rows also run the typical setting
// without EQ Sat ("nonlinear" 1: OUT Stage Silky only) and fully linear
// ("nonlinear" 0: OUT Stage Linear). At 192 kHz nothing is oversampled, but
// Silky and EQ Sat still run.
//
// How far each row is from what the design allows, two floors per row:
// - "ops": double operations (products, sums, roots, comparisons) the design
//   needs per host sample, both channels in the Stereo rows;
// - "floor_ops_ns", the throughput floor: those operations at this core's
//   measured peak rate, the FIR sums on the vectors the FIR kernels use (see
//   FirKernelPaths.h), each recursion at the width the code runs it: two lanes
//   (one S_Sample per step; a mono signal one lane), or twice that where two
//   sections share a vector (the skewed band cascades and low-passes of the
//   512-bit path, SkewedSections.h; a mono signal's Silky filters and
//   envelopes, DriveRegisters.h), or four times where four sections share one
//   (Eco's cascade on blocks of skewedQuadMinimum oversampled samples and more);
// - "floor_chain_ns", the latency floor: the longest loop-carried chain of
//   dependent operations per host sample, measured on this core: the
//   saturator's servo (offset, clamp, polynomial, offset) where EQ Sat runs,
//   else one biquad's feedback, once per sample at the rate it runs at. No
//   schedule runs a recursion faster than its chain, however wide the units;
// - "x_floor": ns_per_sample / the larger floor (1 would be the limit);
// - "of_stereo" (Mono rows): mono ns / the Stereo row's ns.
// "peak_fir" and "peak_chain" are the peak rates (double operations per ns),
// "servo_ns" and "biquad_ns" one step of each chain.

#include "bench/support/PeakRate.h"
#include "engine/filters/SkewedSections.h"
#include "engine/fir/FirKernelPaths.h"
#include "engine/stages/PolySaturator.h"
#include "render/RenderCore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

using namespace lustre::dsp;

namespace
{
constexpr int samplesPerIteration = 4096;
constexpr int frameSize = 32;

// Best of several short runs: a run that another process interrupts only
// reads slower.
template <typename Measure>
double bestOfRuns (Measure&& measure, bool largest)
{
    double best = measure();
    for (int run = 1; run < 11; ++run)
    {
        const double value = measure();
        best = largest ? std::max (best, value) : std::min (best, value);
    }
    return best;
}

// Double operations per nanosecond at a width of 1, 2, 4 or 8 lanes.
double peakRate (int lanes)
{
    static std::map<int, double> measured;
    if (const auto found = measured.find (lanes); found != measured.end())
        return found->second;
    constexpr int iterations = 200000;
    const bool wide = processorHasWideRegisters();
    const auto measure = [lanes, wide]
    {
        if (wide)
            return peakWithWideRegisters (lanes, iterations);
        return lanes == 8   ? peak512 (iterations)
               : lanes == 4 ? peak256 (iterations)
               : lanes == 2 ? peak128 (iterations)
                            : peakScalar (iterations);
    };
    return measured[lanes] = bestOfRuns (measure, true);
}

// ---- the recursions' latency -----------------------------------------------

constexpr int stepsPerRun = 100000;
constexpr int chainInputLength = 1024;   // a power of two

template <typename T>
std::vector<T> chainInput()
{
    std::vector<T> input (chainInputLength);
    for (int i = 0; i < chainInputLength; ++i)
        input[static_cast<std::size_t> (i)] = T (0.5 * std::sin (0.05 * i));
    return input;
}

double nsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();
}

// Steps of the saturator (saturateSample, the engine's own code) with the
// servo's offset in a register; its few operations off the chain take far
// less time than the chain.
template <typename T>
double servoRun (const T* input, T* output) noexcept
{
    T offset {};
    const T integration (6.283185307179586 * 2.0 / 176400.0);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < stepsPerRun; ++i)
        output[i & (chainInputLength - 1)] =
            saturateSample (offset, integration, input[i & (chainInputLength - 1)], 1.0);
    const double ns = nsSince (start);
    const T last = offset;   // a copy: the state itself stays out of memory
    benchmark::DoNotOptimize (last);
    return ns / stepsPerRun;
}

// Steps of one biquad section as the fused loops run it.
template <typename T>
double biquadRun (const T* input, T* output) noexcept
{
    BiquadRegisters<T> section (Biquad<T> (0.2, 0.4, 0.2, 0.5, -0.2));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < stepsPerRun; ++i)
        output[i & (chainInputLength - 1)] = section.tick (input[i & (chainInputLength - 1)]);
    const double ns = nsSince (start);
    const T last = section.y1;
    benchmark::DoNotOptimize (last);
    return ns / stepsPerRun;
}

template <typename T>
double chainStepNs (double (*run) (const T*, T*) noexcept)
{
    const std::vector<T> input = chainInput<T>();
    std::vector<T> output (input.size());
    const double ns = bestOfRuns ([&] { return run (input.data(), output.data()); }, false);
    benchmark::DoNotOptimize (output.data());
    return ns;
}

struct ChainSteps
{
    double servo, biquad;
};

const ChainSteps& chainSteps (bool mono)
{
    static const ChainSteps stereo { chainStepNs<S_Sample> (servoRun), chainStepNs<S_Sample> (biquadRun) };
    static const ChainSteps single { chainStepNs<double> (servoRun), chainStepNs<double> (biquadRun) };
    return mono ? single : stereo;
}

int firLanes()
{
    switch (activeFirKernelPath())
    {
        case FirKernelPath::vector512:
            return 8;
        case FirKernelPath::vector256:
            return 4;
        case FirKernelPath::portable:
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
    double paired = 0.0;   // sections that share a vector two by two: four lanes (stereo) or two
    double quad = 0.0;   // sections that share a vector four by four: eight lanes (stereo) or four
};

// How the code runs the recursions: the skewed cascades exist only where the
// 512-bit path is active (wideChainRegistersInUse); a mono signal pairs Silky's
// filters and envelopes on every path. Eco's cascade shares one vector among
// four sections on blocks of skewedQuadMinimum oversampled samples and more.
struct Widths
{
    bool skewed = false;
    bool mono = false;
    int frame = 0;   // host samples per call
};

int activeBands (const render::Settings& s)
{
    int count = 0;
    for (const auto& band : s.bands)
        count += band.bypass ? 0 : 1;
    return count;
}

double bandSectionOps (const render::Settings& s) { return activeBands (s) * biquadOps; }

// The skewed form of three bands alone: the first two share a vector, the third
// runs alone.
double pairedBandOps (const render::Settings& s, const Widths& w)
{
    return w.skewed && activeBands (s) == 3 ? 2 * biquadOps : 0;
}

// Silky's detector, side chain and two envelopes (with their clamps and roots)
// as a mono signal pairs them.
double pairedSilkyOps (const render::Settings& s, const Widths& w)
{
    return w.mono && s.outStage == OutStageModel::silky ? 2 * biquadOps + 2 * (biquadOps + 2) : 0;
}

double bandOps (const render::Settings& s)
{
    return bandSectionOps (s) + (s.eqSaturation ? 1 : 0);   // the EQ-saturation signal is a difference
}

double nonlinearOps (const render::Settings& s)
{
    return (s.outStage == OutStageModel::silky ? silkyOps : 0) + (s.eqSaturation ? saturatorOps : 0);
}

Operations countOperations (const render::Settings& s, int factor, int liveTaps, const Widths& w)
{
    Operations o;
    const bool linear = s.outStage == OutStageModel::linear && ! s.eqSaturation;
    const double highPass = s.highPass ? highPassOps : 0;
    const double silkyPaired = pairedSilkyOps (s, w);
    if (s.quality == EngineQuality::live)
    {
        o.filter = 2.0 * liveTaps;
        // The bands run skewed when they hand no EQ-saturation signal on.
        o.paired = s.eqSaturation ? 0 : pairedBandOps (s, w);
        o.recursive = bandOps (s) - o.paired + highPass;
        if (! linear && factor > 1)
        {
            const double signalPath = s.outStage == OutStageModel::linear ? 0 : lowPassOps;
            const double eqSatPath = s.eqSaturation ? lowPassOps : 0;
            const double lowPasses = signalPath + eqSatPath + lowPassOps;   // with the decimation low-pass
            const double others = (signalPath > 0 ? 1 : 0) + nonlinearOps (s) - silkyPaired;
            o.recursive += 2 + 1 + factor * (others + (w.skewed ? 0 : lowPasses));
            o.paired += factor * (silkyPaired + (w.skewed ? lowPasses : 0));
        }
        else if (! linear)
        {
            // At the host rate, no low-passes.
            o.recursive += nonlinearOps (s) - silkyPaired;
            o.paired += silkyPaired;
        }
        return o;
    }
    if (s.quality == EngineQuality::eco)
    {
        o.filter = factor > 1 ? ecoOps (factor) : 0;
        // Bands and high-pass only, on the zero-stuffed signal; its stuffing
        // product. Skewed, the three bands and the high-pass's biquad share
        // vectors (all four one vector on long enough blocks, else two by two)
        // and its first-order section runs alone.
        const bool cascade = w.skewed && activeBands (s) == 3 && s.highPass;
        const double shared = cascade ? bandSectionOps (s) + biquadOps : pairedBandOps (s, w);
        const bool oneVector = cascade && factor * w.frame >= skewedQuadMinimum;
        (oneVector ? o.quad : o.paired) = factor * shared;
        o.recursive = factor * (bandSectionOps (s) + highPass - shared) + 1;
        return o;
    }
    const double chain = bandOps (s) + nonlinearOps (s) - silkyPaired + highPass;
    if (factor == 2)
        o.filter = (linear ? 0 : interpolateOps (longSide)) + decimateOps (linear ? shortSide : longSide);
    else if (factor == 4)
        o.filter = (linear ? 0 : interpolateOps (longSide) + 2 * interpolateOps (shortSide))
                   + 2 * decimateOps (shortSide) + decimateOps (longSide);
    o.recursive = factor * (chain + 1) + 1;   // the difference per oversampled sample, the dry sum
    o.paired = factor * silkyPaired;
    return o;
}

// The longest loop-carried chain per host sample: the servo's where EQ Sat
// runs (never in Eco), else a biquad's, at the rate the chain's recursions run
// at (the Live path oversamples only its non-linear part; its bands run at the
// host rate).
double chainFloorNs (const render::Settings& s, int factor, bool mono)
{
    const ChainSteps& steps = chainSteps (mono);
    const bool servo = s.eqSaturation && s.quality != EngineQuality::eco;
    const bool linear = s.outStage == OutStageModel::linear && ! s.eqSaturation;
    const int chainFactor = s.quality == EngineQuality::live && linear ? 1 : factor;
    return chainFactor * (servo ? steps.servo : steps.biquad);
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

    // The thread's CPU time: what the row reports and what x_floor compares.
    const auto cpuNow = []
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double> (t.tv_sec) * 1e9 + static_cast<double> (t.tv_nsec);
    };
    const double start = cpuNow();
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
    const double elapsedNs = cpuNow() - start;

    const double samples = static_cast<double> (state.iterations()) * samplesPerIteration;
    const double measuredNs = samples > 0 ? elapsedNs / samples : 0.0;
    state.counters["ns_per_sample"] = measuredNs;
    state.counters["realtime_x"] = measuredNs > 0 ? 1e9 / (measuredNs * rate) : 0.0;

    // The Live path oversamples its non-linear part by the same factor as Full and Eco.
    const int factor = EQEngine<double>::factorForRate (rate);
    const int liveTaps = Mono ? pair->getMonoEngine().getLiveChain().getActiveFir().getTapCount()
                              : pair->getStereoEngine().getLiveChain().getActiveFir().getTapCount();
    const Operations perChannel =
        countOperations (settings, factor, liveTaps, { wideChainRegistersInUse(), Mono, frameSize });
    const double channels = Mono ? 1.0 : 2.0;
    const double opsFloorNs =
        channels * perChannel.filter / peakRate (firLanes()) + channels * perChannel.recursive / peakRate (Mono ? 1 : 2)
        + channels * perChannel.paired / peakRate (Mono ? 2 : 4) + channels * perChannel.quad / peakRate (Mono ? 4 : 8);
    const double chainNs = chainFloorNs (settings, factor, Mono);
    const double floorNs = std::max (opsFloorNs, chainNs);
    state.counters["ops"] = channels * (perChannel.filter + perChannel.recursive + perChannel.paired + perChannel.quad);
    state.counters["floor_ops_ns"] = opsFloorNs;
    state.counters["floor_chain_ns"] = chainNs;
    state.counters["x_floor"] = floorNs > 0 ? measuredNs / floorNs : 0.0;
    state.counters["peak_fir"] = peakRate (firLanes());   // double operations per ns
    state.counters["peak_chain"] = peakRate (Mono ? 1 : 2);
    state.counters["servo_ns"] = chainSteps (Mono).servo;
    state.counters["biquad_ns"] = chainSteps (Mono).biquad;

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
    for (const int rate : { 44100, 96000, 192000 })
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
