// What careless or hostile hosts do to the built plug-ins, through JUCE's hosting
// classes: subnormal output in the first block, blocks longer than the host
// promised, state restored over fuzzed and automated parameters, (through the
// VST 2.4 dispatcher) set-up calls out of their order and texts the plug-in cannot
// read, and (through the VST3's own interfaces) a set-up changed while audio runs
// and blocks of the wrong sample size.
#include "tests/support/PluginLoading.h"
#include "tests/support/SavesWhileLoading.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <thread>
#include <type_traits>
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

// The VST 2.4 opcodes the tests send through JUCE's hosting, by their numbers.
namespace Vst2Opcode
{
    constexpr juce::int32 setProgram = 2, setProgramName = 4, getProgramName = 5, setBlockSize = 11, mainsChanged = 12,
                          string2Parameter = 27, setSpeakerArrangement = 42;
}

juce::pointer_sized_int dispatchVst2 (juce::AudioPluginInstance& plugin, juce::int32 opcode, juce::int32 index,
                                      juce::pointer_sized_int value, void* ptr = nullptr)
{
    return juce::VSTPluginFormat::dispatcher (&plugin, opcode, index, value, ptr, 0.0f);
}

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

    // The VST3 prepared for audio; JUCE's wrapper adds the program parameter last.
    std::unique_ptr<juce::AudioPluginInstance> loadPreparedVst3WithProgramLast()
    {
        auto plugin = load (deliverables[0]);

        if (plugin == nullptr || plugin->getParameters().getLast()->getName (64) != "Program")
            return nullptr;

        plugin->prepareToPlay (rate, preparedBlock);
        return plugin;
    }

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
// unused; the result is what the host's buffers hold afterwards. What the host does
// between the prepare and the first block comes in as afterPrepare.
template <typename Sample = float>
std::vector<Sample> processedNoise (juce::AudioPluginInstance& plugin, int length, int blockLength, bool shared,
                                    const std::function<void()>& afterPrepare = {})
{
    juce::Random random (length);
    std::vector<Sample> data ((size_t) (shared ? length : 2 * length));

    for (auto& sample : data)
        sample = (Sample) (random.nextFloat() - 0.5f);

    Sample* channels[] = { data.data(), shared ? data.data() : data.data() + length };
    plugin.prepareToPlay (rate, preparedBlock);

    if (afterPrepare)
        afterPrepare();

    juce::MidiBuffer midi;

    for (int start = 0; start < length; start += blockLength)
    {
        juce::AudioBuffer<Sample> block (channels, 2, start, juce::jmin (blockLength, length - start));
        plugin.processBlock (block, midi);
    }

    return data;
}

// Noise through the plug-in and the reference in the precision of Sample: the plug-in
// in one block of the whole length, the reference in blocks of the prepared length.
template <typename Sample>
bool processesWholeLikeTheReference (juce::AudioPluginInstance& plugin, juce::AudioPluginInstance& reference,
                                     int length, bool shared, const std::function<void()>& afterPrepare)
{
    const auto precision =
        std::is_same_v<Sample, double> ? juce::AudioProcessor::doublePrecision : juce::AudioProcessor::singlePrecision;
    plugin.setProcessingPrecision (precision);
    reference.setProcessingPrecision (precision);
    const auto expected = processedNoise<Sample> (reference, length, preparedBlock, shared);
    return processedNoise<Sample> (plugin, length, length, shared, afterPrepare) == expected;
}

// Noise through the plug-in prepared at the given rate, in blocks of the prepared
// length; both channels, one after the other.
std::vector<float> processedNoiseAt (juce::AudioPluginInstance& plugin, double sampleRate, int length)
{
    juce::Random random (length);
    juce::AudioBuffer<float> buffer (2, length);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);

    plugin.prepareToPlay (sampleRate, preparedBlock);
    juce::MidiBuffer midi;

    for (int start = 0; start < length; start += preparedBlock)
    {
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start,
                                        juce::jmin (preparedBlock, length - start));
        plugin.processBlock (block, midi);
    }

    std::vector<float> result (buffer.getReadPointer (0), buffer.getReadPointer (0) + length);
    result.insert (result.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + length);
    return result;
}

// One block of silence of the prepared length, through channels as processedNoise
// passes them: what a running host has processed before it goes on.
void processSilence (juce::AudioPluginInstance& plugin, bool shared)
{
    std::vector<float> data ((size_t) (2 * preparedBlock), 0.0f);
    float* channels[] = { data.data(), shared ? data.data() : data.data() + preparedBlock };
    juce::AudioBuffer<float> block (channels, 2, preparedBlock);
    juce::MidiBuffer midi;
    plugin.processBlock (block, midi);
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

// A VST 2.4 host that sets a longer block size while the plug-in runs (the rules
// have it set while the plug-in is suspended) and then sends blocks of it: they are
// processed as blocks of the size the plug-in was prepared with, and nothing is
// written past the buffers made for that size. The new size takes effect at the
// next resume.
TEST_F (HostRobustness, Vst2BlockSizeSetWhileRunningWaitsForTheNextResume)
{
    constexpr int length = 65536;

    for (const bool shared : { false, true })
    {
        SCOPED_TRACE (shared ? "shared" : "apart");
        auto plugin = load (deliverables[1]);
        auto reference = load (deliverables[1]);
        ASSERT_NE (plugin, nullptr);
        ASSERT_NE (reference, nullptr);

        const auto expected =
            processedNoise (*reference, length, preparedBlock, shared, [&] { processSilence (*reference, shared); });
        const auto output = processedNoise (*plugin, length, length, shared,
                                            [&]
                                            {
                                                processSilence (*plugin, shared);
                                                dispatchVst2 (*plugin, Vst2Opcode::setBlockSize, 0, length);
                                            });
        EXPECT_TRUE (output == expected);
    }
}

// A VST 2.4 host that sets a block size of no samples (a negative one, or one too
// large for a 32-bit count, which wrapped to 0) between a suspend and a resume, then
// sends longer blocks in either precision: they are processed as blocks of the size
// it set before, and nothing is written past the scratch channels the plug-in makes
// for outputs the host shares. The plug-in was prepared for empty blocks, made those
// channels for no samples and copied the blocks into them.
TEST_F (HostRobustness, Vst2UnusableBlockSizeKeepsTheOneBefore)
{
    constexpr int length = 8192;

    for (const juce::pointer_sized_int unusable :
         { juce::pointer_sized_int (0), juce::pointer_sized_int (-1), juce::pointer_sized_int (1) << 32 })
    {
        for (const bool shared : { false, true })
        {
            for (const bool doubles : { false, true })
            {
                SCOPED_TRACE (juce::String (unusable) + (shared ? " shared" : " apart") + (doubles ? " double" : ""));
                auto plugin = load (deliverables[1]);
                auto reference = load (deliverables[1]);
                ASSERT_NE (plugin, nullptr);
                ASSERT_NE (reference, nullptr);

                const auto resumedWithIt = [&]
                {
                    dispatchVst2 (*plugin, Vst2Opcode::mainsChanged, 0, 0);
                    dispatchVst2 (*plugin, Vst2Opcode::setBlockSize, 0, unusable);
                    dispatchVst2 (*plugin, Vst2Opcode::mainsChanged, 0, 1);
                };
                EXPECT_TRUE (
                    doubles
                        ? processesWholeLikeTheReference<double> (*plugin, *reference, length, shared, resumedWithIt)
                        : processesWholeLikeTheReference<float> (*plugin, *reference, length, shared, resumedWithIt));
                plugin->releaseResources();
            }
        }
    }
}

// A VST 2.4 host that suspends the plug-in (effMainsChanged 0) and goes on calling
// process: those blocks come out silent, without touching what the suspend freed,
// and once resumed the plug-in processes as before.
TEST_F (HostRobustness, Vst2BlocksWhileSuspendedComeOutSilent)
{
    for (const bool shared : { false, true })
    {
        SCOPED_TRACE (shared ? "shared" : "apart");
        auto plugin = load (deliverables[1]);
        ASSERT_NE (plugin, nullptr);

        const auto suspended = processedNoise (*plugin, 4 * preparedBlock, preparedBlock, shared,
                                               [&]
                                               {
                                                   processSilence (*plugin, shared);
                                                   dispatchVst2 (*plugin, Vst2Opcode::mainsChanged, 0, 0);
                                               });
        EXPECT_TRUE (std::all_of (suspended.begin(), suspended.end(), [] (float x) { return x == 0.0f; }));

        const auto resumed = processedNoise (*plugin, 4 * preparedBlock, preparedBlock, shared,
                                             [&]
                                             {
                                                 dispatchVst2 (*plugin, Vst2Opcode::mainsChanged, 0, 0);
                                                 dispatchVst2 (*plugin, Vst2Opcode::mainsChanged, 0, 1);
                                             });
        EXPECT_TRUE (std::any_of (resumed.begin(), resumed.end(), [] (float x) { return x != 0.0f; }));
        EXPECT_TRUE (std::all_of (resumed.begin(), resumed.end(), [] (float x) { return std::isfinite (x); }));
        plugin->releaseResources();
    }
}

// A VST 2.4 host that saves the state on one thread (an autosave) while another of
// its threads loads a state gets one of the two states whole from every save. The
// save hands the host a chunk the plug-in keeps, which a load freed while the host
// was still copying it.
TEST_F (HostRobustness, Vst2StateSavedWhileAnotherThreadLoadsIsWhole)
{
    auto plugin = load (deliverables[1]);
    ASSERT_NE (plugin, nullptr);
    const auto stateWithOutGain = [&plugin] (float normalised)
    {
        plugin->getParameters()[13]->setValue (normalised);
        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        return state;
    };
    const auto quiet = stateWithOutGain (0.3f), loud = stateWithOutGain (0.7f);
    EXPECT_EQ (findSaveWhileLoading (*plugin, quiet, loud).getSize(), 0u);
}

// Two threads of a VST 2.4 host that save the state at once (an autosave beside a
// save for the host's own undo) each get the state whole: a save replaced the chunk
// the other thread's save had handed over while that thread was still copying it.
TEST_F (HostRobustness, Vst2StatesSavedOnTwoThreadsAtOnceAreWhole)
{
    auto plugin = load (deliverables[1]);
    ASSERT_NE (plugin, nullptr);
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    std::atomic<bool> otherWhole { true };

    const auto mine = findSaveBeside (
        *plugin, state, state,
        [&] (int)
        {
            juce::MemoryBlock saved;
            plugin->getStateInformation (saved);
            if (saved != state)
                otherWhole = false;
        },
        20000);
    EXPECT_EQ (mine.getSize(), 0u);
    EXPECT_TRUE (otherWhole.load());
}

// A host hands over a value text the parameter cannot read (a typo in the host's
// own parameter view): the plug-in refuses it, and the parameter keeps its value,
// where the plug-in's answer of no reading (-1) set it to its minimum. A text it
// reads is taken as before.
TEST_F (HostRobustness, AValueTextThePlugInCannotReadIsRefused)
{
    auto vst2 = load (deliverables[1]);
    auto vst3 = load (deliverables[0]);
    ASSERT_NE (vst2, nullptr);
    ASSERT_NE (vst3, nullptr);
    constexpr int parameterCount = 21;

    for (int index = 0; index < parameterCount; ++index)
    {
        auto* parameter = vst2->getParameters()[index];
        parameter->setValue (0.5f);
        const auto held = parameter->getValue();

        // A question without a text, whether texts are taken at all, changes nothing.
        EXPECT_EQ (dispatchVst2 (*vst2, Vst2Opcode::string2Parameter, index, 0), 1) << index;
        EXPECT_EQ (parameter->getValue(), held) << index;

        for (const auto* text : { "abc", "?" })
        {
            char buffer[64] = {};
            std::strcpy (buffer, text);
            EXPECT_EQ (dispatchVst2 (*vst2, Vst2Opcode::string2Parameter, index, 0, buffer), 0) << index << " " << text;
            EXPECT_EQ (parameter->getValue(), held) << index << " " << text;

            // The VST3 refuses it, so its host falls back on a reading of its own.
            const auto vst3Reading = vst3->getParameters()[index]->getValueForText (text);
            EXPECT_TRUE (juce::isPositiveAndNotGreaterThan (vst3Reading, 1.0f)) << index << " " << text;
        }
    }

    char six[] = "6";
    EXPECT_EQ (dispatchVst2 (*vst2, Vst2Opcode::string2Parameter, 0, 0, six), 1);
    EXPECT_FLOAT_EQ (vst2->getParameters()[0]->getValue(), vst3->getParameters()[0]->getValueForText ("6"));
    EXPECT_NEAR (vst2->getParameters()[0]->getValue(), 2.0f / 3.0f, 1.0e-6f);
}

// A VST 2.4 host names the current program in UTF-8, as hosts pass their users' text:
// the name reads back as it was written, not each of its bytes taken for a character.
TEST_F (HostRobustness, Vst2ProgramNamesKeepTheirUtf8Text)
{
    auto plugin = load (deliverables[1]);
    ASSERT_NE (plugin, nullptr);
    dispatchVst2 (*plugin, Vst2Opcode::setProgram, 0, 3);

    // A host that passes its user's text in another encoding (Windows-1252 here) has
    // each byte that is not UTF-8 read as U+FFFD.
    const std::pair<const char*, const char*> names[] = {
        { "Caf\xc3\xa9 \xe2\x80\x94 bright", "Caf\xc3\xa9 \xe2\x80\x94 bright" },
        { "Plain name", "Plain name" },
        { "Caf\xe9", "Caf\xef\xbf\xbd" },
    };

    for (const auto& [name, expected] : names)
    {
        char written[64] = {};
        std::strcpy (written, name);
        dispatchVst2 (*plugin, Vst2Opcode::setProgramName, 0, 0, written);
        char read[64] = {};
        dispatchVst2 (*plugin, Vst2Opcode::getProgramName, 0, 0, read);
        EXPECT_STREQ (read, expected);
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

// A host chooses an empty user slot from its program list: the plug-in keeps the
// program it had, and the host shows that program again once its next call on its
// own thread (here a state save) is over, not the empty slot it asked for, which
// its later program changes and saved sessions would otherwise start from.
TEST_F (HostRobustness, AnEmptyProgramChosenByTheHostLeavesItOnTheCurrentProgram)
{
    for (const auto& d : deliverables)
    {
        SCOPED_TRACE (d.format);
        auto plugin = load (d);
        ASSERT_NE (plugin, nullptr);
        ASSERT_GT (plugin->getNumPrograms(), factoryPrograms + 5);
        plugin->setCurrentProgram (3);
        pump (50);
        ASSERT_EQ (plugin->getCurrentProgram(), 3);
        const auto heldValues = valuesOf (*plugin);

        juce::MemoryBlock state;
        plugin->setCurrentProgram (factoryPrograms + 5);
        pump (50);
        plugin->getStateInformation (state);
        pump (50);
        EXPECT_EQ (plugin->getCurrentProgram(), 3);
        EXPECT_EQ (valuesOf (*plugin), heldValues);

        // The next program the host chooses is taken as before.
        plugin->setCurrentProgram (5);
        pump (50);
        plugin->getStateInformation (state);
        pump (50);
        EXPECT_EQ (plugin->getCurrentProgram(), 5);
    }
}

// A host shows the program parameter's text for any position of its slider or
// automation lane: the text names the program that the value chooses when the host
// sets it, also for a value between two programs' steps.
TEST_F (HostRobustness, Vst3ProgramTextNamesTheProgramItsValueChooses)
{
    auto plugin = load (deliverables[0]);
    auto check = load (deliverables[0]);
    ASSERT_NE (plugin, nullptr);
    ASSERT_NE (check, nullptr);
    auto* program = plugin->getParameters().getLast();
    ASSERT_EQ (program->getName (64), "Program");
    const auto programs = plugin->getNumPrograms();

    for (int index = 0; index < factoryPrograms; ++index)
    {
        // The program's own step, then places across the span of values that choose it
        // (a VST3 host maps a stepped value to the value times the number of steps
        // plus one, cut to a whole number).
        const auto step = (double) index / (programs - 1);

        for (const auto value : { (float) step, (float) ((index + 0.05) / programs), (float) ((index + 0.5) / programs),
                                  (float) ((index + 0.95) / programs) })
        {
            const auto text = program->getText (value, 128);
            program->setValueNotifyingHost (value);
            pump (30);

            // The program the plug-in took, as its state gives it to another instance
            // (JUCE's hosting reads its current program from the host's own value).
            juce::MemoryBlock state;
            plugin->getStateInformation (state);
            check->setStateInformation (state.getData(), (int) state.getSize());
            EXPECT_EQ (check->getCurrentProgram(), index) << value;
            EXPECT_EQ (text, plugin->getProgramName (index)) << value;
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

// A plug-in validator's state restoration: the state saved on the message thread,
// random values set from its test thread, the state restored on the message thread.
// Each parameter but the program then reads what it read before the save.
void expectTheStateRestoresWhatTheHostRead (juce::AudioPluginInstance& plugin, juce::Random& random,
                                            int programParameter, const juce::String& round)
{
    const auto before = valuesOf (plugin);
    juce::MemoryBlock state;
    plugin.getStateInformation (state);

    onWorkerThread ([&] { setRandomValues (plugin, random, programParameter); });
    plugin.setStateInformation (state.getData(), (int) state.getSize());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    const auto restored = valuesOf (plugin);

    for (int i = 0; i < programParameter; ++i)
        EXPECT_EQ (restored[(size_t) i], before[(size_t) i])
            << round << ": " << plugin.getParameters()[i]->getName (64);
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
    auto plugin = loadPreparedVst3WithProgramLast();
    ASSERT_NE (plugin, nullptr);
    const auto programParameter = plugin->getParameters().size() - 1;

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

        expectTheStateRestoresWhatTheHostRead (*plugin, random, programParameter, "program " + juce::String (program));
    }
    plugin->releaseResources();
}

namespace
{
// A host's worker thread while the message thread dispatches, and so runs the host's
// dispatcher, which hands the controller what the worker sets as the worker goes on.
// (The worker asks for no value texts: JUCE's hosting locks the message manager for
// them, and its lock can signal an event on the worker's stack after the worker has
// left it.)
template <typename Job>
void onWorkerThreadWhileDispatching (Job&& job)
{
    std::atomic<bool> done { false };
    std::thread worker (
        [&]
        {
            job();
            done = true;
        });

    while (! done)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

    worker.join();
}
}   // namespace

// A plug-in validator's automation test and then its fuzz, on its test thread. The
// blocks hand the plug-in other values than the controller last heard (JUCE's hosting
// tells the controller from its message thread, which is busy, and passes over a
// value that a later one replaced before it ran); the fuzz then sets, outside any
// block and while the message thread hands values to the controller, values the
// controller already held. The plug-in takes them all the same: a state saved then
// holds what the host reads, and restoring it brings that back.
TEST_F (HostRobustness, Vst3TakesValuesItsControllerHeldAfterBlocksMovedThePlugIn)
{
    auto plugin = loadPreparedVst3WithProgramLast();
    ASSERT_NE (plugin, nullptr);
    const auto& parameters = plugin->getParameters();
    const auto programParameter = parameters.size() - 1;

    for (int round = 1; round <= 40; ++round)
    {
        juce::Random random (round * 104729);
        std::vector<float> heard;

        // Set on the message thread: the controller hears of each value at once.
        for (int i = 0; i < programParameter; ++i)
        {
            heard.push_back (random.nextFloat());
            parameters[i]->setValue (heard.back());
        }

        onWorkerThread (
            [&]
            {
                setRandomValues (*plugin, random, programParameter);
                processBlock (*plugin);
            });
        onWorkerThreadWhileDispatching (
            [&]
            {
                for (int i = 0; i < programParameter; ++i)
                    parameters[i]->setValue (heard[(size_t) i]);
            });

        for (int i = 0; i < programParameter; ++i)
            ASSERT_EQ (parameters[i]->getValue(), heard[(size_t) i]) << parameters[i]->getName (64);

        expectTheStateRestoresWhatTheHostRead (*plugin, random, programParameter, "round " + juce::String (round));
    }
    plugin->releaseResources();
}

namespace
{
using namespace Steinberg;

// The VST3's own interfaces behind JUCE's hosting of it.
Vst::IComponent* componentOf (juce::AudioPluginInstance& plugin)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Vst::IComponent* component = nullptr;
    } visitor;

    plugin.getExtensions (visitor);
    return visitor.component;
}

// Held as the hosting holds it: the answer of queryInterface, released when done.
struct AudioProcessorInterface
{
    explicit AudioProcessorInterface (juce::AudioPluginInstance& plugin)
    {
        void* answer = nullptr;

        if (auto* component = componentOf (plugin))
            if (component->queryInterface (Vst::IAudioProcessor::iid, &answer) == kResultOk)
                processor = static_cast<Vst::IAudioProcessor*> (answer);
    }

    ~AudioProcessorInterface()
    {
        if (processor != nullptr)
            processor->release();
    }

    Vst::IAudioProcessor* processor = nullptr;
};

// One stereo block as a host hands it over: each channel a heap buffer of exactly the
// block's length in the block's own sample type, inputs noise, outputs a marker value.
template <typename Sample>
class RawBlock
{
public:
    RawBlock (int length, Sample marker) : samples (4, std::vector<Sample> ((size_t) length, marker))
    {
        juce::Random random (length);

        for (int c = 0; c < 2; ++c)
            for (auto& x : samples[(size_t) c])
                x = (Sample) (0.5 * (random.nextDouble() - 0.5));

        for (size_t c = 0; c < 4; ++c)
            channels[c] = samples[c].data();

        auto& in = getBus (inputs, channels);
        auto& out = getBus (outputs, channels + 2);
        in.numChannels = out.numChannels = 2;

        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = std::is_same<Sample, float>::value ? Vst::kSample32 : Vst::kSample64;
        data.numSamples = length;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inputs;
        data.outputs = &outputs;
    }

    bool outputIsSilent() const
    {
        return allOutput ([] (Sample x) { return x == Sample (0); });
    }
    bool outputIsFinite() const
    {
        return allOutput ([] (Sample x) { return std::isfinite (x); });
    }
    bool outputHasSignal() const
    {
        return ! allOutput ([] (Sample x) { return std::abs (x) < Sample (1.0e-3); });
    }

    std::vector<Sample> output() const
    {
        auto both = samples[2];
        both.insert (both.end(), samples[3].begin(), samples[3].end());
        return both;
    }

    Vst::ProcessData data;

private:
    static Vst::AudioBusBuffers& getBus (Vst::AudioBusBuffers& bus, Sample** busChannels)
    {
        if constexpr (std::is_same<Sample, float>::value)
            bus.channelBuffers32 = busChannels;
        else
            bus.channelBuffers64 = busChannels;

        return bus;
    }

    template <typename Predicate>
    bool allOutput (Predicate predicate) const
    {
        return std::all_of (samples[2].begin(), samples[2].end(), predicate)
               && std::all_of (samples[3].begin(), samples[3].end(), predicate);
    }

    std::vector<std::vector<Sample>> samples;
    Sample* channels[4] {};
    Vst::AudioBusBuffers inputs {}, outputs {};
};

// Blocks of the set-up's sample size until the plug-in's output carries the signal:
// whether it still processes.
template <typename Sample>
bool processesBlocksOf (Vst::IAudioProcessor& processor)
{
    bool signal = false;

    for (int i = 0; i < 8; ++i)
    {
        RawBlock<Sample> block (preparedBlock, Sample (0));
        EXPECT_EQ (processor.process (block.data), kResultTrue);
        EXPECT_TRUE (block.outputIsFinite());
        signal = block.outputHasSignal();
    }

    return signal;
}

template <typename Sample>
void expectAWrongSizedBlockIsSkipped (Vst::IAudioProcessor& processor)
{
    RawBlock<Sample> block (preparedBlock, Sample (0.75));
    processor.process (block.data);
    EXPECT_TRUE (block.outputIsSilent());
}
}   // namespace

// A host sets up one sample size and then hands over buffers of the other: such a
// block is skipped (its outputs silent, nothing read or written past its buffers),
// and blocks of the set-up size go on as before.
TEST_F (HostRobustness, Vst3SkipsABlockWhoseSampleSizeIsNotTheSetUpOne)
{
    for (const auto setUp : { juce::AudioProcessor::doublePrecision, juce::AudioProcessor::singlePrecision })
    {
        const auto doubleSetUp = setUp == juce::AudioProcessor::doublePrecision;
        SCOPED_TRACE (doubleSetUp ? "set up for 64-bit, 32-bit block" : "set up for 32-bit, 64-bit block");
        auto plugin = load (deliverables[0]);
        ASSERT_NE (plugin, nullptr);
        plugin->setProcessingPrecision (setUp);
        plugin->prepareToPlay (rate, preparedBlock);
        const AudioProcessorInterface audio (*plugin);
        ASSERT_NE (audio.processor, nullptr);

        if (doubleSetUp)
        {
            expectAWrongSizedBlockIsSkipped<float> (*audio.processor);
            EXPECT_TRUE (processesBlocksOf<double> (*audio.processor));
        }
        else
        {
            expectAWrongSizedBlockIsSkipped<double> (*audio.processor);
            EXPECT_TRUE (processesBlocksOf<float> (*audio.processor));
        }

        plugin->releaseResources();
    }
}

namespace
{
// Noise in one block of blockLength through the VST3 after the host set it up again
// for blocks of at most maxBlock in the precision of Sample and activated it.
template <typename Sample>
std::vector<Sample> processedAfterSetUp (juce::AudioPluginInstance& plugin, Steinberg::int32 maxBlock, int blockLength)
{
    plugin.prepareToPlay (rate, preparedBlock);
    auto* component = componentOf (plugin);
    const AudioProcessorInterface audio (plugin);

    if (component == nullptr || audio.processor == nullptr)
        return {};

    Vst::ProcessSetup setup { Vst::kRealtime, std::is_same<Sample, float>::value ? Vst::kSample32 : Vst::kSample64,
                              maxBlock, rate };
    component->setActive (false);
    audio.processor->setupProcessing (setup);
    component->setActive (true);
    RawBlock<Sample> block (blockLength, Sample (0));
    audio.processor->process (block.data);
    plugin.releaseResources();
    return block.output();
}
}   // namespace

// A VST3 host that sets up for blocks of no samples (or fewer) and activates the
// plug-in, then sends real blocks in either precision: they come out as after the
// set-up before, with each channel its own. The plug-in was prepared for empty blocks
// and its scratch channels, made for no samples, all lay on one another.
TEST_F (HostRobustness, Vst3UnusableMaximumBlockSizeKeepsTheOneBefore)
{
    for (const Steinberg::int32 unusable : { 0, -1 })
    {
        for (const int blockLength : { preparedBlock, 4096 })
        {
            SCOPED_TRACE (juce::String (unusable) + ", " + juce::String (blockLength) + " samples");
            auto plugin = load (deliverables[0]);
            auto reference = load (deliverables[0]);
            ASSERT_NE (plugin, nullptr);
            ASSERT_NE (reference, nullptr);
            EXPECT_EQ (processedAfterSetUp<float> (*plugin, unusable, blockLength),
                       processedAfterSetUp<float> (*reference, preparedBlock, blockLength));
            EXPECT_EQ (processedAfterSetUp<double> (*plugin, unusable, blockLength),
                       processedAfterSetUp<double> (*reference, preparedBlock, blockLength));
        }
    }
}

// A host re-activates the plug-in (setActive false, new set-ups, setActive true)
// while its audio thread goes on calling process, against the VST3 rules: the blocks
// that run into the set-up change are skipped, no block touches channel maps or
// buffers the change frees, and the plug-in processes normally afterwards.
TEST_F (HostRobustness, Vst3ReactivationWhileAudioRunsSkipsBlocksSafely)
{
    constexpr int smallBlock = 16;
    auto plugin = load (deliverables[0]);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (rate, smallBlock);
    auto* component = componentOf (*plugin);
    ASSERT_NE (component, nullptr);
    const AudioProcessorInterface processorInterface (*plugin);
    ASSERT_NE (processorInterface.processor, nullptr);
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, smallBlock, rate };

    std::atomic<bool> stop { false }, finite { true };
    std::atomic<int> blocks { 0 };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, smallBlock);
            juce::MidiBuffer midi;
            juce::Random random (3);

            while (! stop.load())
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < smallBlock; ++i)
                        buffer.setSample (c, i, 0.5f * (random.nextFloat() - 0.5f));

                plugin->processBlock (buffer, midi);

                for (int i = 0; i < smallBlock; ++i)
                    if (! std::isfinite (buffer.getSample (0, i)))
                        finite = false;

                ++blocks;
            }
        });

    // Bounded in rounds and in time: the aim is overlap, not a figure.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    int rounds = 0;

    for (; rounds < 1000 && std::chrono::steady_clock::now() < end; ++rounds)
    {
        EXPECT_EQ (component->setActive (false), kResultOk);

        for (int i = 0; i < 20; ++i)
            EXPECT_EQ (processorInterface.processor->setupProcessing (setup), kResultTrue);

        EXPECT_EQ (component->setActive (true), kResultOk);
    }

    stop = true;
    audio.join();
    EXPECT_GT (rounds, 0);
    EXPECT_GT (blocks.load(), 0);
    EXPECT_TRUE (finite.load());

    EXPECT_TRUE (processesBlocksOf<float> (*processorInterface.processor));
    plugin->releaseResources();
}

// A host stops its audio and goes on from another place of its session, turning
// processing off and on again without a new set-up: the first blocks of the new run
// hold nothing of the audio before it, in Full, whose delay is the longest, as in
// Live, whose filters ring longest.
TEST_F (HostRobustness, Vst3ProcessingTurnedOffAndOnLeavesNothingOfTheAudioBefore)
{
    for (const auto* quality : { "Full", "Live" })
    {
        SCOPED_TRACE (quality);
        auto plugin = load (deliverables[0]);
        ASSERT_NE (plugin, nullptr);
        auto* parameter = plugin->getParameters()[20];
        parameter->setValueNotifyingHost (parameter->getValueForText (quality));
        const AudioProcessorInterface processorInterface (*plugin);
        ASSERT_NE (processorInterface.processor, nullptr);
        processedNoise (*plugin, 8 * preparedBlock, preparedBlock, false);

        EXPECT_EQ (processorInterface.processor->setProcessing (false), kResultOk);
        EXPECT_EQ (processorInterface.processor->setProcessing (true), kResultOk);
        juce::AudioBuffer<float> silence (2, preparedBlock);
        silence.clear();
        juce::MidiBuffer midi;
        plugin->processBlock (silence, midi);
        EXPECT_EQ (silence.getMagnitude (0, preparedBlock), 0.0f);
        plugin->releaseResources();
    }
}

namespace
{
// A VST 2.4 host's speaker arrangement of the main bus, as effSetSpeakerArrangement
// hands it over: the arrangement (mono 0, stereo 1), the channel count and each
// speaker's properties, of which the plug-in reads the type (M 0, L 1, R 2).
struct Vst2SpeakerArrangement
{
    struct Speaker
    {
        float azimuth, elevation, radius, reserved;
        char name[64];
        juce::int32 type;
        char future[28];
    };

    explicit Vst2SpeakerArrangement (bool mono) : type (mono ? 0 : 1), numChannels (mono ? 1 : 2)
    {
        speakers[0].type = mono ? 0 : 1;
        speakers[1].type = 2;
    }

    juce::int32 type, numChannels;
    Speaker speakers[8] {};
};

// Noise of the given seed through two host channels in blocks of the prepared
// length (a mono layout takes the left and leaves the right).
std::vector<float> processedNoiseOnTwoChannels (juce::AudioPluginInstance& plugin, int length, int seed)
{
    juce::Random random (seed);
    std::vector<float> data ((size_t) (2 * length));

    for (auto& sample : data)
        sample = random.nextFloat() - 0.5f;

    float* channels[] = { data.data(), data.data() + length };
    juce::MidiBuffer midi;

    for (int start = 0; start < length; start += preparedBlock)
    {
        juce::AudioBuffer<float> block (channels, 2, start, juce::jmin (preparedBlock, length - start));
        plugin.processBlock (block, midi);
    }

    return data;
}
}   // namespace

// A VST 2.4 host that changes the speaker arrangement between mono and stereo while
// the plug-in runs (the rules have it set while the plug-in is suspended) and goes on
// without a resume: once the engine of the new input has settled, the plug-in gives
// what it gives prepared with that layout, to the bit. It ran the other input's
// engine with the values that engine last had, which into stereo put the left
// channel on both sides.
TEST_F (HostRobustness, Vst2LayoutSetWhileRunningTakesEffectAtOnce)
{
    constexpr int length = 8192, settled = 4096;

    const auto prepared = [this] (bool mono)
    {
        auto plugin = load (deliverables[1]);

        if (plugin != nullptr)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
            layout.outputBuses = layout.inputBuses;
            EXPECT_TRUE (plugin->setBusesLayout (layout));
            plugin->getParameters()[0]->setValue (0.1f);   // LOW Gain
            plugin->getParameters()[5]->setValue (0.9f);   // HIGH Gain
            plugin->prepareToPlay (rate, preparedBlock);
        }

        return plugin;
    };

    for (const bool intoMono : { true, false })
    {
        SCOPED_TRACE (intoMono ? "stereo to mono" : "mono to stereo");
        auto reference = prepared (intoMono);
        auto plugin = prepared (! intoMono);
        ASSERT_NE (reference, nullptr);
        ASSERT_NE (plugin, nullptr);

        const auto expected = processedNoiseOnTwoChannels (*reference, length, 3);
        processedNoiseOnTwoChannels (*plugin, length, 5);
        Vst2SpeakerArrangement arrangement (intoMono);
        EXPECT_EQ (dispatchVst2 (*plugin, Vst2Opcode::setSpeakerArrangement, 0, (juce::pointer_sized_int) &arrangement,
                                 &arrangement),
                   1);
        const auto output = processedNoiseOnTwoChannels (*plugin, length, 3);

        for (int c = 0; c < (intoMono ? 1 : 2); ++c)
            for (int i = settled; i < length; ++i)
                ASSERT_EQ (output[(size_t) (c * length + i)], expected[(size_t) (c * length + i)]) << c << " " << i;
    }
}

// A host automating HIGH Freq from one end of its range to the other in blocks of
// one sample at 192 kHz, with every band boosted by 12 dB: a full-scale sine comes
// out within a few times the boost. The band's recursion, switched to a new design
// every sample, rose to the bad-sample limit (1e5) and stayed there.
TEST_F (HostRobustness, ABandAutomatedEverySampleStaysNearItsSettings)
{
    constexpr double highRate = 192000.0;
    constexpr int length = 32768;
    const auto boost = normalisedFor (0, "12");

    for (const auto& d : deliverables)
    {
        SCOPED_TRACE (d.format);
        auto plugin = loadPlugin (formats, d.path, d.format, highRate, 1);
        ASSERT_NE (plugin, nullptr);

        for (const int gain : { 0, 3, 5 })
            plugin->getParameters()[gain]->setValueNotifyingHost (boost);

        plugin->prepareToPlay (highRate, 1);
        juce::AudioBuffer<float> buffer (2, length);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                buffer.setSample (c, i, (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / highRate));

        auto* highFreq = plugin->getParameters()[6];
        juce::MidiBuffer midi;

        for (int i = 0; i < length; ++i)
        {
            highFreq->setValueNotifyingHost ((float) (i % 2));
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, i, 1);
            plugin->processBlock (block, midi);
        }

        EXPECT_LT (buffer.getMagnitude (0, length), 20.0f);
    }
}

// A host that prepares the plug-in at 0 Hz before it knows its rate, as JUCE's
// wrappers pass on whatever the host set: a block then, and a prepare at a real rate
// afterwards, give what they give after a block at that rate. Live came back with
// its first 896 samples silent, its crossfade running from designs made for 0 Hz.
TEST_F (HostRobustness, APrepareAtZeroHertzLeavesNothingBehind)
{
    const auto live = normalisedFor (20, "Live");

    for (const auto& d : deliverables)
    {
        SCOPED_TRACE (d.format);
        const auto render = [&] (double firstRate)
        {
            auto plugin = load (d);
            EXPECT_NE (plugin, nullptr);
            std::vector<float> result;

            if (plugin == nullptr)
                return result;

            plugin->getParameters()[20]->setValueNotifyingHost (live);
            const auto first = processedNoiseAt (*plugin, firstRate, 4 * preparedBlock);
            EXPECT_TRUE (std::all_of (first.begin(), first.end(), [] (float x) { return std::isfinite (x); }));
            result = processedNoiseAt (*plugin, rate, 8 * preparedBlock);
            plugin->releaseResources();
            return result;
        };

        const auto output = render (0.0);
        EXPECT_GT (std::abs (output[(size_t) preparedBlock]), 0.0f);
        EXPECT_TRUE (output == render (rate));
    }
}

// A host that passes on a value that is not a number (a plug-in validator setting
// one from its test thread) keeps that value for the parameter and shows the text
// the plug-in gives for it. The plug-in ignores such a value, so the text is of the
// value it holds; it was "nan" for a gain, "0" for a frequency and the first choice
// for a choice, none of which the plug-in held.
TEST_F (HostRobustness, Vst3TextOfAValueThatIsNotANumberIsOfTheValueHeld)
{
    auto plugin = loadPreparedVst3WithProgramLast();
    ASSERT_NE (plugin, nullptr);

    for (int index = 0; index < 21; ++index)
    {
        auto* parameter = plugin->getParameters()[index];
        parameter->setValueNotifyingHost (0.3f);
        processBlock (*plugin);
        const auto held = parameter->getCurrentValueAsText();

        onWorkerThread ([parameter] { parameter->setValue (std::numeric_limits<float>::quiet_NaN()); });
        processBlock (*plugin);
        pump (10);
        EXPECT_EQ (parameter->getCurrentValueAsText(), held) << parameter->getName (64);
    }

    plugin->releaseResources();
}
