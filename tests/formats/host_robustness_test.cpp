// What careless or hostile hosts do to the built plug-ins, through JUCE's hosting
// classes: subnormal output in the first block.
#include "tests/support/PluginLoading.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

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
    std::thread audio ([&]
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
                EXPECT_EQ (subnormalsInFirstBlock<float> (*plugin, firstSample, sampleRate), 0) << firstSample << " " << sampleRate;

            if (plugin->supportsDoublePrecisionProcessing())
            {
                plugin->setProcessingPrecision (juce::AudioProcessor::doublePrecision);
                EXPECT_EQ (subnormalsInFirstBlock<double> (*plugin, firstSample), 0) << firstSample;
            }
        }
    }
}
