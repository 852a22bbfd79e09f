// A host built on JUCE's hosting classes plays the built VST3 in real time: its audio
// thread processes paced blocks with automation, while its main thread saves and
// restores the state (flipping the quality, so the latency changes), changes the
// program, reads the parameters and the latency, now and then re-activates the
// plug-in (as hosts do for a new latency) and runs its message loop. Run under ThreadSanitizer
// (scripts/sanitize.sh builds the plug-in and this host instrumented), nothing the
// plug-in hands over to the host may race with the host's own calls. And a host
// whose audio thread brings a latency change in its first block hears of it on its
// own thread, never from the audio thread or a thread of the plug-in's JUCE.
#include "tests/support/PluginLoading.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 256;
constexpr auto stormLength = std::chrono::seconds (3);

// Host positions of the plug-in's parameters the storm moves.
constexpr int lowGain = 0, midFreq = 4, eqModel = 8, outGain = 13, quality = 20;

juce::MemoryBlock stateWithQuality (juce::AudioPluginInstance& plugin, const juce::String& text)
{
    auto* parameter = plugin.getParameters()[quality];
    parameter->setValueNotifyingHost (parameter->getValueForText (text));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);   // the host's dispatcher
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

// The host's audio thread: blocks at the pace of real time, each with automation of
// a band, the output gain and now and then the model or the quality.
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& pluginToPlay) : plugin (pluginToPlay), thread ([this] { run(); })
    {
    }

    ~AudioThread()
    {
        stop = true;
        thread.join();
    }

    int getBlocks() const noexcept { return blocks.load(); }
    bool isFinite() const noexcept { return finite.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (37);
        const auto blockLength = std::chrono::microseconds ((int) (1.0e6 * blockSize / sampleRate));
        auto next = std::chrono::steady_clock::now();
        const auto& parameters = plugin.getParameters();

        while (! stop.load())
        {
            const auto n = blocks.load();
            parameters[lowGain]->setValue (random.nextFloat());
            parameters[midFreq]->setValue (random.nextFloat());
            parameters[outGain]->setValue (0.3f + 0.4f * random.nextFloat());
            if (n % 25 == 0)
                parameters[eqModel]->setValue (random.nextFloat());
            if (n % 40 == 20)
                parameters[quality]->setValue (random.nextFloat());

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, 0.5f * (random.nextFloat() - 0.5f));

            plugin.processBlock (buffer, midi);

            for (int i = 0; i < blockSize; ++i)
                if (! std::isfinite (buffer.getSample (0, i)))
                    finite = false;

            blocks = n + 1;
            next += blockLength;
            std::this_thread::sleep_until (next);
        }
    }

    juce::AudioPluginInstance& plugin;
    std::atomic<bool> stop { false }, finite { true };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};
}   // namespace

TEST (Vst3HostThreads, AudioAutomationAndStateCallsOnTheMainThreadDoNotRace)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    auto plugin = loadPlugin (formats, LUSTRE_VST3_BUNDLE_PATH, "VST3", sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);

    const juce::MemoryBlock states[] = { stateWithQuality (*plugin, "Eco"), stateWithQuality (*plugin, "Full") };
    plugin->prepareToPlay (sampleRate, blockSize);

    int round = 0;
    int textsRead = 0;
    {
        const AudioThread audio (*plugin);
        const auto end = std::chrono::steady_clock::now() + stormLength;

        while (std::chrono::steady_clock::now() < end)
        {
            juce::MemoryBlock saved;
            plugin->getStateInformation (saved);
            const auto& state = states[round++ % 2];
            plugin->setStateInformation (state.getData(), (int) state.getSize());
            plugin->setCurrentProgram (round % 20);

            if (round % 10 == 0)
            {
                plugin->releaseResources();
                plugin->prepareToPlay (sampleRate, blockSize);
            }

            for (auto* parameter : plugin->getParameters())
            {
                parameter->getValue();
                textsRead += parameter->getCurrentValueAsText().isNotEmpty() ? 1 : 0;
            }

            EXPECT_GE (plugin->getLatencySamples(), 0);
            EXPECT_GE (plugin->getTailLengthSeconds(), 0.0);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }

        EXPECT_GT (audio.getBlocks(), 0);
        EXPECT_TRUE (audio.isFinite());
    }

    EXPECT_GT (round, 2);
    EXPECT_GT (textsRead, 0);
    plugin->releaseResources();
}

namespace
{
// Collects the host's JUCE assertion reports: JUCE's hosting asserts that the plug-in
// calls its component handler on the host's message thread. Reports come from any
// thread, the plug-in's own included.
class AssertionRecorder final : public juce::Logger
{
public:
    AssertionRecorder() { juce::Logger::setCurrentLogger (this); }
    ~AssertionRecorder() override { juce::Logger::setCurrentLogger (nullptr); }

    void logMessage (const juce::String& message) override
    {
        if (! message.contains ("JUCE Assertion failure"))
            return;

        const std::lock_guard<std::mutex> lock (mutex);
        reports.add (message);
    }

    juce::StringArray take()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        auto taken = reports;
        reports.clear();
        return taken;
    }

private:
    std::mutex mutex;
    juce::StringArray reports;
};
}   // namespace

// The host's audio thread automates Quality in the very first block it processes (a
// new thread each round, right after a prepare): the plug-in's latency changes, and
// the host hears of it at its next call on its own thread. Nothing reaches the host
// from the audio thread or from the plug-in's private message thread meanwhile.
TEST (Vst3HostThreads, AFirstBlocksLatencyChangeReachesTheHostOnlyOnItsOwnThread)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    AssertionRecorder assertions;
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    auto plugin = loadPlugin (formats, LUSTRE_VST3_BUNDLE_PATH, "VST3", sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    auto* qualityParameter = plugin->getParameters()[quality];

    struct Round
    {
        const char* quality;
        int latency;
    };
    const Round rounds[] = { { "Eco", 16 }, { "Full", 183 }, { "Live", 0 } };
    int previousLatency = -1;

    for (const auto& round : rounds)
    {
        SCOPED_TRACE (round.quality);
        plugin->prepareToPlay (sampleRate, blockSize);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        EXPECT_NE (plugin->getLatencySamples(), round.latency);
        EXPECT_TRUE (previousLatency < 0 || plugin->getLatencySamples() == previousLatency);

        const auto value = qualityParameter->getValueForText (round.quality);
        std::thread audio (
            [&]
            {
                juce::AudioBuffer<float> buffer (2, blockSize);
                buffer.clear();
                juce::MidiBuffer midi;
                qualityParameter->setValue (value);
                plugin->processBlock (buffer, midi);
            });
        audio.join();

        // Whatever the plug-in has to tell would reach the host's message loop now.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        EXPECT_TRUE (assertions.take().isEmpty());

        // The host's next call on its own thread: by its end the host knows.
        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        EXPECT_EQ (plugin->getLatencySamples(), round.latency);
        EXPECT_TRUE (assertions.take().isEmpty());

        previousLatency = round.latency;
        plugin->releaseResources();
    }
}
