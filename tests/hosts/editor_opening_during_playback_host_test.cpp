// A host built on JUCE's hosting classes plays the built VST3 on a paced real-time
// audio thread (64-frame blocks at 44.1 kHz, with automation) and opens the plug-in's
// window during playback, as a user does. It reports the block times and the audio
// thread's page faults of a stretch without a window (the control), of the session's
// first opening and of a later one: printed and recorded as test properties, never
// asserted (timings belong in benchmarks; on a shared machine they are only an
// indication). What it asserts is the cause it found: the first opening starts no
// child process (JUCE asks the desktop's theme through one when the plug-in's
// Desktop is first made), whose fork of the host leaves every page the audio thread
// writes to a copy-on-write fault.
#include "tests/gui/support/GuiTestSupport.h"
#include "tests/hosts/plugin_window_support.h"
#include "tests/support/PluginLoading.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 64;
constexpr int stretchMilliseconds = 1500;
// Host positions of the parameters the automation moves.
constexpr int lowGain = 0, midFreq = 4, eqModel = 8, outGain = 13;

using Clock = std::chrono::steady_clock;

// The host's audio thread: one block per block period, each with automation of a
// band and the output gain and now and then the model; it keeps when each block
// began and how long the plug-in took with it.
class PacedAudioThread
{
public:
    struct Block
    {
        Clock::time_point start;
        double milliseconds = 0.0;
        long pageFaults = 0;
    };

    explicit PacedAudioThread (juce::AudioPluginInstance& pluginToPlay) : plugin (pluginToPlay)
    {
        // Room for every block of the test: nothing is allocated while it plays.
        blocks.resize (60 * (size_t) (sampleRate / blockSize));
        thread = std::thread ([this] { run(); });
    }

    ~PacedAudioThread() { stop(); }

    void stop()
    {
        finished = true;

        if (thread.joinable())
            thread.join();
    }

    // The blocks that began in [from, to).
    std::vector<Block> blocksBetween (Clock::time_point from, Clock::time_point to) const
    {
        std::vector<Block> between;
        const auto count = (size_t) recorded.load();

        for (size_t i = 0; i < count; ++i)
            if (blocks[i].start >= from && blocks[i].start < to)
                between.push_back (blocks[i]);

        return between;
    }

    bool isFinite() const noexcept { return finite.load(); }
    // Whether the thread ran at a real-time priority, as hosts run their audio
    // threads (where the system allows it): then other programs on the machine
    // cannot starve it, and what remains late is the plug-in's doing.
    bool ranInRealTime() const noexcept { return realTime.load(); }

private:
    static long pageFaultsOfThisThread()
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        return usage.ru_minflt + usage.ru_majflt;
    }

    static bool makeThisThreadRealTime()
    {
        sched_param parameters {};
        parameters.sched_priority = sched_get_priority_min (SCHED_FIFO) + 10;
        return pthread_setschedparam (pthread_self(), SCHED_FIFO, &parameters) == 0;
    }

    void run()
    {
        realTime = makeThisThreadRealTime();
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (41);
        const auto period = std::chrono::nanoseconds ((long long) (1.0e9 * blockSize / sampleRate));
        const auto& parameters = plugin.getParameters();
        auto next = Clock::now();

        while (! finished.load() && (size_t) recorded.load() < blocks.size())
        {
            const auto n = (size_t) recorded.load();
            const auto faultsBefore = pageFaultsOfThisThread();
            const auto start = Clock::now();

            parameters[lowGain]->setValue (random.nextFloat());
            parameters[midFreq]->setValue (random.nextFloat());
            parameters[outGain]->setValue (0.3f + 0.4f * random.nextFloat());

            if (n % 200 == 100)
                parameters[eqModel]->setValue (random.nextFloat());

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, 0.5f * (random.nextFloat() - 0.5f));

            plugin.processBlock (buffer, midi);
            const auto end = Clock::now();

            if (! std::isfinite (buffer.getSample (0, 0)))
                finite = false;

            blocks[n] = { start, std::chrono::duration<double, std::milli> (end - start).count(),
                          pageFaultsOfThisThread() - faultsBefore };
            recorded = (int) n + 1;

            // A late block does not make the following ones rush to catch up.
            next = std::max (next + period, end);
            std::this_thread::sleep_until (next);
        }
    }

    juce::AudioPluginInstance& plugin;
    std::vector<Block> blocks;
    std::atomic<int> recorded { 0 };
    std::atomic<bool> finished { false }, finite { true }, realTime { false };
    std::thread thread;
};

struct StretchReport
{
    const char* name;
    size_t blocks = 0;
    int late = 0;
    double worstMilliseconds = 0.0;
    long pageFaults = 0;
};

// A block is late when the plug-in took longer than the block lasts.
StretchReport reportOf (const char* name, const std::vector<PacedAudioThread::Block>& blocks)
{
    const auto period = 1000.0 * blockSize / sampleRate;
    StretchReport report { name, blocks.size() };

    for (const auto& block : blocks)
    {
        report.late += block.milliseconds > period ? 1 : 0;
        report.worstMilliseconds = std::max (report.worstMilliseconds, block.milliseconds);
        report.pageFaults += block.pageFaults;
    }

    return report;
}

void print (const StretchReport& report)
{
    std::cout << std::left << std::setw (16) << report.name << " blocks " << std::setw (6) << report.blocks << " late "
              << std::setw (4) << report.late << " worst " << std::fixed << std::setprecision (3)
              << report.worstMilliseconds << " ms page faults " << report.pageFaults << std::endl;
    testing::Test::RecordProperty (std::string (report.name) + "_worst_us",
                                   (int) std::lround (1000.0 * report.worstMilliseconds));
    testing::Test::RecordProperty (std::string (report.name) + "_late", report.late);
    testing::Test::RecordProperty (std::string (report.name) + "_page_faults", (int) report.pageFaults);
}

// Counts the child processes of the host's process that end while it lives (JUCE
// reaps its own children; this only counts the signals).
class ChildProcessCounter
{
public:
    ChildProcessCounter()
    {
        count = 0;
        struct sigaction action
        {
        };
        action.sa_handler = [] (int) { ++count; };
        action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
        sigemptyset (&action.sa_mask);
        sigaction (SIGCHLD, &action, &previous);
    }

    ~ChildProcessCounter() { sigaction (SIGCHLD, &previous, nullptr); }

    int ended() const noexcept { return count.load(); }

private:
    static inline std::atomic<int> count { 0 };
    struct sigaction previous
    {
    };
};

// Runs the host's message loop for a stretch; returns when it began.
Clock::time_point runStretch()
{
    const auto start = Clock::now();
    GuiTestSupport::pumpMessages (stretchMilliseconds);
    return start;
}
}   // namespace

TEST (EditorOpeningDuringPlayback, FirstOpeningStartsNoChildProcessAndReportsBlockTimes)
{
    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());
    // A DAW shows its own windows before it plays: the host's Desktop (which asks the
    // system the same questions) exists before the measured stretches.
    juce::Desktop::getInstance().getDisplays();
    auto plugin = loadPlugin (formats, LUSTRE_VST3_BUNDLE_PATH, "VST3", sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, blockSize);
    // What the plug-in does after loading happens before the transport starts.
    GuiTestSupport::pumpMessages (1000);

    PacedAudioThread audio (*plugin);
    const auto controlStart = runStretch();

    const auto firstStart = Clock::now();
    {
        const ChildProcessCounter children;
        {
            PluginWindow open (*plugin);
            ASSERT_NE (open.editor, nullptr);
            GuiTestSupport::pumpMessages (stretchMilliseconds);
        }
        GuiTestSupport::pumpMessages (300);
        EXPECT_EQ (children.ended(), 0) << "child processes ended while the editor first opened";
    }

    const auto laterStart = Clock::now();
    {
        PluginWindow open (*plugin);
        ASSERT_NE (open.editor, nullptr);
        GuiTestSupport::pumpMessages (stretchMilliseconds);
    }
    const auto end = Clock::now();
    audio.stop();

    const StretchReport reports[] = { reportOf ("control", audio.blocksBetween (controlStart, firstStart)),
                                      reportOf ("first_opening", audio.blocksBetween (firstStart, laterStart)),
                                      reportOf ("later_opening", audio.blocksBetween (laterStart, end)) };

    std::cout << "audio thread " << (audio.ranInRealTime() ? "real-time (FIFO)" : "at normal priority") << std::endl;

    for (const auto& report : reports)
    {
        print (report);
        EXPECT_GT (report.blocks, 0u) << report.name;
    }

    EXPECT_TRUE (audio.isFinite());
    plugin->releaseResources();
}
