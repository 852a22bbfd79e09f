// The processing chains seen from outside: which stages run, in which order,
// the high-pass switch crossfade and the auto-gain ramp.

#include "tests/engine/band_set_support.h"
#include "tests/engine/kernel_path_support.h"

#include "engine/bands/EQBandSet.h"
#include "engine/filters/SkewedSections.h"
#include "engine/fir/FirFilter.h"
#include "engine/fir/FirKernelPaths.h"
#include "engine/primitives/Decibels.h"
#include "engine/primitives/GroupSplit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace lustre::dsp;

using namespace bandtest;

namespace
{
// At 1000 Hz the switch and ramp lengths are 50 samples.
constexpr double slowRate = 1000.0;
// Sizes both the high-pass switch and the auto-gain ramp at slowRate: getSwitchPosition runs
// between 0 and this value, and each ramp below reaches its target this many samples after its
// event.
constexpr std::uint32_t slowLength = 50;

// Returns a set prepared at `rate` and reset, so every test starts from cleared filter states and
// a switch at its resting end.
std::unique_ptr<EQBandSet<double>> preparedSet (double rate)
{
    auto set = std::make_unique<EQBandSet<double>>();
    set->prepare (rate, 1, 1);
    set->reset();
    return set;
}

// A constant input of 1.0 makes each output sample of processOutput equal to the gain applied at
// that sample, which is how the auto-gain tests read the ramp.
std::vector<double> ones (std::size_t n) { return std::vector<double> (n, 1.0); }

// Fixed seed and a 32-bit linear congruential step, so every call returns the same sequence and
// runs can be compared bit for bit.
std::vector<double> noise (std::size_t n)
{
    std::vector<double> x (n);
    std::uint32_t state = 12345;
    for (auto& v : x)
    {
        // Unsigned arithmetic wraps modulo 2^32, so the overflow here is defined.
        state = state * 1664525u + 1013904223u;
        // Dividing by 2^32 maps the state into [0, 1); subtracting 0.5 gives values in [-0.5,
        // 0.5).
        v = static_cast<double> (state) / 4294967296.0 - 0.5;
    }
    return x;
}

// processOutput alone over `input` in blocks of `blockSize`.
std::vector<double> runOutput (EQBandSet<double>& set, const std::vector<double>& input, int blockSize = 10)
{
    std::vector<double> output;
    // The input length must be a multiple of blockSize, since each block copies a full blockSize
    // samples; with the default of 10, events between calls land on multiples of 10.
    for (std::size_t start = 0; start < input.size(); start += static_cast<std::size_t> (blockSize))
    {
        SampleBlock<double> block (blockSize);
        for (int i = 0; i < blockSize; ++i)
            block[i] = input[start + static_cast<std::size_t> (i)];
        // Only the output stage runs here, so the band sections and the high-pass are not
        // involved.
        set.processOutput (block);
        output.insert (output.end(), block.samples, block.samples + blockSize);
    }
    return output;
}
}   // namespace

TEST (ProcessingChain, NoDesignedBandLeavesBlockAndStatesAlone)
{
    auto set = preparedSet (48000.0);
    const auto input = noise (256);
    // With no band designed, the full chain returns the input unchanged.
    EXPECT_EQ (runChain (*set, input, Chain::full), input);

    // Band 0 is designed and run first so its section holds this run's history; the bypassed call
    // below is then checked against that value rather than against a cleared state.
    set->setBand (0, 0.01, db2lin (6.0), 1, false);
    runChain (*set, input, Chain::full);
    const double state = set->getBandSection (0).y1;
    // The same design with the last argument true; the checks below show processBands then leaves
    // both the block and band 0's state as they were.
    set->setBand (0, 0.01, db2lin (6.0), 1, true);

    SampleBlock<double> block (16);
    for (int i = 0; i < 16; ++i)
        block[i] = input[static_cast<std::size_t> (i)];
    const SampleBlock<double> original = block;
    SampleBlock<double> eqSat (16);
    // Starts as true so the check below proves that processBands clears it.
    bool produced = true;
    set->processBands (block, eqSat, produced);
    EXPECT_FALSE (produced);
    EXPECT_EQ (set->getBandSection (0).y1, state);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (block[i], original[i]);
}

TEST (ProcessingChain, EqSaturationWithoutBoostDoesNotRun)
{
    auto withSat = preparedSet (48000.0);
    auto without = preparedSet (48000.0);
    for (auto* set : { withSat.get(), without.get() })
    {
        set->setBand (1, 0.02, db2lin (-9.0), 0, false);
        // Both sets get the same drive and design, so any difference in output could only come
        // from the saturation switch.
        set->setOutDrive (5.0);
    }
    withSat->setEqSaturation (true);
    const auto input = noise (512);
    // With only a cut designed, turning saturation on changes nothing and its level stays at zero.
    EXPECT_EQ (runChain (*withSat, input, Chain::full), runChain (*without, input, Chain::full));
    EXPECT_EQ (withSat->getEqSatLevel(), 0.0);
}

TEST (ProcessingChain, BoostsRunFirstAndAloneMakeTheEqSaturationSignal)
{
    const double cutFrequency = 0.03, boostFrequency = 0.004;
    auto set = preparedSet (48000.0);
    set->setEqSaturation (true);
    set->setBand (0, cutFrequency, db2lin (-8.0), 1, false);   // LOW cuts
    set->setBand (2, boostFrequency, db2lin (7.0), 1, false);   // HIGH boosts
    auto boostOnly = preparedSet (48000.0);
    boostOnly->setBand (2, boostFrequency, db2lin (7.0), 1, false);
    auto cutOnly = preparedSet (48000.0);
    cutOnly->setBand (0, cutFrequency, db2lin (-8.0), 1, false);

    const auto input = noise (320);
    for (std::size_t start = 0; start < input.size(); start += 32)
    {
        SampleBlock<double> block (32), boosted (32), eqSat (32), unused (32);
        for (int i = 0; i < 32; ++i)
            block[i] = boosted[i] = input[start + static_cast<std::size_t> (i)];
        bool produced = false;
        set->processBands (block, eqSat, produced);
        ASSERT_TRUE (produced);

        const SampleBlock<double> dry = boosted;
        // The boost-only set runs its single boost on `boosted`, giving the boost stage alone.
        boostOnly->processBands (boosted, unused, produced);
        SampleBlock<double> expected = boosted;
        // Applying the cut-only set after the boost gives what the full set must produce, so
        // boosts run before cuts.
        cutOnly->processBands (expected, unused, produced);
        for (int i = 0; i < 32; ++i)
        {
            // The saturation signal is exactly the boost stage's output minus its input, bit for
            // bit.
            ASSERT_EQ (eqSat[i], boosted[i] - dry[i]);
            ASSERT_EQ (block[i], expected[i]);
        }
    }
}

TEST (ProcessingChain, FlatBandPassesTheBlockWhileItsStateFollows)
{
    auto set = preparedSet (44100.0);
    set->setBand (2, 0.45, db2lin (3.0), 0, false);   // identity section
    // Bit 2 (value 4) of the flat mask marks band 2 as flat.
    ASSERT_EQ (set->getFlatMask() & 4u, 4u);   // never-designed bands hold the identity too
    const auto input = noise (70);
    EXPECT_EQ (runChain (*set, input, Chain::bands), input);
    const auto& section = set->getBandSection (2);
    // After 70 samples the section holds the last input (index 69) as both x1 and y1 and the one
    // before as x2 and y2: its state advances as if it had filtered, while the block passes
    // unchanged.
    EXPECT_EQ (section.x1, input[69]);
    EXPECT_EQ (section.y1, input[69]);
    EXPECT_EQ (section.x2, input[68]);
    EXPECT_EQ (section.y2, input[68]);
}

TEST (ProcessingChain, HighPassSwitchOffFadesLinearlyInFull)
{
    auto set = preparedSet (slowRate);
    auto alwaysOn = preparedSet (slowRate);
    for (auto* s : { set.get(), alwaysOn.get() })
    {
        s->setHighPass (0.05, true);
        // Resetting after the switch is turned on puts the switch at its end, so both sets filter
        // from the first sample.
        s->reset();
    }
    ASSERT_EQ (set->getSwitchPosition(), slowLength);
    const auto input = noise (200);
    const std::vector<double> head (input.begin(), input.begin() + 40);
    const std::vector<double> tail (input.begin() + 40, input.end());
    // Before the switch moves, the first 40 samples match the always-on set exactly.
    EXPECT_EQ (runChain (*set, head, Chain::full, 10), runChain (*alwaysOn, head, Chain::full, 10));

    set->setHighPass (0.05, false);
    const auto faded = runChain (*set, tail, Chain::full, 10);
    const auto filtered = runChain (*alwaysOn, tail, Chain::full, 10);
    for (std::size_t k = 0; k < tail.size(); ++k)
    {
        // The filtered weight falls from 1 at k = 0 to 1/50 at k = 49 and is 0 from k = 50 on; at
        // k = 10 it is 40/50 = 0.8.
        const double t = k < slowLength ? static_cast<double> (slowLength - k) / slowLength : 0.0;
        // The fade mixes the output of a high-pass that keeps running with the dry input; the
        // tolerance covers rounding in the mix.
        EXPECT_NEAR (faded[k], filtered[k] * t + tail[k] * (1.0 - t), 1e-15) << k;
    }
    EXPECT_EQ (set->getSwitchPosition(), 0u);
    // Once the switch is fully out, the high-pass state no longer changes while more samples run.
    const double stateAfterFade = set->getHighPass().secondOrder.y1;
    runChain (*set, tail, Chain::full, 10);
    EXPECT_EQ (set->getHighPass().secondOrder.y1, stateAfterFade);   // out: the filter stands still
}

TEST (ProcessingChain, HighPassSwitchesAtOnceInEcoAndLive)
{
    auto eco = preparedSet (slowRate);
    eco->setHighPass (0.05, true);
    const auto input = noise (60);
    // In eco the high-pass takes effect at once, so the output already differs from the input.
    EXPECT_NE (runChain (*eco, input, Chain::eco), input);
    eco->setHighPass (0.05, false);
    // Switching off returns the input unchanged from the next run, with no fade.
    EXPECT_EQ (runChain (*eco, input, Chain::eco), input);

    auto live = preparedSet (slowRate);
    // With the live flags set, setHighPass moves the switch straight to its end or to 0, and the
    // full chain then passes the input at once.
    live->setLiveFlags();
    live->setHighPass (0.05, true);
    EXPECT_EQ (live->getSwitchPosition(), slowLength);
    live->setHighPass (0.05, false);
    EXPECT_EQ (live->getSwitchPosition(), 0u);
    EXPECT_EQ (runChain (*live, input, Chain::full), input);
}

namespace
{
// Eco's band set prepared as the engine prepares it at 4x 44.1 kHz.
template <typename T>
std::unique_ptr<EQBandSet<T>> ecoSet (bool flatMid, bool highPassOn)
{
    // Four times 44.1 kHz; the band frequencies below are given in hertz and divided by this rate.
    const double rate = 176400.0;
    auto set = std::make_unique<EQBandSet<T>>();
    set->prepare (rate, 4, 1);
    set->setBand (0, 120.0 / rate, db2lin (4.0), 0, false);
    // A gain of 1.0 is 0 dB, so when flatMid is set the mid band neither boosts nor cuts.
    set->setBand (1, 1500.0 / rate, flatMid ? 1.0 : db2lin (-3.0), 0, false);
    set->setBand (2, 9000.0 / rate, db2lin (5.0), 0, false);
    set->setHighPass (30.0 / rate, highPassOn);
    set->reset();
    return set;
}

template <typename T>
T noiseSample (int i)
{
    // The fractional part of a scaled sine gives a value in [-0.5, 0.5) from the index alone, so
    // any block can be regenerated from block * n + i.
    const double a = std::sin (12.9898 * i) * 43758.5453;
    const double v = a - std::floor (a) - 0.5;
    // Two-channel samples get a right channel of -0.7 times the left, so the channels differ.
    if constexpr (std::is_same_v<T, S_Sample>)
        return S_Sample (v, -0.7 * v);
    else
        return v;
}

// Eco's chain with its results split by phase (as the Eco decimator keeps
// them) gives exactly the samples it leaves in place, on every kernel path,
// chain form and block length, block after block.
template <typename T>
void expectSplitHoldsTheInPlaceResults (FirKernelPath path)
{
    for (const bool flatMid : { false, true })
        for (const bool highPassOn : { true, false })
            for (const int shift : { 1, 2 })
                for (const int n : { 8, 16, 64, 96, 128 })
                {
                    auto inPlace = ecoSet<T> (flatMid, highPassOn);
                    auto split = ecoSet<T> (flatMid, highPassOn);
                    // Four rows of n + 8 elements back the split target; the shift of 1 or 2 shows
                    // up in the message as a step of 2 or 4.
                    const int stride = n + 8;
                    std::vector<T> phases (static_cast<std::size_t> (4 * stride));
                    const GroupSplit<T> target { phases.data(), stride, shift };
                    // Three blocks in a row, so filter state carried from one block into the next
                    // is checked as well.
                    for (int block = 0; block < 3; ++block)
                    {
                        std::vector<T> expected (static_cast<std::size_t> (n)), scratch (expected.size());
                        for (int i = 0; i < n; ++i)
                            expected[static_cast<std::size_t> (i)] = scratch[static_cast<std::size_t> (i)] =
                                noiseSample<T> (block * n + i);
                        inPlace->processEco (expected.data(), n);
                        // The same input runs through an identically built set, this time writing
                        // through the split target; target[i] must hold what the in-place run left
                        // at index i.
                        split->processEco (scratch.data(), n, target);
                        // memcmp compares bits, so even a sign difference on zero counts as a
                        // mismatch.
                        for (int i = 0; i < n; ++i)
                            ASSERT_EQ (std::memcmp (&target[i], &expected[static_cast<std::size_t> (i)], sizeof (T)), 0)
                                << firKernelPathName (path) << " flat " << flatMid << " high-pass " << highPassOn
                                << " step " << (1 << shift) << " n " << n << " block " << block << " sample " << i;
                    }
                }
}
}   // namespace

TEST (ProcessingChain, EcoSplitByPhaseHoldsTheInPlaceResults)
{
    // Each kernel path in turn, first for doubles and then for two-channel S_Sample.
    onEveryKernelPath ([] (FirKernelPath path) { expectSplitHoldsTheInPlaceResults<double> (path); });
    onEveryKernelPath ([] (FirKernelPath path) { expectSplitHoldsTheInPlaceResults<S_Sample> (path); });
}

namespace
{
// The Live path's band set at 44.1 kHz and a correction FIR of 45 taps.
template <typename T>
struct LiveLinearChain
{
    EQBandSet<T> bands;
    FirFilter<T> fir;

    LiveLinearChain (bool midBypassed, bool highPassOn)
    {
        const double rate = 44100.0;
        // The live flags are set before prepare and before any design.
        bands.setLiveFlags();
        bands.prepare (rate, 1, 4);
        bands.setBand (0, 90.0 / rate, db2lin (5.0), 0, false);
        bands.setBand (1, 1200.0 / rate, db2lin (-4.0), 0, midBypassed);
        bands.setBand (2, 7000.0 / rate, db2lin (3.0), 0, false);
        bands.setHighPass (40.0 / rate, highPassOn);
        bands.setAutoGain (true);
        // The factor is computed here because in live mode setAutoGain alone leaves it waiting for
        // an estimate (see the last test).
        bands.updateAutoGain();
        bands.reset();
        std::vector<double> taps (45);
        for (int i = 0; i < 45; ++i)
            taps[static_cast<std::size_t> (i)] = (i == 0 ? 0.9 : 0.0) + 0.05 * noiseSample<double> (i) / (1 + i);
        fir.setDesign (taps.data(), 45, 128);
    }

    // The stages one after the other, as the Live path runs them without the fused form.
    void processByStages (SampleBlock<T>& block)
    {
        // The saturation output of processBands is not used in this chain.
        SampleBlock<T> unused (block.count);
        bool produced = false;
        bands.processBands (block, unused, produced);
        // Order of the chain: bands, then the correction FIR, then the output stage with its
        // auto-gain factor.
        fir.convolveFir (block.samples, block.usableCount());
        bands.processOutput (block);
    }
};

// The fused form of the Live path's linear chain gives the bits of its stages
// run one after the other, block after block, on every kernel path and block
// length; it runs exactly where it covers the settings and refuses the rest.
template <typename T>
void expectLiveLinearFusedGivesTheStagesBits (FirKernelPath path)
{
    for (const bool midBypassed : { false, true })
        for (const bool highPassOn : { true, false })
            for (const int n : { 1, 8, liveLinearMinimum - 1, liveLinearMinimum, 21, 31, 32, 33 })
            {
                LiveLinearChain<T> fused (midBypassed, highPassOn), stages (midBypassed, highPassOn);
                // A factor other than 1 makes the output stage change the samples, so the
                // comparison covers it.
                ASSERT_NE (fused.bands.getAutoGainFactor(), 1.0);
                // The fused form is expected to run only on the vector512 path, with the mid band
                // active, the high-pass on and at least liveLinearMinimum samples.
                const bool covered =
                    path == FirKernelPath::vector512 && ! midBypassed && highPassOn && n >= liveLinearMinimum;
                const std::string where = std::string (firKernelPathName (path)) + " mid bypassed "
                                          + std::to_string (midBypassed) + " high-pass " + std::to_string (highPassOn)
                                          + " n " + std::to_string (n);
                for (int block = 0; block < 3; ++block)
                {
                    SampleBlock<T> expected (n), actual (n);
                    for (int i = 0; i < n; ++i)
                        expected[i] = actual[i] = noiseSample<T> (block * n + i);
                    stages.processByStages (expected);
                    const bool ran = fused.bands.processLiveLinearFused (actual, fused.fir);
                    ASSERT_EQ (ran, covered) << where;
                    // When refused, the fused chain runs its stages itself so that its state stays
                    // aligned with `stages` for the next block.
                    if (! ran)
                        fused.processByStages (actual);
                    for (int i = 0; i < n; ++i)
                        ASSERT_EQ (std::memcmp (&actual[i], &expected[i], sizeof (T)), 0)
                            << where << " block " << block << " sample " << i;
                }
            }
}
}   // namespace

TEST (ProcessingChain, LiveLinearFusedGivesTheBitsOfItsStagesInTurn)
{
    onEveryKernelPath ([] (FirKernelPath path) { expectLiveLinearFusedGivesTheStagesBits<double> (path); });
    onEveryKernelPath ([] (FirKernelPath path) { expectLiveLinearFusedGivesTheStagesBits<S_Sample> (path); });
}

TEST (ProcessingChain, LiveCopiesTakeTheHighPassSwitchAtOnce)
{
    // The Live path designs in one band set and plays copies of it: a copy
    // must not fade its high-pass in or out.
    auto edit = preparedSet (slowRate);
    auto active = preparedSet (slowRate);
    auto alwaysOn = preparedSet (slowRate);
    for (auto* s : { edit.get(), active.get() })
        s->setLiveFlags();
    edit->setHighPass (0.05, true);
    alwaysOn->setHighPass (0.05, true);
    alwaysOn->reset();   // switch at its end: filtered from the first sample
    // copyFrom carries the switch position over, so the copy is at its end at once and filters
    // like the always-on set.
    active->copyFrom (*edit);
    EXPECT_EQ (active->getSwitchPosition(), slowLength);
    const auto input = noise (40);
    EXPECT_EQ (runChain (*active, input, Chain::full, 10), runChain (*alwaysOn, input, Chain::full, 10));

    edit->setHighPass (0.05, false);
    active->copyFrom (*edit);
    // After switching off and copying again, the copy passes the input at once, with no fade.
    EXPECT_EQ (runChain (*active, input, Chain::full, 10), input);
}

TEST (ProcessingChain, AutoGainRampTable)
{
    auto set = preparedSet (slowRate);
    set->setBand (1, 0.05, db2lin (6.0), 0, false);
    set->setAutoGain (true);
    // The auto-gain factor for a 6 dB bell on band 1; it must fall below 0.9 so the ramp steps are
    // clearly visible.
    const double F = set->getAutoGainFactor();
    ASSERT_LT (F, 0.9);

    // Events happen before the block that starts at their sample index.
    std::vector<double> gains;
    auto run = [&] (int samples)
    {
        const auto out = runOutput (*set, ones (static_cast<std::size_t> (samples)));
        gains.insert (gains.end(), out.begin(), out.end());
    };
    run (100);
    set->setAutoGain (false);   // at 100: back to unity
    run (100);
    set->setAutoGain (true);   // at 200: towards F again
    run (10);
    set->setBand (1, 0.05, db2lin (-6.0), 0, false);   // at 210: new target during a ramp
    const double F2 = set->getAutoGainFactor();
    ASSERT_GT (F2, 1.1);
    run (120);

    // A ramp's k-th sample is (1 - k/50) of its start plus k/50 of its target: at index 10 that is
    // 0.8 + 0.2F, and at 125, 25 samples into the return from F to 1, it is 0.5F + 0.5. The target
    // set at 210 only takes over when the running ramp ends at 250, then ramps from F to F2 and
    // reaches F2 at 300.
    const struct
    {
        std::size_t index;
        double expected;
    } rows[] = {
        { 0, 1.0 },
        { 10, 0.8 + 0.2 * F },
        { 49, 1.0 / 50 + 49.0 / 50 * F },
        { 50, F },
        { 99, F },
        { 100, F },
        { 125, 0.5 * F + 0.5 },
        { 150, 1.0 },
        { 199, 1.0 },
        { 200, 1.0 },
        { 230, 0.4 + 0.6 * F },
        { 249, 1.0 / 50 + 49.0 / 50 * F },
        { 250, F },
        { 260, 0.8 * F + 0.2 * F2 },
        { 300, F2 },
        { 329, F2 },
    };
    // The tolerance allows for rounding in the ramp's interpolation.
    for (const auto& row : rows)
        EXPECT_NEAR (gains[row.index], row.expected, 1e-14) << row.index;
}

TEST (ProcessingChain, LiveAutoGainAppliesTheFactorAtOnce)
{
    auto live = preparedSet (slowRate);
    live->setLiveFlags();
    live->setBand (1, 0.05, db2lin (6.0), 0, false);
    live->setAutoGain (true);   // deferred: the factor waits for an estimate
    // In live mode the factor is not yet applied, so the gain stays at unity.
    EXPECT_EQ (runOutput (*live, ones (10))[0], 1.0);
    live->updateAutoGain();
    const double F = live->getAutoGainFactor();
    ASSERT_NE (F, 1.0);
    // After updateAutoGain the full factor applies from the first sample, with no ramp.
    EXPECT_EQ (runOutput (*live, ones (10))[0], F);
}
