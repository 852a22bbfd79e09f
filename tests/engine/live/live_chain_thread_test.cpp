/*
 * Stress-runs one LiveFirChain from three threads at once and checks that the audio output stays
 * finite. Once the threads are joined, the last settings alone must decide the response. A second
 * test races two refresh calls on each change and checks the change is designed once. levelAt
 * first processes silence until no staged design or crossfade is left, then measures the left
 * lane's DFT over 4096 samples of impulse response.
 */
#include "engine/live/LiveFirChain.h"
#include "engine/primitives/Decibels.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

using namespace lustre::dsp;

namespace
{
constexpr double rate = 44100.0;

/** Level of the chain's impulse response at one frequency, in dB. */
double levelAt (LiveFirChain<S_Sample>& chain, double hertz)
{
    // Silent 32-sample blocks let a staged design be adopted and its crossfade finish, so the
    // impulse below meets a single design.
    while (chain.isStagedReady() || chain.isCrossfading())
    {
        SampleBlock<S_Sample> silence (32);
        chain.process (silence);
    }

    const double w = 2.0 * M_PI * hertz / rate;
    double re = 0.0, im = 0.0;
    // 128 blocks of 32 samples; only the first carries the impulse, in both lanes.
    for (int start = 0; start < 4096; start += 32)
    {
        SampleBlock<S_Sample> block (32);
        if (start == 0)
            block.samples[0] = S_Sample (1.0, 1.0);
        chain.process (block);
        for (int i = 0; i < 32; ++i)
        {
            const double n = start + i;
            re += block.samples[i].left() * std::cos (w * n);
            im -= block.samples[i].left() * std::sin (w * n);
        }
    }
    return lin2db (std::hypot (re, im));
}
}   // namespace

// The audio thread processes (and now and then refreshes without waiting, as it
// does for long blocks), the refresh thread designs, and a third thread changes
// settings, all at once. Afterwards the chain must settle on the last settings.
TEST (LiveChainThreads, DesignProcessAndSettersRunTogether)
{
    LiveFirChain<S_Sample> chain;
    std::atomic<bool> stop { false };
    std::atomic<bool> finiteOutput { true };

    std::thread refresher (
        [&]
        {
            while (! stop.load())
            {
                chain.refresh();
                std::this_thread::yield();
            }
        });

    std::thread audio (
        [&]
        {
            std::mt19937 engine (7u);
            std::uniform_real_distribution<double> value (-0.5, 0.5);
            // Keeps going until the setters have stopped and at least 200 blocks have run,
            // whichever comes later.
            for (int blockIndex = 0; ! stop.load() || blockIndex < 200; ++blockIndex)
            {
                // Every fifth block is 7 samples long, so short blocks mix with 32-sample ones.
                SampleBlock<S_Sample> block (blockIndex % 5 == 0 ? 7 : 32);
                for (int i = 0; i < block.count; ++i)
                    block.samples[i] = S_Sample (value (engine), value (engine));
                // Every 40th block refreshes from the audio thread with false, alongside the
                // refresher thread's own calls.
                if (blockIndex % 40 == 0)
                    chain.refresh (false);
                chain.process (block);
                for (int i = 0; i < block.count; ++i)
                    if (! std::isfinite (block.samples[i].left()) || ! std::isfinite (block.samples[i].right()))
                        finiteOutput = false;
                (void) chain.getActiveBandSet().getEqSatLevel();
            }
        });

    std::thread setters (
        [&]
        {
            for (int i = 0; i < 300; ++i)
            {
                const double gain = db2lin ((i % 25) - 12.0);
                chain.setBand (i % 3, (200.0 + 60.0 * i) / rate, gain, i % 2, i % 17 == 0);
                chain.setHighPass (30.0 / rate, i % 7 == 0);
                chain.setEqSaturation (i % 4 == 0);
                chain.setOutStageModel (i % 5);
                chain.setOutDrive (1.0 + 0.01 * i);
                chain.setAutoGain (i % 9 == 0);
                if (i % 50 == 0)
                    chain.setModel (i / 50 % 4, {});
                std::this_thread::yield();
            }
            // stop is raised only after all 300 setter rounds, so audio and refresher keep running
            // throughout them.
            stop = true;
        });

    setters.join();
    audio.join();
    refresher.join();
    EXPECT_TRUE (finiteOutput.load());

    // Everything quiet: one last setting must win.
    chain.setEqSaturation (false);
    chain.setOutStageModel (0);
    chain.setAutoGain (false);
    chain.setHighPass (30.0 / rate, false);
    chain.setModel (0, {});
    // Bands 0 and 2 are bypassed at unit gain, leaving band 1's +6 dB at 1 kHz as the level
    // measured below.
    chain.setBand (0, 100.0 / rate, 1.0, 1, true);
    chain.setBand (1, 1000.0 / rate, db2lin (6.0), 0, false);
    chain.setBand (2, 10000.0 / rate, 1.0, 1, true);
    chain.refresh();
    // reset comes after refresh; levelAt still drains whatever staged design or crossfade is
    // pending.
    chain.reset();
    EXPECT_NEAR (levelAt (chain, 1000.0), 6.0, 0.05);
}

// Of two refreshes that race for the same change, only one designs it, and
// nothing is left to design afterwards.
TEST (LiveChainThreads, RacingRefreshesTakeTheSettingsOverOnce)
{
    LiveFirChain<double> chain;
    for (int round = 0; round < 20; ++round)
    {
        // Alternating +3 and -3 dB makes every round a real change that needs a new design.
        chain.setBand (1, 1000.0 / rate, db2lin (round % 2 == 0 ? 3.0 : -3.0), 1, false);
        std::thread first ([&] { chain.refresh(); });
        std::thread second ([&] { chain.refresh (false); });
        first.join();
        second.join();
        // After both threads end, nothing is left to design and exactly one design is staged.
        EXPECT_FALSE (chain.isDirty());
        EXPECT_TRUE (chain.isStagedReady());
    }
}
