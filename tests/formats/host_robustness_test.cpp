// What careless or hostile hosts do to the built plug-ins, through JUCE's hosting
// classes: subnormal output in the first block, blocks longer than the host
// promised, and state restored over fuzzed parameters.
#include "tests/support/PluginLoading.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace
{
struct Deliverable
{
    const char* path;
    const char* format;
};
const Deliverable deliverables[] = { { LUSTRE_VST3_BUNDLE_PATH, "VST3" }, { LUSTRE_VST2_PATH, "VST" } };

constexpr int preparedBlock = 512;
constexpr double rate = 44100.0;

class HostRobustness : public ::testing::Test
{
protected:
    HostRobustness() { formats.addDefaultFormats(); }

    std::unique_ptr<juce::AudioPluginInstance> load (const Deliverable& d)
    {
        return loadPlugin (formats, d.path, d.format, rate, preparedBlock);
    }

    // Normalised values, which both formats' hosting takes (JUCE's VST 2.4 hosting
    // parses no value texts): the VST3's reading of the text.
    float normalisedFor (int index, const juce::String& text)
    {
        auto vst3 = load (deliverables[0]);
        return vst3 != nullptr ? vst3->getParameters()[index]->getValueForText (text) : 0.0f;
    }

    static void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioPluginFormatManager formats;
};

template <typename Sample>
int countSubnormals (const juce::AudioBuffer<Sample>& buffer)
{
    int count = 0;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (std::fpclassify (buffer.getSample (c, i)) == FP_SUBNORMAL)
                ++count;

    return count;
}

// The first block after a prepare: an impulse of the given height, then silence.
template <typename Sample>
int subnormalsInFirstBlock (juce::AudioPluginInstance& plugin, double firstSample, double sampleRate = rate)
{
    plugin.prepareToPlay (sampleRate, preparedBlock);
    juce::AudioBuffer<Sample> buffer (2, preparedBlock);
    buffer.clear();
    buffer.setSample (0, 0, (Sample) firstSample);
    buffer.setSample (1, 0, (Sample) -firstSample);
    juce::MidiBuffer midi;
    // On a thread of its own whose floating-point mode keeps subnormal numbers, as
    // a host's audio thread may (a new thread inherits its creator's mode, and
    // preparing the plug-in flushed them on this one).
    std::thread audio (
        [&]
        {
            juce::FloatVectorOperations::disableDenormalisedNumberSupport (false);
            juce::FloatVectorOperations::enableFlushToZeroMode (false);
            plugin.processBlock (buffer, midi);
        });
    audio.join();
    plugin.releaseResources();
    return countSubnormals (buffer);
}
}   // namespace

// Full quality with EQ Sat and the Silky stage warms up through values far below
// the smallest normal float; none of them reaches a host of either precision.
TEST_F (HostRobustness, FirstBlockAfterPrepareHoldsNoSubnormalSample)
{
    using Index = std::pair<int, const char*>;
    const Index settings[] = { { 20, "Full" }, { 9, "On" }, { 11, "Silky" } };
    std::vector<float> values;

    for (const auto& [index, text] : settings)
        values.push_back (normalisedFor (index, text));

    for (const auto& d : deliverables)
    {
        SCOPED_TRACE (d.format);
        auto plugin = load (d);
        ASSERT_NE (plugin, nullptr);

        for (size_t i = 0; i < std::size (settings); ++i)
            plugin->getParameters()[settings[i].first]->setValueNotifyingHost (values[i]);

        // From far above full scale down to far below the smallest normal float.
        for (int step = -120; step <= 1600; step += 7)
        {
            const auto firstSample = std::pow (10.0, -step / 40.0);
            plugin->setProcessingPrecision (juce::AudioProcessor::singlePrecision);
            for (const auto sampleRate : { 44100.0, 96000.0 })
                EXPECT_EQ (subnormalsInFirstBlock<float> (*plugin, firstSample, sampleRate), 0)
                    << firstSample << " " << sampleRate;

            if (plugin->supportsDoublePrecisionProcessing())
            {
                plugin->setProcessingPrecision (juce::AudioProcessor::doublePrecision);
                EXPECT_EQ (subnormalsInFirstBlock<double> (*plugin, firstSample), 0) << firstSample;
            }
        }
    }
}

namespace
{
// Noise through a freshly prepared plug-in in blocks of the given length. With
// shared channels both channels are one buffer, as hosts give outputs they leave
// unused; the result is what the host's buffers hold afterwards.
std::vector<float> processedNoise (juce::AudioPluginInstance& plugin, int length, int blockLength, bool shared)
{
    juce::Random random (length);
    std::vector<float> data ((size_t) (shared ? length : 2 * length));

    for (auto& sample : data)
        sample = random.nextFloat() - 0.5f;

    float* channels[] = { data.data(), shared ? data.data() : data.data() + length };
    plugin.prepareToPlay (rate, preparedBlock);
    juce::MidiBuffer midi;

    for (int start = 0; start < length; start += blockLength)
    {
        juce::AudioBuffer<float> block (channels, 2, start, juce::jmin (blockLength, length - start));
        plugin.processBlock (block, midi);
    }

    return data;
}
}   // namespace

// A host that sends more samples than the block size it prepared with gets every
// sample processed as if it had kept its word, and nothing is written past the
// buffers the plug-in prepared.
TEST_F (HostRobustness, BlocksLongerThanPreparedAreProcessedWhole)
{
    for (const auto& d : deliverables)
    {
        for (const bool shared : { false, true })
        {
            for (const int length : { 600, 1024, 65536 })
            {
                SCOPED_TRACE (juce::String (d.format) + " " + juce::String (length) + (shared ? " shared" : ""));
                auto plugin = load (d);
                auto reference = load (d);
                ASSERT_NE (plugin, nullptr);
                ASSERT_NE (reference, nullptr);

                const auto expected = processedNoise (*reference, length, preparedBlock, shared);
                const auto output = processedNoise (*plugin, length, length, shared);
                EXPECT_TRUE (output == expected);

                // And the plug-in goes on with blocks of the promised size.
                const auto after = processedNoise (*plugin, preparedBlock, preparedBlock, shared);
                EXPECT_TRUE (std::all_of (after.begin(), after.end(), [] (float x) { return std::isfinite (x); }));
            }
        }
    }
}

namespace
{
// The programs that always hold a preset; the user slots after them stay empty in
// a fresh home, and choosing an empty one changes nothing.
constexpr int factoryPrograms = 20;

// Every parameter the host sees gets a random value, in a random order: the program
// parameter (JUCE's VST3 wrapper adds it after the plug-in's own) the step of a
// program that holds a preset, which sets every parameter the host set before it.
void fuzzParameters (juce::AudioPluginInstance& plugin, juce::Random& random, int programParameter)
{
    const auto& parameters = plugin.getParameters();
    std::vector<int> order;

    for (int i = 0; i < parameters.size(); ++i)
        order.push_back (i);

    for (size_t i = order.size(); i > 1; --i)
        std::swap (order[i - 1], order[(size_t) random.nextInt ((int) i)]);

    for (const auto index : order)
    {
        auto* parameter = parameters[index];
        parameter->setValueNotifyingHost (index == programParameter ? (float) random.nextInt (factoryPrograms)
                                                                          / (float) (parameter->getNumSteps() - 1)
                                                                    : random.nextFloat());
    }
}

std::vector<float> valuesOf (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;

    for (auto* parameter : plugin.getParameters())
        values.push_back (parameter->getValue());

    return values;
}
}   // namespace

// A host fuzzes every parameter, saves the state, fuzzes again and restores it:
// each parameter then reads exactly what it read when the state was saved (values
// between two value texts and switches between their positions included), and the
// plug-in holds those values itself (its next state, in another instance, reads
// the same).
TEST_F (HostRobustness, Vst3StateRestoresEveryParameterAfterAFuzz)
{
    auto plugin = load (deliverables[0]);
    auto check = load (deliverables[0]);
    ASSERT_NE (plugin, nullptr);
    ASSERT_NE (check, nullptr);
    const auto& parameters = plugin->getParameters();
    int programParameter = -1;

    for (int i = 0; i < parameters.size(); ++i)
        if (parameters[i]->getName (64) == "Program")
            programParameter = i;

    ASSERT_GT (programParameter, 20);

    for (int seed = 1; seed <= 40; ++seed)
    {
        juce::Random random (seed);
        fuzzParameters (*plugin, random, programParameter);
        pump (30);

        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        const auto saved = valuesOf (*plugin);

        fuzzParameters (*plugin, random, programParameter);
        plugin->setStateInformation (state.getData(), (int) state.getSize());
        pump (30);

        const auto restored = valuesOf (*plugin);
        juce::MemoryBlock stateAfter;
        plugin->getStateInformation (stateAfter);
        check->setStateInformation (stateAfter.getData(), (int) stateAfter.getSize());
        const auto held = valuesOf (*check);

        for (size_t i = 0; i < saved.size(); ++i)
        {
            EXPECT_EQ (restored[i], saved[i]) << "seed " << seed << ": " << parameters[(int) i]->getName (64);
            EXPECT_EQ (held[i], saved[i]) << "seed " << seed << ", held: " << parameters[(int) i]->getName (64);
        }
    }
}

namespace
{
// A host's worker thread: JUCE's hosting keeps what it sets there for its message
// thread's dispatcher, and sends it to the plug-in with the next block processed there.
template <typename Job>
void onWorkerThread (Job&& job)
{
    std::thread worker (std::forward<Job> (job));
    worker.join();
}

// Every parameter but the program a random value, as plug-in validators set them.
void setRandomValues (juce::AudioPluginInstance& plugin, juce::Random& random, int programParameter)
{
    for (int i = 0; i < programParameter; ++i)
        plugin.getParameters()[i]->setValue (random.nextFloat());
}

void processBlock (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> buffer (2, preparedBlock);
    buffer.clear();
    juce::MidiBuffer midi;
    plugin.processBlock (buffer, midi);
}
}   // namespace

// A plug-in validator's order of threads: its test thread chooses a program, sets values
// (which the host's message thread hands to the controller), sets values again and
// processes audio there, while the state is saved and restored on the message
// thread. Whatever the plug-in reported in between, what the host reads of each
// parameter is what the plug-in holds: a state saved and restored brings back what
// the host read before saving it.
TEST_F (HostRobustness, Vst3StateRestoresValuesSetFromAWorkerThreadAfterAudio)
{
    auto plugin = load (deliverables[0]);
    ASSERT_NE (plugin, nullptr);
    const auto& parameters = plugin->getParameters();
    const auto programParameter = parameters.size() - 1;
    ASSERT_EQ (parameters[programParameter]->getName (64), "Program");
    plugin->prepareToPlay (rate, preparedBlock);

    for (int program = 1; program <= 8; ++program)
    {
        juce::Random random (program * 7919);
        onWorkerThread ([&] { plugin->setCurrentProgram (program); });
        // The host hands the program to the controller first thing in this call, and
        // the plug-in reports the program's values within it.
        juce::MemoryBlock chosen;
        plugin->getStateInformation (chosen);

        onWorkerThread ([&] { setRandomValues (*plugin, random, programParameter); });
        pump (30);
        onWorkerThread (
            [&]
            {
                setRandomValues (*plugin, random, programParameter);
                processBlock (*plugin);
            });

        const auto before = valuesOf (*plugin);
        juce::MemoryBlock state;
        plugin->getStateInformation (state);

        onWorkerThread ([&] { setRandomValues (*plugin, random, programParameter); });
        plugin->setStateInformation (state.getData(), (int) state.getSize());
        pump (30);
        const auto restored = valuesOf (*plugin);

        for (int i = 0; i < programParameter; ++i)
            EXPECT_EQ (restored[(size_t) i], before[(size_t) i])
                << "program " << program << ": " << parameters[i]->getName (64);
    }

    plugin->releaseResources();
}
