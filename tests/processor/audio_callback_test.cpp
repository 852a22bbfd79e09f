#include "processor_test_support.h"

#include "processor/LatencyHandOff.h"

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

using namespace lustre::dsp;

using namespace processor_test;

namespace
{
juce::AudioBuffer<float> noise (int channels, int length, int seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);
    return buffer;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}

bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (c, i) != b.getSample (c, i))
                return false;
    return true;
}

// A 100 Hz tone at 44.1 kHz of half full scale on both channels.
juce::AudioBuffer<float> steadyTone (int length)
{
    juce::AudioBuffer<float> tone (2, length);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            tone.setSample (c, i,
                            (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 100.0 * i / 44100.0)));
    return tone;
}
}   // namespace

TEST_F (ProcessorTest, FullQualityReportsItsLatencyAndDelaysAFlatSignal)
{
    auto p = makeProcessor();
    makeFlat (*p);
    p->prepareToPlay (44100.0, 512);
    EXPECT_EQ (p->getLatencySamples(), 183);
    EXPECT_DOUBLE_EQ (p->getTailLengthSeconds(), 183.0 / 44100.0);

    juce::AudioBuffer<float> buffer (2, 1024);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, 1.0f);
    processInBlocks (*p, buffer, 512);
    EXPECT_EQ (buffer.findMinMax (0, 0, 183).getEnd(), 0.0f);
    EXPECT_NEAR (buffer.getSample (0, 183), 1.0f, 0.01f);
    EXPECT_NEAR (buffer.getSample (1, 183), 1.0f, 0.01f);
}

TEST_F (ProcessorTest, ALatencyChangeWhileAudioRunsIsDeferred)
{
    auto p = makeProcessor();
    p->prepareToPlay (44100.0, 512);
    ASSERT_EQ (p->getLatencySamples(), 183);

    setHostValue (*p, Index::quality, 1);   // Eco while prepared: deferred
    EXPECT_EQ (p->getEnginePair().getQualityMode(), EngineQuality::eco);
    EXPECT_EQ (p->getLatencySamples(), 183);
    EXPECT_EQ (p->getPendingLatency(), 16);
    EXPECT_TRUE (p->takeLatencyChangeDeferred (false));
    EXPECT_TRUE (p->takeLatencyChangeDeferred (true));
    EXPECT_FALSE (p->takeLatencyChangeDeferred (true));

    p->releaseResources();   // drops the deferred change
    EXPECT_EQ (p->getPendingLatency(), 183);
    setHostValue (*p, Index::quality, 0);   // Full again: the host already has 183
    setHostValue (*p, Index::quality, 1);   // not running: reported at once
    EXPECT_EQ (p->getLatencySamples(), 16);
    EXPECT_FALSE (p->takeLatencyChangeDeferred (false));

    p->prepareToPlay (44100.0, 512);   // prepare always reports
    EXPECT_EQ (p->getLatencySamples(), 16);
}

// An offline render with the setting on runs in Full after a session that played in
// real time at the quality set, Live included, whose way back to Full marks every
// parameter for the engine, the Quality too: the engines stay in Full through the
// prepare and the render's blocks. The Quality keeps its value, and the next real-time
// prepare runs it again.
TEST_F (ProcessorTest, OfflineRenderingCanForceFullQuality)
{
    struct Case
    {
        int quality;
        const char* text;
        int latency;
    };
    const Case cases[] = { { EngineQuality::eco, "Eco", 16 }, { EngineQuality::live, "Live", 0 } };

    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        p->setAlwaysHighestQuality (true);
        setHostValue (*p, Index::quality, c.quality);
        p->prepareToPlay (44100.0, 512);
        ASSERT_EQ (p->getLatencySamples(), c.latency);

        p->setNonRealtime (true);
        p->prepareToPlay (44100.0, 512);
        juce::AudioBuffer<float> buffer (2, 4096);
        buffer.clear();
        processInBlocks (*p, buffer, 512);
        EXPECT_EQ (p->getEnginePair().getQualityMode(), EngineQuality::full) << c.text;
        EXPECT_EQ (p->getLatencySamples(), 183) << c.text;
        EXPECT_EQ (param (*p, Index::quality).getValueText(), c.text);

        p->setNonRealtime (false);
        p->prepareToPlay (44100.0, 512);
        EXPECT_EQ (p->getLatencySamples(), c.latency) << c.text;

        juce::String text;
        ASSERT_TRUE (p->getParamController().getSetting ("rendering", "always_highest_quality", {}, text));
        EXPECT_EQ (text, "yes");
    }
}

// What the host changes during such a render stays in Full to its end: a Mode change
// into or out of Stereo gives every parameter to the engines again, the Quality among
// them, and a Quality the host automates is the Quality of its real-time playback.
TEST_F (ProcessorTest, OfflineRenderingStaysInFullQualityThroughTheHostsChanges)
{
    struct Case
    {
        int index, before, during;
        const char* text;
    };
    const Case cases[] = { { Index::mode, ChannelMode::stereo, ChannelMode::left, "Mode out of Stereo" },
                           { Index::mode, ChannelMode::sum, ChannelMode::stereo, "Mode into Stereo" },
                           { Index::quality, EngineQuality::live, EngineQuality::eco, "Quality" } };

    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        p->setAlwaysHighestQuality (true);
        setHostValue (*p, Index::quality, EngineQuality::live);
        setHostValue (*p, c.index, c.before);
        p->setNonRealtime (true);
        p->prepareToPlay (44100.0, 512);
        ASSERT_EQ (p->getEnginePair().getQualityMode(), EngineQuality::full) << c.text;

        auto buffer = noise (2, 4096, 5);
        processInBlocks (*p, buffer, 512);
        setHostValue (*p, c.index, c.during);   // between two blocks of the render
        processInBlocks (*p, buffer, 512);

        EXPECT_EQ (p->getParamController().getValueAsInt (c.index), c.during) << c.text;
        EXPECT_EQ (p->getEnginePair().getQualityMode(), EngineQuality::full) << c.text;
        EXPECT_EQ (p->getLatencySamples(), 183) << c.text;
    }
}

// JUCE's VST 2.4 wrapper asks the host's process level again at the first block after
// a resume, after the prepare: a host that says "offline" only on its render thread
// starts the render there. The render runs in Full from that block on.
TEST_F (ProcessorTest, AnOfflineRenderAnnouncedAtItsFirstBlockRunsInFullQuality)
{
    for (const auto quality : { EngineQuality::eco, EngineQuality::live })
    {
        auto p = makeProcessor();
        p->setAlwaysHighestQuality (true);
        setHostValue (*p, Index::quality, quality);
        p->prepareToPlay (44100.0, 512);
        ASSERT_EQ (p->getEnginePair().getQualityMode(), quality);

        p->setNonRealtime (true);
        auto buffer = noise (2, 512, 6);
        processInBlocks (*p, buffer, 512);
        EXPECT_EQ (p->getEnginePair().getQualityMode(), EngineQuality::full) << quality;
        EXPECT_EQ (p->getParamController().getValueAsInt (Index::quality), quality);
    }
}

// A host that stops its audio and resets the plug-in (a VST3 host turning processing
// off and on again, with no new set-up) goes on from another place of its session:
// the blocks after the reset hold nothing of the audio before it, whatever the
// quality and the channel mode (the split modes delay one half on their own line).
TEST_F (ProcessorTest, AResetLeavesNothingOfTheAudioBefore)
{
    for (const auto quality : { EngineQuality::full, EngineQuality::eco, EngineQuality::live })
    {
        for (const auto mode : { ChannelMode::stereo, ChannelMode::left })
        {
            auto p = makeProcessor();
            setHostValue (*p, Index::quality, quality);
            setHostValue (*p, Index::mode, mode);
            p->prepareToPlay (44100.0, 512);
            auto before = noise (2, 8192, 3);
            processInBlocks (*p, before, 512);

            p->reset();
            juce::AudioBuffer<float> silence (2, 2048);
            silence.clear();
            processInBlocks (*p, silence, 512);
            EXPECT_EQ (silence.getMagnitude (0, silence.getNumSamples()), 0.0f) << quality << " " << mode;
        }
    }
}

// Live plays its current design from the first block after a prepare, as it does once
// a design has settled: it does not fade in from the design it had before, which was
// made for the old rate after a prepare at another one, or from none at the start.
TEST_F (ProcessorTest, LivePlaysTheCurrentDesignFromTheFirstBlockAfterAPrepare)
{
    const auto prepareLive = [this] (std::optional<double> earlierRate)
    {
        auto p = makeProcessor();
        setHostValue (*p, Index::quality, EngineQuality::live);
        setHostValue (*p, Index::midBandGain, 12.0);

        if (earlierRate.has_value())
        {
            p->prepareToPlay (*earlierRate, 512);
            auto earlier = noise (2, 4096, 8);
            processInBlocks (*p, earlier, 512);
        }

        p->prepareToPlay (96000.0, 512);
        return p;
    };

    // Past the crossfade of any design, then cleared.
    auto settled = prepareLive (std::nullopt);
    juce::AudioBuffer<float> silence (2, 8192);
    silence.clear();
    processInBlocks (*settled, silence, 512);
    settled->reset();
    auto expected = noise (2, 4096, 9);
    processInBlocks (*settled, expected, 512);

    for (const auto earlierRate : { std::optional<double>(), std::optional<double> (44100.0) })
    {
        auto p = prepareLive (earlierRate);
        auto output = noise (2, 4096, 9);
        processInBlocks (*p, output, 512);
        EXPECT_TRUE (identical (output, expected)) << earlierRate.value_or (0.0);
    }
}

// A host that restores a session's state after its prepare and then starts playing:
// every restored value has reached the engine by the time the restore returns, so the
// first block plays the state restored (here Eco, a mono mode and eight other values)
// as an instance given the state before its prepare plays it, at short and long
// blocks, and the latency the host is about to hear of is Eco's.
TEST_F (ProcessorTest, AStateRestoredBetweenThePrepareAndTheFirstBlockPlaysFromThatBlock)
{
    auto source = makeProcessor();
    const std::pair<int, double> values[] = { { Index::quality, EngineQuality::eco },
                                              { Index::mode, ChannelMode::mono },
                                              { Index::autoGain, 1 },
                                              { Index::lowBandGain, 5.0 },
                                              { Index::midBandGain, 9.0 },
                                              { Index::highBandGain, -4.0 },
                                              { Index::highBandFreq, 5000.0 },
                                              { Index::lowBandBypass, 1 },
                                              { Index::hpFreq, 80.0 },
                                              { Index::outGain, -3.0 } };
    for (const auto& [index, value] : values)
        setHostValue (*source, index, value);
    juce::MemoryBlock state;
    source->getStateInformation (state);

    for (const int blockSize : { 64, 512 })
    {
        SCOPED_TRACE (blockSize);
        auto restoredFirst = makeProcessor();
        restoredFirst->setStateInformation (state.getData(), (int) state.getSize());
        restoredFirst->prepareToPlay (44100.0, blockSize);
        auto expected = noise (2, 4096, 11);
        processInBlocks (*restoredFirst, expected, blockSize);

        auto p = makeProcessor();
        p->prepareToPlay (44100.0, blockSize);
        p->setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (p->getEnginePair().getQualityMode(), EngineQuality::eco);
        EXPECT_EQ (p->getPendingLatency(), 16);
        auto output = noise (2, 4096, 11);
        processInBlocks (*p, output, blockSize);
        EXPECT_TRUE (identical (output, expected));
    }
}

TEST_F (ProcessorTest, ANaNZeroesItsFrameAndTheOutputStaysClean)
{
    for (const bool mono : { false, true })
    {
        SCOPED_TRACE (mono ? "mono" : "stereo");
        const auto channels = mono ? 1 : 2;
        const auto set = mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        const auto render = [&] (const juce::AudioBuffer<float>& input)
        {
            auto p = makeProcessor();
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (set);
            layout.outputBuses.add (set);
            EXPECT_TRUE (p->setBusesLayout (layout));
            setHostValue (*p, Index::highBandGain, 6.0);
            p->prepareToPlay (44100.0, 512);
            auto output = input;
            processInBlocks (*p, output, 512);
            return output;
        };

        auto input = noise (channels, 2048, 3);
        auto zeroed = input;
        input.setSample (0, 40, std::numeric_limits<float>::quiet_NaN());
        for (int c = 0; c < channels; ++c)
            zeroed.clear (c, 32, 32);

        const auto output = render (input);
        EXPECT_TRUE (allFinite (output));
        EXPECT_TRUE (identical (output, render (zeroed)));
    }
}

namespace
{
// A block of one channel through a stereo processor, in the host's sample type, and
// the same block with a silent second channel: the first channel comes out the same.
template <typename Sample>
void expectAMissingChannelToBeSilence (bool hostBypass)
{
    const auto render = [hostBypass] (juce::AudioBuffer<Sample>& buffer)
    {
        auto p = std::make_unique<VennbrookTemplateAudioProcessor>();
        setHostValue (*p, Index::mode, ChannelMode::sum);
        p->prepareToPlay (44100.0, 512);
        juce::MidiBuffer midi;
        for (int start = 0; start < buffer.getNumSamples(); start += 512)
        {
            juce::AudioBuffer<Sample> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, 512);
            const juce::ScopedLock lock (p->getCallbackLock());
            if (hostBypass)
                p->processBlockBypassed (block, midi);
            else
                p->processBlock (block, midi);
        }
    };

    const auto source = noise (1, 1024, 5);
    juce::AudioBuffer<Sample> oneChannel (1, 1024), withSilence (2, 1024);
    withSilence.clear();
    for (int i = 0; i < 1024; ++i)
    {
        oneChannel.setSample (0, i, (Sample) source.getSample (0, i));
        withSilence.setSample (0, i, (Sample) source.getSample (0, i));
    }

    render (oneChannel);
    render (withSilence);
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ (oneChannel.getSample (0, i), withSilence.getSample (0, i)) << i;
}
}   // namespace

// A host that hands over fewer channels than the layout has (the input's second
// channel missing): in either sample type the block is processed as if that channel
// were silent, and nothing is read or written past the channels there are.
TEST_F (ProcessorTest, MissingInputChannelsOfABlockAreProcessedAsSilence)
{
    for (const bool hostBypass : { false, true })
    {
        SCOPED_TRACE (hostBypass ? "host bypass" : "processed");
        {
            SCOPED_TRACE ("float");
            expectAMissingChannelToBeSilence<float> (hostBypass);
        }
        {
            SCOPED_TRACE ("double");
            expectAMissingChannelToBeSilence<double> (hostBypass);
        }
    }
}

TEST_F (ProcessorTest, TheDataValuesDescribeTheAudioSide)
{
    auto p = makeProcessor();
    setHostValue (*p, Index::outSatModel, 0);
    p->prepareToPlay (44100.0, 512);
    auto buffer = noise (2, 1024, 9);
    processInBlocks (*p, buffer, 512);

    EXPECT_FALSE ((bool) p->getDataValue (DataValue::monoFlag));
    EXPECT_FALSE ((bool) p->getDataValue (DataValue::bypassedFlag));
    const auto peak = (double) p->getDataValue (DataValue::heldPeak);
    EXPECT_GT (peak, 0.0);
    EXPECT_EQ ((double) p->getDataValue (DataValue::outStageLevel), 0.0);   // Linear: no OUT-stage level
    EXPECT_EQ ((double) p->getDataValue (DataValue::eqSatLevel), 0.0);   // EQ Sat off
    EXPECT_TRUE (p->getDataValue (DataValue::engineMessage).isVoid());
    EXPECT_TRUE (p->getDataValue (DataValue::count).isVoid());

    p->sendDataValue (juce::var());
    EXPECT_EQ ((double) p->getDataValue (DataValue::heldPeak), 0.0);

    // The bypassed flag is the host's bypass of the last block, not the Bypass parameter.
    setHostValue (*p, Index::bypass, 1);
    buffer = noise (2, 64, 9);
    processInBlocks (*p, buffer, 64);
    EXPECT_FALSE ((bool) p->getDataValue (DataValue::bypassedFlag));

    juce::MidiBuffer midi;
    p->processBlockBypassed (buffer, midi);
    EXPECT_TRUE ((bool) p->getDataValue (DataValue::bypassedFlag));
    p->processBlock (buffer, midi);
    EXPECT_FALSE ((bool) p->getDataValue (DataValue::bypassedFlag));
}

TEST_F (ProcessorTest, AHostBypassFadesToTheDryInputDelayedByTheLatency)
{
    for (const bool doublePrecision : { false, true })
    {
        SCOPED_TRACE (doublePrecision ? "double" : "float");
        auto p = makeProcessor();
        setHostValue (*p, Index::lowBandGain, 12.0);
        p->prepareToPlay (44100.0, 512);

        // Past the fade-in from construction, then the host bypasses: the fade to
        // dry takes 1588 samples, after that the output is the input 183 samples late.
        const auto input = noise (2, 8192, 4);
        auto output = input;
        juce::MidiBuffer midi;
        for (int start = 0; start < 8192; start += 512)
        {
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, 512);

            if (start < 2048)
            {
                p->processBlock (block, midi);
                continue;
            }

            if (! doublePrecision)
            {
                p->processBlockBypassed (block, midi);
                continue;
            }

            juce::AudioBuffer<double> wide (2, 512);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    wide.setSample (c, i, block.getSample (c, i));
            p->processBlockBypassed (wide, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    block.setSample (c, i, (float) wide.getSample (c, i));
        }

        EXPECT_GT (std::abs (output.getSample (0, 2047) - input.getSample (0, 2047 - 183)), 0.01f);
        for (int i = 2048 + 1588 + 183; i < 8192; ++i)
            ASSERT_NEAR (output.getSample (0, i), input.getSample (0, i - 183), 1e-6f) << i;
        EXPECT_TRUE ((bool) p->getDataValue (DataValue::bypassedFlag));
    }
}

// A host that bypasses the plug-in for a while and then plays it again (a steady tone
// through a boosted band): the fade back starts from what the bands would play had
// they never stopped, so the output is the mix of the dry input and that, with no
// click from the audio the filters held from before the bypass. At each quality,
// bypassed by the host and by the Bypass parameter.
TEST_F (ProcessorTest, TheFadeBackFromABypassStartsFromTheCurrentSignal)
{
    constexpr int blockSize = 512, bypassFrom = 4096, bypassTo = 16384, length = 20480;
    const auto fadeLength = (double) lustre::dsp::BypassCrossfade::lengthForRate (44100.0);
    const auto tone = steadyTone (length);

    for (const auto quality : { EngineQuality::full, EngineQuality::eco, EngineQuality::live })
    {
        for (const bool byParameter : { false, true })
        {
            SCOPED_TRACE (juce::String (quality) + (byParameter ? " parameter" : " host"));
            // Bypassed from start to end (the dry signal), never bypassed (the wet one),
            // and bypassed in between.
            const auto render = [&] (int from, int to)
            {
                auto p = makeProcessor();
                setHostValue (*p, Index::quality, quality);
                setHostValue (*p, Index::lowBandGain, 12.0);
                p->prepareToPlay (44100.0, blockSize);
                auto output = tone;
                juce::MidiBuffer midi;
                for (int start = 0; start < length; start += blockSize)
                {
                    const auto bypassed = start >= from && start < to;
                    juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, blockSize);
                    if (byParameter)
                        setHostValue (*p, Index::bypass, bypassed ? 1 : 0);
                    if (bypassed && ! byParameter)
                        p->processBlockBypassed (block, midi);
                    else
                        p->processBlock (block, midi);
                }
                return output;
            };

            const auto dry = render (0, length);
            const auto wet = render (length, length);
            const auto output = render (bypassFrom, bypassTo);

            for (int i = 0; i < 2 * fadeLength; ++i)
            {
                const auto x = juce::jmin (1.0, i / fadeLength);
                const auto at = bypassTo + i;
                const auto expected = (1.0 - x) * dry.getSample (0, at) + x * wet.getSample (0, at);
                ASSERT_NEAR (output.getSample (0, at), expected, 1e-5) << i;
            }
        }
    }
}

// A host that keeps the plug-in bypassed while the Quality changes into or out of
// Live (which gives the engine every value again, the Bypass parameter's Off among
// them), with a stop and a new prepare or by a restored state: the blocks after it are
// the dry input as before. The delivered Off forgot the host's bypass, so the prepare
// or the Quality's restart put the fade at the processed end, and the bypassed blocks
// faded out from the restarted chain's output.
TEST_F (ProcessorTest, AHostBypassHoldsThroughAChangeThatDeliversEveryValue)
{
    constexpr int blockSize = 512, length = 8192;
    const auto input = steadyTone (length);
    const auto reprepared = [] (int quality)
    {
        return [quality] (VennbrookTemplateAudioProcessor& p)
        {
            p.releaseResources();
            setHostValue (p, Index::quality, quality);
            p.prepareToPlay (44100.0, blockSize);
        };
    };
    const auto restored = [this] (int quality)
    {
        auto source = makeProcessor();
        setHostValue (*source, Index::quality, quality);
        setHostValue (*source, Index::lowBandGain, 12.0);
        juce::MemoryBlock state;
        source->getStateInformation (state);
        return [state] (VennbrookTemplateAudioProcessor& p)
        { p.setStateInformation (state.getData(), (int) state.getSize()); };
    };
    struct Case
    {
        int from;
        std::function<void (VennbrookTemplateAudioProcessor&)> change;
    };
    const Case cases[] = { { EngineQuality::full, reprepared (EngineQuality::live) },
                           { EngineQuality::live, reprepared (EngineQuality::eco) },
                           { EngineQuality::live, restored (EngineQuality::eco) } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (&c - cases);
        auto p = makeProcessor();
        setHostValue (*p, Index::quality, c.from);
        setHostValue (*p, Index::lowBandGain, 12.0);
        p->prepareToPlay (44100.0, blockSize);
        juce::MidiBuffer midi;
        auto output = input;
        const auto playBypassed = [&] (int first, int end)
        {
            for (int start = first; start < end; start += blockSize)
            {
                juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, blockSize);
                const juce::ScopedLock lock (p->getCallbackLock());
                p->processBlockBypassed (block, midi);
            }
        };
        playBypassed (0, length / 2);
        c.change (*p);
        playBypassed (length / 2, length);

        const auto latency = p->getEnginePair().getLatency();
        for (int ch = 0; ch < 2; ++ch)
            for (int i = length / 2 + latency; i < length; ++i)
                ASSERT_NEAR (output.getSample (ch, i), input.getSample (ch, i - latency), 1e-6) << ch << " " << i;
    }
}

TEST_F (ProcessorTest, EditorChangesReachTheHostWithoutAnEcho)
{
    struct Listener : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            changes.emplace_back (index, value);
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        std::vector<std::pair<int, float>> changes;
    } listener;

    auto p = makeProcessor();
    p->prepareToPlay (44100.0, 512);
    p->addListener (&listener);

    p->setParameterFromEditor (Index::outSatDrive, 0.0f);
    EXPECT_EQ (p->getEnginePair().getStereoEngine().getBandSet().getOutDrive(), 1.995);
    ASSERT_EQ (listener.changes.size(), 1u);
    EXPECT_EQ (listener.changes[0], std::make_pair ((int) Index::outSatDrive, 0.0f));
    EXPECT_FALSE (param (*p, Index::outSatDrive).isChanged (Parameter::changedHost));
    EXPECT_TRUE (p->getParamController().canUndo());

    // Changes made by presets reach the host when the editor asks for it.
    listener.changes.clear();
    for (int i = 0; i < ProductParameters::parameterCount; ++i)
        param (*p, i).testAndClearChanged (Parameter::changedHost);
    p->getParamController().selectPreset (10);
    p->notifyHostOfChangedParameters();
    EXPECT_FALSE (listener.changes.empty());
    for (int i = 0; i < ProductParameters::parameterCount; ++i)
        EXPECT_FALSE (param (*p, i).isChanged (Parameter::changedHost));

    p->removeListener (&listener);
}

TEST_F (ProcessorTest, TheEditorHandsADeferredLatencyToTheHost)
{
    auto p = makeProcessor();
    p->prepareToPlay (44100.0, 512);
    EXPECT_EQ (handOverDeferredLatency (*p), "");

    setHostValue (*p, Index::quality, 2);   // Live while audio runs: deferred
    ASSERT_EQ (p->getEnginePair().getQualityMode(), EngineQuality::live);
    EXPECT_EQ (p->getLatencySamples(), 183);
    EXPECT_EQ (handOverDeferredLatency (*p), "The plugin latency has been changed to 0 samples.");
    EXPECT_EQ (p->getLatencySamples(), 0);
    EXPECT_EQ (handOverDeferredLatency (*p), "");
}

// Two hostile states: a custom model whose bells boost by 300 dB, and custom band
// gain ranges of +-1000 dB with the host moving every band gain to its top. In
// float and double hosts alike the output stays finite and within the bad-sample
// guard's limit (frames beyond it are zeroed), and the ranges are bounded.
TEST_F (ProcessorTest, HostileCustomModelsNeverDriveTheOutputOutOfRange)
{
    DataStringMap hugeRanges;
    for (const auto* band : { "LOW", "MID", "HIGH" })
    {
        hugeRanges[juce::String ("CUSTOM_MODEL_British_") + band + "_GAIN_MIN"] = "-1000";
        hugeRanges[juce::String ("CUSTOM_MODEL_British_") + band + "_GAIN_MAX"] = "1000";
    }
    const std::pair<const char*, DataStringMap> states[] = {
        { "bells of 1e15", { { "CUSTOM_MODEL_British_EXPRESSION", "filter(band, peak(1e15, 0.7, freq))" } } },
        { "gain ranges of 1000 dB", hugeRanges },
    };

    for (const auto& [what, data] : states)
    {
        auto source = makeProcessor();
        source->getParamController().getParamManager().mergeDataStrings (data);
        setHostValue (*source, Index::eqModel, 1);
        juce::MemoryBlock state;
        source->getStateInformation (state);

        for (const bool doubleHost : { false, true })
        {
            SCOPED_TRACE (juce::String (what) + (doubleHost ? ", double host" : ", float host"));
            auto p = makeProcessor();
            p->setStateInformation (state.getData(), (int) state.getSize());
            p->setProcessingPrecision (doubleHost ? juce::AudioProcessor::doublePrecision
                                                  : juce::AudioProcessor::singlePrecision);
            p->prepareToPlay (44100.0, 512);

            const auto input = noise (2, 4096, 7);
            juce::AudioBuffer<double> output (2, input.getNumSamples());
            const auto render = [&]
            {
                juce::MidiBuffer midi;
                if (doubleHost)
                {
                    output.makeCopyOf (input);
                    for (int start = 0; start < output.getNumSamples(); start += 512)
                    {
                        juce::AudioBuffer<double> block (output.getArrayOfWritePointers(), 2, start, 512);
                        const juce::ScopedLock lock (p->getCallbackLock());
                        p->processBlock (block, midi);
                    }
                    return;
                }
                auto floats = input;
                processInBlocks (*p, floats, 512);
                output.makeCopyOf (floats);
            };

            render();   // the model and its ranges reach the parameters and the engine
            for (const auto& band : ProductParameters::bands)
            {
                p->getHostParameter (band.gainIndex)->setValue (1.0f);
                EXPECT_LE (param (*p, band.gainIndex).getMax(), ProductParameters::customGainLimit);
            }
            render();

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < output.getNumSamples(); ++i)
                    ASSERT_LT (std::abs (output.getSample (c, i)), EQEnginePair::badSampleLimit) << c << " @" << i;
        }
    }
}

TEST_F (ProcessorTest, DoubleAndFloatBlocksGiveTheSameOutputWithinFloatPrecision)
{
    const auto input = noise (2, 4096, 21);
    juce::AudioBuffer<float> viaFloat (input);
    juce::AudioBuffer<double> viaDouble (2, 4096);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4096; ++i)
            viaDouble.setSample (c, i, input.getSample (c, i));

    const auto render = [this] (auto& buffer)
    {
        auto p = makeProcessor();
        setHostValue (*p, Index::lowBandGain, 8.0);
        setHostValue (*p, Index::highBandGain, -5.0);
        setHostValue (*p, Index::outSatModel, 1);
        p->prepareToPlay (44100.0, 512);
        juce::MidiBuffer midi;
        for (int start = 0; start < buffer.getNumSamples(); start += 512)
        {
            std::remove_reference_t<decltype (buffer)> block (buffer.getArrayOfWritePointers(), 2, start, 512);
            const juce::ScopedLock lock (p->getCallbackLock());
            p->processBlock (block, midi);
        }
    };
    render (viaFloat);
    render (viaDouble);

    double largest = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4096; ++i)
        {
            const auto d = viaDouble.getSample (c, i);
            largest = std::max (largest, std::abs (d));
            ASSERT_NEAR (viaFloat.getSample (c, i), d, 1e-6 * std::max (1.0, std::abs (d))) << c << " " << i;
        }
    EXPECT_GT (largest, 0.1);
}

namespace
{
// The host's block after the processor settled (every fade over): both channels
// hold the pattern, repeated.
template <typename Sample>
juce::AudioBuffer<Sample> settledBlock (VennbrookAudioProcessor& p, const std::vector<Sample>& pattern, bool hostBypass)
{
    constexpr int blockLength = 512;
    juce::AudioBuffer<Sample> block (2, blockLength);
    juce::MidiBuffer midi;

    for (int round = 0; round < 16; ++round)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockLength; ++i)
                block.setSample (c, i, pattern[(size_t) i % pattern.size()]);

        const juce::ScopedLock lock (p.getCallbackLock());
        if (hostBypass)
            p.processBlockBypassed (block, midi);
        else
            p.processBlock (block, midi);
    }

    return block;
}

template <typename Sample>
void expectOnlySubnormalsFlushed (VennbrookAudioProcessor& p, bool hostBypass)
{
    using Limits = std::numeric_limits<Sample>;
    const std::vector<Sample> pattern { Sample (-0.0),  Sample (0.0),  -Limits::denorm_min(), Limits::min() / 2,
                                        -Limits::min(), Limits::min(), Sample (0.25),         Sample (-1.0) };
    const auto block = settledBlock (p, pattern, hostBypass);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            const auto in = pattern[(size_t) i % pattern.size()];
            const auto out = block.getSample (c, i);

            if (std::fpclassify (in) == FP_SUBNORMAL)
                ASSERT_EQ (std::fpclassify (out), FP_ZERO) << c << " " << i;
            else
                ASSERT_TRUE (out == in && std::signbit (out) == std::signbit (in))
                    << c << " " << i << ": " << in << " came out as " << out;
        }
}
}   // namespace

// What passes unchanged keeps its bits, the sign of a zero included; subnormal
// samples alone become zero.
TEST_F (ProcessorTest, ThePassThroughKeepsNegativeZeroAndFlushesOnlySubnormals)
{
    struct Row
    {
        const char* name;
        bool bypassParameter, hostBypass;
    };
    const Row rows[] = { { "Bypass on", true, false }, { "host bypass", false, true } };

    for (const auto& row : rows)
        for (const bool doublePrecision : { false, true })
        {
            SCOPED_TRACE (juce::String (row.name) + (doublePrecision ? ", double" : ", float"));
            auto p = makeProcessor();
            setHostValue (*p, Index::quality, 2);   // Live
            setHostValue (*p, Index::bypass, row.bypassParameter ? 1 : 0);
            p->prepareToPlay (44100.0, 512);

            if (doublePrecision)
                expectOnlySubnormalsFlushed<double> (*p, row.hostBypass);
            else
                expectOnlySubnormalsFlushed<float> (*p, row.hostBypass);
        }
}

// With flat bands every split mode gives its input back, latency-delayed. A switch
// between Mono and the split modes starts the new routing from silence: the halves
// the old mode left in the engine and the side delay are other signals, which the
// new mode would put together on the wrong side or with the wrong sign. Into a split
// mode the right input is silent, so the right output must stay so; into Mono, which
// gives the left input on both sides, the left input is the silent one.
TEST_F (ProcessorTest, AChannelModeSwitchNeverRebuildsTheOldModesSignal)
{
    constexpr int blockLength = 128, blocks = 64, switchBlock = 40;

    for (const int quality : { 0, 1, 2 })
        for (const auto from :
             { ChannelMode::mono, ChannelMode::sum, ChannelMode::diff, ChannelMode::left, ChannelMode::right })
            for (const auto to :
                 { ChannelMode::mono, ChannelMode::sum, ChannelMode::diff, ChannelMode::left, ChannelMode::right })
            {
                if (from == to)
                    continue;

                const auto intoMono = to == ChannelMode::mono;
                const auto loud = intoMono ? 1 : 0;

                SCOPED_TRACE ("quality " + juce::String (quality) + ", mode " + juce::String (from) + " to "
                              + juce::String (to));
                auto p = makeProcessor();
                makeFlat (*p);
                setHostValue (*p, Index::quality, quality);
                setHostValue (*p, Index::mode, from);
                p->prepareToPlay (44100.0, blockLength);

                juce::AudioBuffer<float> buffer (2, blockLength * blocks);
                buffer.clear();
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (loud, i, 0.5f * std::sin ((float) i * 0.01f));

                juce::MidiBuffer midi;
                for (int b = 0; b < blocks; ++b)
                {
                    if (b == switchBlock)
                        setHostValue (*p, Index::mode, to);

                    juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, b * blockLength, blockLength);
                    const juce::ScopedLock lock (p->getCallbackLock());
                    p->processBlock (block, midi);
                }

                const auto switchStart = switchBlock * blockLength;
                EXPECT_LT (buffer.getMagnitude (1, switchStart, buffer.getNumSamples() - switchStart), 0.01f);
                EXPECT_LT (buffer.getMagnitude (0, intoMono ? switchStart : 0,
                                                buffer.getNumSamples() - (intoMono ? switchStart : 0)),
                           intoMono ? 0.01f : 0.51f);
            }
}

// A host that changes the layout between mono and stereo without a prepare after it
// (a VST 2.4 host setting its speaker arrangement while the plug-in runs): the blocks
// after the change come out as from a processor prepared with the new layout, once
// the new engine has settled. The other input's engine ran them with the values it last
// had, and into stereo put the left channel on both sides.
TEST_F (ProcessorTest, ALayoutChangeWithoutAPrepareTakesEffectAtOnce)
{
    const auto layoutOf = [] (bool mono)
    {
        const auto set = mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        return layout;
    };
    const auto prepared = [this, &layoutOf] (bool mono)
    {
        auto p = makeProcessor();
        EXPECT_TRUE (p->setBusesLayout (layoutOf (mono)));
        setHostValue (*p, Index::highBandGain, 12.0);
        setHostValue (*p, Index::lowBandGain, -12.0);
        p->prepareToPlay (44100.0, 512);
        return p;
    };

    for (const bool intoMono : { true, false })
    {
        SCOPED_TRACE (intoMono ? "stereo to mono" : "mono to stereo");
        const auto channels = intoMono ? 1 : 2;
        const auto input = noise (channels, 8192, 11);

        auto expected = input;
        processInBlocks (*prepared (intoMono), expected, 512);

        auto p = prepared (! intoMono);
        auto before = noise (3 - channels, 4096, 5);
        processInBlocks (*p, before, 512);
        EXPECT_TRUE (p->setBusesLayout (layoutOf (intoMono)));
        auto output = input;
        processInBlocks (*p, output, 512);

        // The new engine starts from silence and glides to its values: by then it
        // gives what the prepared one gives, to the bit.
        for (int c = 0; c < channels; ++c)
            for (int i = 4096; i < output.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (c, i), expected.getSample (c, i)) << c << " " << i;
    }
}

namespace
{
// A 1 kHz sine of full scale through a processor whose three bands boost by 12 dB,
// in host blocks of blockLength; before each block, inside the process call as a
// VST3 host sends it, the automated parameter takes the value automation gives for
// that block. Returns the output.
juce::AudioBuffer<float> renderAutomated (int index, double rate, int blockLength, int length,
                                          const std::function<float (int)>& automation)
{
    auto p = std::make_unique<VennbrookTemplateAudioProcessor>();
    for (const auto& band : ProductParameters::bands)
        setHostValue (*p, band.gainIndex, 12.0);
    p->prepareToPlay (rate, blockLength);

    juce::AudioBuffer<float> buffer (2, length);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / rate));

    juce::MidiBuffer midi;
    for (int start = 0, block = 0; start < length; start += blockLength, ++block)
    {
        juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), 2, start,
                                       juce::jmin (blockLength, length - start));
        const juce::ScopedLock lock (p->getCallbackLock());
        p->hostProcessCallBegins();
        p->getHostParameter (index)->setValue (automation (block));
        p->processBlock (part, midi);
        p->hostProcessCallEnds();
    }
    return buffer;
}
}   // namespace

// A band or the high-pass automated in blocks of a few samples: each design is
// stable, but a recursion switched between them every few samples grows without
// bound, and the output climbed to the bad-sample limit (1e5, a hundred decibels
// above the sine) or kept rising. It stays within a few times the boost; the last
// value still reaches the engine, so the output ends as the settings give it.
TEST_F (ProcessorTest, AFilterAutomatedInBlocksOfAFewSamplesStaysNearItsSettings)
{
    struct Row
    {
        const char* name;
        int index;
        double rate;
        int blockLength;
        std::function<float (int)> automation;
    };
    const auto everyOther = [] (int block) { return (float) (block % 2); };
    const Row rows[] = {
        { "HIGH Freq at 192 kHz", Index::highBandFreq, 192000.0, 1, everyOther },
        { "MID Freq at 96 kHz", Index::midBandFreq, 96000.0, 4, everyOther },
        { "MID Freq at 384 kHz", Index::midBandFreq, 384000.0, 16, everyOther },
        { "HP Freq at 44.1 kHz", Index::hpFreq, 44100.0, 1,
          [] (int block)
          { return 0.5f + 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 200.0 * block / 44100.0); } },
    };
    constexpr int length = 65536, automatedLength = length / 2;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto lastBlock = automatedLength / row.blockLength - 1;
        const auto automated =
            renderAutomated (row.index, row.rate, row.blockLength, length,
                             [&] (int block) { return row.automation (juce::jmin (block, lastBlock)); });
        EXPECT_LT (automated.getMagnitude (0, automatedLength), 20.0f);

        // The value automation stopped at, set before the audio starts.
        const auto still = renderAutomated (row.index, row.rate, row.blockLength, length,
                                            [&] (int) { return row.automation (lastBlock); });
        for (int c = 0; c < 2; ++c)
            for (int i = length - 4096; i < length; ++i)
                ASSERT_NEAR (automated.getSample (c, i), still.getSample (c, i), 1e-3f) << c << " @" << i;
    }
}

// A rate that is no rate at all (JUCE's VST 2.4 wrapper prepares with whatever rate
// the host set, 0 included): the processor goes on at the rate it had, so a block
// and a prepare at a real rate afterwards give what they give after a block at that
// rate. After a prepare at 0 Hz, Live's next 896 samples at 44.1 kHz came out
// silent: its crossfade ran from a slot the 0 Hz designs had filled with
// not-a-number.
TEST_F (ProcessorTest, APrepareAtARateThatIsNoRateLeavesNothingBehind)
{
    const auto render = [this] (int quality, double firstRate)
    {
        auto p = makeProcessor();
        setHostValue (*p, Index::quality, quality);
        setHostValue (*p, Index::midBandGain, 6.0);
        p->prepareToPlay (firstRate, 512);
        auto first = noise (2, 4096, 8);
        processInBlocks (*p, first, 512);
        EXPECT_TRUE (allFinite (first));

        p->prepareToPlay (44100.0, 512);
        auto output = noise (2, 4096, 9);
        processInBlocks (*p, output, 512);
        return output;
    };

    for (const int quality : { 0, 1, 2 })
    {
        const auto expected = render (quality, 44100.0);

        for (const double rate : { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN() })
        {
            SCOPED_TRACE ("quality " + juce::String (quality) + ", first at " + juce::String (rate));
            EXPECT_TRUE (identical (render (quality, rate), expected));
        }
    }
}
