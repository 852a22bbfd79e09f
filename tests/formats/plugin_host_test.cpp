// A host built on JUCE's own hosting classes loads the built VST3 bundle and the
// VST 2.4 module from the build tree, without a display.
#include "tests/support/PluginLoading.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
const juce::StringArray parameterNames { "LOW Gain",  "LOW Freq",   "LOW Shape",  "MID Gain",    "MID Freq",
                                         "HIGH Gain", "HIGH Freq",  "HIGH Shape", "EQ Model",    "EQ Sat",
                                         "HP Freq",   "OUT Stage",  "OUT Drive",  "OUT Gain",    "Bypass",
                                         "Mode",      "LOW Bypass", "MID Bypass", "HIGH Bypass", "Auto Gain",
                                         "Quality" };

class PluginHost : public ::testing::Test
{
protected:
    PluginHost() { formats.addDefaultFormats(); }

    std::unique_ptr<juce::AudioPluginInstance> load (const juce::String& path, const juce::String& formatName,
                                                     double rate = 44100.0, int blockSize = 512)
    {
        return loadPlugin (formats, path, formatName, rate, blockSize);
    }

    // The plug-in's own parameters in host order (wrappers may add a program
    // parameter of their own after them).
    static juce::AudioProcessorParameter* parameter (juce::AudioPluginInstance& plugin, int index)
    {
        return plugin.getParameters()[index];
    }

    static void setValueText (juce::AudioPluginInstance& plugin, int index, const juce::String& text)
    {
        auto* p = parameter (plugin, index);
        p->setValueNotifyingHost (p->getValueForText (text));
    }

    static void makeFlat (juce::AudioPluginInstance& plugin)
    {
        // Normalised values, which every format's hosting takes: Auto Gain and EQ Sat
        // Off, OUT Stage Linear.
        for (const int off : { 19, 9, 11 })
            parameter (plugin, off)->setValueNotifyingHost (0.0f);
        for (const int gain : { 0, 3, 5, 13 })
            parameter (plugin, gain)->setValueNotifyingHost (0.5f);   // 0 dB
        parameter (plugin, 10)->setValueNotifyingHost (0.0f);   // HP Off
    }

    // An impulse through the plug-in: the position of the output's largest sample.
    static int impulsePeakPosition (juce::AudioPluginInstance& plugin, int length, double& peak)
    {
        juce::AudioBuffer<float> buffer (2, length);
        buffer.clear();
        buffer.setSample (0, 0, 1.0f);
        buffer.setSample (1, 0, 1.0f);
        juce::MidiBuffer midi;
        for (int start = 0; start < length; start += 512)
        {
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start,
                                            juce::jmin (512, length - start));
            plugin.processBlock (block, midi);
        }
        int position = 0;
        peak = 0.0;
        for (int i = 0; i < length; ++i)
            if (std::abs (buffer.getSample (0, i)) > peak)
            {
                peak = std::abs (buffer.getSample (0, i));
                position = i;
            }
        return position;
    }

    // The state of an instance set to Eco, as a saved session holds it (empty when the
    // plug-in does not load).
    juce::MemoryBlock savedEcoState()
    {
        juce::MemoryBlock state;

        if (auto source = load (LUSTRE_VST3_BUNDLE_PATH, "VST3"))
        {
            setValueText (*source, 20, "Eco");
            source->getStateInformation (state);
        }

        return state;
    }

    // The wrapper reports a new latency to its host asynchronously, on the message thread.
    static void prepare (juce::AudioPluginInstance& plugin, double rate)
    {
        plugin.prepareToPlay (rate, 512);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    // A session reopening: the VST3 loaded and prepared at 44.1 kHz, before its saved
    // state is restored (null when the plug-in does not load).
    std::unique_ptr<juce::AudioPluginInstance> loadPreparedVst3()
    {
        auto plugin = load (LUSTRE_VST3_BUNDLE_PATH, "VST3");

        if (plugin != nullptr)
            prepare (*plugin, 44100.0);

        return plugin;
    }

    // A session saved in Eco reopening: its state, and the VST3 prepared in Live
    // (latency 183) before the state is restored.
    void reopenSessionSavedInEco (juce::MemoryBlock& ecoState, std::unique_ptr<juce::AudioPluginInstance>& plugin)
    {
        ecoState = savedEcoState();
        ASSERT_GT (ecoState.getSize(), 0u);

        plugin = loadPreparedVst3();
        ASSERT_NE (plugin, nullptr);
        ASSERT_EQ (plugin->getLatencySamples(), 183);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioPluginFormatManager formats;
};

void expectProductParameters (juce::AudioPluginInstance& plugin)
{
    ASSERT_GE (plugin.getParameters().size(), 21);
    for (int i = 0; i < parameterNames.size(); ++i)
        EXPECT_EQ (plugin.getParameters()[i]->getName (64), parameterNames[i]) << i;

    EXPECT_EQ (plugin.getParameters()[8]->getCurrentValueAsText(), "American");
    EXPECT_EQ (plugin.getParameters()[15]->getCurrentValueAsText(), "Stereo");
    EXPECT_EQ (plugin.getParameters()[10]->getCurrentValueAsText(), "Off");
}

// A VST3 plug-in's state as JUCE's hosting keeps it: XML whose IComponent element
// holds the plug-in's own chunk as base64 text. Empty members when it holds none.
struct Vst3HostState
{
    explicit Vst3HostState (juce::AudioPluginInstance& plugin)
    {
        plugin.getStateInformation (state);
        xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        if (auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr)
            componentState.fromBase64Encoding (component->getAllSubText().trim());
    }

    // The host's state with the given chunk in place of the plug-in's.
    juce::MemoryBlock withComponentState (const juce::MemoryBlock& chunk) const
    {
        auto* component = xml->getChildByName ("IComponent");
        component->deleteAllTextElements();
        component->addTextElement (chunk.toBase64Encoding());
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        return block;
    }

    juce::MemoryBlock state;
    std::unique_ptr<juce::XmlElement> xml;
    juce::MemoryBlock componentState;
};
}   // namespace

TEST_F (PluginHost, LoadsTheVst3BundleAndListsTheParameters)
{
    auto plugin = load (LUSTRE_VST3_BUNDLE_PATH, "VST3");
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "VBK KEL LustreEQ");
    expectProductParameters (*plugin);

    // The parameters are known by their position: the VST3 id of parameter 13 is
    // JUCE's hash of the text "13".
    auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (plugin->getParameters()[13]);
    ASSERT_NE (withId, nullptr);
    EXPECT_EQ (withId->getParameterID(), juce::String (juce::String ("13").hashCode() & 0x7fffffff));

    plugin.reset();
}

TEST_F (PluginHost, LoadsTheVst2ModuleAndListsTheParameters)
{
    auto plugin = load (LUSTRE_VST2_PATH, "VST");
    ASSERT_NE (plugin, nullptr);
    expectProductParameters (*plugin);
    plugin.reset();
}

// Both deliverables process audio: the VST 2.4 module through JUCE's VST 2.4
// hosting, whose speaker arrangements the project's interface headers size safely.
struct Deliverable
{
    const char* path;
    const char* format;
};
const Deliverable deliverables[] = { { LUSTRE_VST3_BUNDLE_PATH, "VST3" }, { LUSTRE_VST2_PATH, "VST" } };

TEST_F (PluginHost, FullQualityDelaysAFlatSignalBy183Samples)
{
    for (const auto& d : deliverables)
    {
        SCOPED_TRACE (d.format);
        auto plugin = load (d.path, d.format);
        ASSERT_NE (plugin, nullptr);
        makeFlat (*plugin);
        prepare (*plugin, 44100.0);
        EXPECT_EQ (plugin->getLatencySamples(), 183);

        double peak = 0.0;
        EXPECT_EQ (impulsePeakPosition (*plugin, 2048, peak), 183);
        EXPECT_NEAR (peak, 1.0, 0.01);
        plugin->releaseResources();
    }
}

TEST_F (PluginHost, Vst3LatencyFollowsQualityAndRate)
{
    struct Case
    {
        double rate;
        const char* quality;
        int latency;
    };
    const Case cases[] = { { 44100.0, "Full", 183 },
                           { 44100.0, "Eco", 16 },
                           { 44100.0, "Live", 0 },
                           { 96000.0, "Full", 171 },
                           { 192000.0, "Full", 0 } };

    for (const auto& c : cases)
    {
        auto plugin = load (LUSTRE_VST3_BUNDLE_PATH, "VST3", c.rate);
        ASSERT_NE (plugin, nullptr);
        setValueText (*plugin, 20, c.quality);
        prepare (*plugin, c.rate);
        EXPECT_EQ (plugin->getLatencySamples(), c.latency) << c.rate << " " << c.quality;
        plugin->releaseResources();
    }
}

// The plug-in reports a latency change after the change itself (JUCE's wrapper holds
// reports back inside it), on the host's own thread: without an editor on Linux, at
// the end of the host's call, so the host has heard of it when its call returns.
TEST_F (PluginHost, Vst3ReportsALatencyChangeOnTheHostsThread)
{
    auto plugin = load (LUSTRE_VST3_BUNDLE_PATH, "VST3");
    ASSERT_NE (plugin, nullptr);
    prepare (*plugin, 44100.0);
    ASSERT_EQ (plugin->getLatencySamples(), 183);

    setValueText (*plugin, 20, "Eco");
    EXPECT_EQ (plugin->getLatencySamples(), 16);
    EXPECT_NEAR (plugin->getTailLengthSeconds(), 16.0 / 44100.0, 1e-4);

    plugin->releaseResources();
    setValueText (*plugin, 20, "Live");
    EXPECT_EQ (plugin->getLatencySamples(), 0);   // audio stopped: reported from inside the change
}

TEST_F (PluginHost, Vst3RestoredEcoStateTellsThePreparedHost16)
{
    juce::MemoryBlock ecoState;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    ASSERT_NO_FATAL_FAILURE (reopenSessionSavedInEco (ecoState, plugin));

    plugin->setStateInformation (ecoState.getData(), (int) ecoState.getSize());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (plugin->getParameters()[20]->getCurrentValueAsText(), "Eco");
    EXPECT_EQ (plugin->getLatencySamples(), 16);

    // And the audio is 16 samples late, as compensated.
    makeFlat (*plugin);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    double peak = 0.0;
    impulsePeakPosition (*plugin, 4096, peak);   // past the fade-in
    EXPECT_EQ (impulsePeakPosition (*plugin, 1024, peak), 16);
    plugin->releaseResources();
}

// A host that processes audio on the thread of its other calls (an offline renderer,
// a simple host) restores a saved Eco state between two blocks: it hears the new
// latency within that call, as a host with an audio thread of its own does.
TEST_F (PluginHost, Vst3HostProcessingOnItsOwnThreadHearsARestoredLatency)
{
    juce::MemoryBlock ecoState;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    ASSERT_NO_FATAL_FAILURE (reopenSessionSavedInEco (ecoState, plugin));

    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    plugin->processBlock (buffer, midi);

    plugin->setStateInformation (ecoState.getData(), (int) ecoState.getSize());
    EXPECT_EQ (plugin->getParameters()[20]->getCurrentValueAsText(), "Eco");
    EXPECT_EQ (plugin->getLatencySamples(), 16);

    plugin->processBlock (buffer, midi);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (plugin->getLatencySamples(), 16);
    plugin->releaseResources();
}

// The same host restores a state whose plug-in chunk is damaged: the plug-in refuses
// it and goes back to its default preset, whose quality is Full, and the host hears
// that latency within the call as well.
TEST_F (PluginHost, Vst3HostProcessingOnItsOwnThreadHearsTheLatencyOfARefusedState)
{
    auto plugin = load (LUSTRE_VST3_BUNDLE_PATH, "VST3");
    ASSERT_NE (plugin, nullptr);
    setValueText (*plugin, 20, "Eco");
    prepare (*plugin, 44100.0);
    ASSERT_EQ (plugin->getLatencySamples(), 16);

    // The host's state with the magic of the plug-in's chunk (after the 16-byte "VstW"
    // header and the 160-byte bank record) broken.
    Vst3HostState hostState (*plugin);
    auto chunk = hostState.componentState;
    ASSERT_GT (chunk.getSize(), 180u);
    static_cast<char*> (chunk.getData())[176] = 'X';
    const auto damaged = hostState.withComponentState (chunk);

    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    plugin->processBlock (buffer, midi);

    plugin->setStateInformation (damaged.getData(), (int) damaged.getSize());
    EXPECT_EQ (plugin->getParameters()[20]->getCurrentValueAsText(), "Full");
    EXPECT_EQ (plugin->getLatencySamples(), 183);
    plugin->releaseResources();
}

// The same host with the VST 2.4 plug-in, whose wrapper names no thread of the host's:
// the restore is still the host's own call, not part of its audio, so the plug-in
// reports the latency there (JUCE's wrapper tells the host from its message thread).
TEST_F (PluginHost, Vst2HostProcessingOnItsOwnThreadHearsARestoredLatency)
{
    juce::MemoryBlock ecoState;
    {
        auto source = load (LUSTRE_VST2_PATH, "VST");
        ASSERT_NE (source, nullptr);
        parameter (*source, 20)->setValueNotifyingHost (0.5f);   // JUCE's VST 2.4 hosting parses no texts
        ASSERT_EQ (parameter (*source, 20)->getCurrentValueAsText(), "Eco");
        source->getStateInformation (ecoState);
    }

    auto plugin = load (LUSTRE_VST2_PATH, "VST");
    ASSERT_NE (plugin, nullptr);
    prepare (*plugin, 44100.0);
    ASSERT_EQ (plugin->getLatencySamples(), 183);

    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    plugin->processBlock (buffer, midi);

    plugin->setStateInformation (ecoState.getData(), (int) ecoState.getSize());
    EXPECT_EQ (parameter (*plugin, 20)->getCurrentValueAsText(), "Eco");

    plugin->processBlock (buffer, midi);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (plugin->getLatencySamples(), 16);
    plugin->releaseResources();
}

TEST_F (PluginHost, OutGainMinus6MeasuresMinus6)
{
    // JUCE's VST 2.4 hosting parses no value texts: both formats get the VST3's value.
    float minus6 = 0.0f;
    {
        auto vst3 = load (LUSTRE_VST3_BUNDLE_PATH, "VST3");
        ASSERT_NE (vst3, nullptr);
        minus6 = parameter (*vst3, 13)->getValueForText ("-6.0");
    }

    for (const auto& d : deliverables)
    {
        SCOPED_TRACE (d.format);
        auto plugin = load (d.path, d.format);
        ASSERT_NE (plugin, nullptr);
        makeFlat (*plugin);
        parameter (*plugin, 13)->setValueNotifyingHost (minus6);
        prepare (*plugin, 44100.0);

        double peak = 0.0;
        impulsePeakPosition (*plugin, 1024, peak);   // lets the gain settle
        EXPECT_EQ (impulsePeakPosition (*plugin, 2048, peak), 183);
        EXPECT_NEAR (juce::Decibels::gainToDecibels (peak), -6.0, 0.05);
        plugin->releaseResources();
    }
}

TEST_F (PluginHost, Vst3StateStartsWithTheVst3ContainerAndRestores)
{
    auto plugin = load (LUSTRE_VST3_BUNDLE_PATH, "VST3");
    ASSERT_NE (plugin, nullptr);
    setValueText (*plugin, 13, "-3.5");

    // The host keeps the component's state as base64 text; the plug-in's own chunk
    // inside it is in the container a VST 2.4 host would get.
    const Vst3HostState hostState (*plugin);
    const auto& componentState = hostState.componentState;
    ASSERT_GT (componentState.getSize(), 4u);
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (componentState.getData()), 4), "VstW");

    auto other = load (LUSTRE_VST3_BUNDLE_PATH, "VST3");
    ASSERT_NE (other, nullptr);
    other->setStateInformation (hostState.state.getData(), (int) hostState.state.getSize());
    EXPECT_EQ (other->getParameters()[13]->getCurrentValueAsText(), "-3.5");
}

// A saved state with one bit flipped anywhere in its container (the VST 2.4 header,
// the bank record and the plug-in chunk's own header) loads without harm: the
// plug-in ends with the saved value or, for a state it cannot accept, with its
// default preset.
TEST_F (PluginHost, Vst3StatesWithOneFlippedBitLoadSafely)
{
    auto plugin = load (LUSTRE_VST3_BUNDLE_PATH, "VST3");
    ASSERT_NE (plugin, nullptr);
    const auto defaultText = plugin->getParameters()[13]->getCurrentValueAsText();
    setValueText (*plugin, 13, "-3.5");
    const auto savedText = plugin->getParameters()[13]->getCurrentValueAsText();

    Vst3HostState hostState (*plugin);
    const auto& componentState = hostState.componentState;

    // "VstW" header (16 bytes), bank record (160), the chunk's "VC2!" and length (8).
    constexpr size_t containerBytes = 16 + 160 + 8;
    ASSERT_GT (componentState.getSize(), containerBytes);

    for (size_t byte = 0; byte < containerBytes; ++byte)
    {
        for (int bit = 0; bit < 8; ++bit)
        {
            auto flipped = componentState;
            static_cast<juce::uint8*> (flipped.getData())[byte] ^= (juce::uint8) (1 << bit);
            const auto hostBlock = hostState.withComponentState (flipped);

            plugin->setStateInformation (hostBlock.getData(), (int) hostBlock.getSize());
            const auto text = plugin->getParameters()[13]->getCurrentValueAsText();
            EXPECT_TRUE (text == savedText || text == defaultText) << "byte " << byte << " bit " << bit << ": " << text;
        }
    }
}
