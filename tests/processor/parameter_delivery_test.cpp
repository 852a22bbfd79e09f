/*
 * Tests how the processor hands pending parameter changes to its engine: per-frame delivery inside
 * processBlock, a budgeted delivery called from another thread, and the marks set when the channel
 * mode, quality or EQ model changes. RecordingProcessor logs each index that parameterChanged
 * receives and then forwards it to the base class, so tests can check the order and count of
 * deliveries. makePrepared gives a prepared processor with an empty log, and processSilence runs
 * one block under the callback lock, as a host wrapper would. Other tests render audio or read
 * engine state to check the values that arrive.
 */
#include "processor_test_support.h"

#include <algorithm>

using namespace lustre::dsp;

using namespace processor_test;

namespace
{
// Records every delivery to the engine.
class RecordingProcessor : public VennbrookTemplateAudioProcessor
{
public:
    // Logs the index before forwarding it, so the log order matches the order in which the base
    // class passes values to the engine.
    void parameterChanged (int index) override
    {
        delivered.push_back (index);
        VennbrookTemplateAudioProcessor::parameterChanged (index);

        // Every frame starts with the priority delivery, so a priority parameter that
        // stays pending is delivered exactly once per frame.
        if (keepPriorityPending && index == Index::eqModel)
            getParamController().markChanged (index, Parameter::changedEngine);
    }

    // One entry per call, in call order, with duplicates kept. makePrepared clears it, and some
    // tests clear it again between phases.
    std::vector<int> delivered;
    // When set, eqModel is marked for the engine again right after each delivery. It therefore
    // never stops being pending, and its count in the log equals the number of frames.
    bool keepPriorityPending = false;
};

// The rate and buffer size are set before prepareToPlay, so preparing sees the same block size the
// test later processes with.
std::unique_ptr<RecordingProcessor> makePrepared (int blockSize)
{
    auto p = std::make_unique<RecordingProcessor>();
    p->setRateAndBufferSizeDetails (44100.0, blockSize);
    p->prepareToPlay (44100.0, blockSize);
    // Drops any deliveries made while preparing, so tests count only those their own steps cause.
    p->delivered.clear();
    return p;
}

void processSilence (juce::AudioProcessor& p, int numSamples)
{
    // jmax keeps the backing buffer at least one sample long even when zero samples are asked for.
    // The block below is a view of numSamples samples over its channels, so a zero-length block is
    // still possible.
    juce::AudioBuffer<float> buffer (2, juce::jmax (numSamples, 1));
    buffer.clear();
    juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, 0, numSamples);
    juce::MidiBuffer midi;
    // Held for the whole processBlock call, matching the lock that host wrappers take around audio
    // callbacks.
    const juce::ScopedLock lock (p.getCallbackLock());
    p.processBlock (block, midi);
}
}   // namespace

// A zero-length block runs no frame. Nothing is delivered even with every parameter pending, and
// the processed sample count stays 0.
TEST_F (ProcessorTest, AnEmptyBlockProcessesNoFrameAndDeliversNothing)
{
    auto p = makePrepared (512);
    p->getParamController().markAllChanged (Parameter::changedEngine);
    processSilence (*p, 0);
    EXPECT_TRUE (p->delivered.empty());
    EXPECT_EQ (p->getProcessedSampleCount(), 0);
}

// Frames are 32 samples long, so 33 samples are one full frame plus a one-sample frame. Each frame
// starts with the priority delivery, so eqModel appears 2 times.
TEST_F (ProcessorTest, ABlockOf33SamplesIsTwoFrames)
{
    auto p = makePrepared (512);
    p->keepPriorityPending = true;
    p->getParamController().markChanged (Index::eqModel, Parameter::changedEngine);
    processSilence (*p, 33);
    EXPECT_EQ (std::count (p->delivered.begin(), p->delivered.end(), Index::eqModel), 2);
    EXPECT_EQ (p->getProcessedSampleCount(), 33);
}

TEST_F (ProcessorTest, EachFrameDeliversThePriorityParameterThenOneInRotation)
{
    auto p = makePrepared (512);
    p->getParamController().markAllChanged (Parameter::changedEngine);

    // Exactly one 32-sample frame, so exactly one priority delivery and one rotation step.
    processSilence (*p, 32);
    EXPECT_EQ (p->delivered, (std::vector<int> { Index::eqModel, Index::lowBandFreq }));
    // The LOW band delivery took all four of its parameters.
    for (const int taken : { 0, 1, 2, 8, 16 })
        EXPECT_FALSE (param (*p, taken).isChanged (Parameter::changedEngine)) << taken;
    // The MID band is still pending, so a frame serves only one band.
    EXPECT_TRUE (param (*p, Index::midBandFreq).isChanged (Parameter::changedEngine));

    // The rotation visits 2, 3, ..., 20, 0, 1: one step per full frame.
    p->getParamController().markAllChanged (Parameter::changedEngine);
    p->delivered.clear();
    // Twenty-one 32-sample frames with everything marked again. The rotation resumes after the
    // entry the first frame served rather than restarting at lowBandFreq.
    processSilence (*p, 32 * 21);
    std::vector<int> rotation;
    // Priority deliveries are filtered out so that only the rotation order remains.
    for (const auto index : p->delivered)
        if (index != Index::eqModel)
            rotation.push_back (index);
    ASSERT_FALSE (rotation.empty());
    EXPECT_EQ (rotation.front(), Index::lowBandShape);
}

TEST_F (ProcessorTest, DeliveryFromAnotherThreadIsBudgetedWhileAudioRuns)
{
    struct Case
    {
        int blockSize;
        bool running;
        size_t expected;
    };
    // All pending: the priority delivery, then 12 deliveries serve all 21 bits
    // (a band delivery takes its band's four parameters).
    const Case cases[] = { { 128, true, 4 }, { 512, true, 12 }, { 31, true, 12 }, { 128, false, 12 } };

    for (const auto& c : cases)
    {
        auto p = makePrepared (c.blockSize);
        // Releasing resources puts the processor in the not-running state, which removes the
        // budget.
        if (! c.running)
            p->releaseResources();
        p->getParamController().markAllChanged (Parameter::changedEngine);
        {
            // Taken as an audio callback would be, so the call cannot overlap a block.
            const juce::ScopedLock lock (p->getCallbackLock());
            p->applyPendingParameters();
        }
        ASSERT_FALSE (p->delivered.empty());
        EXPECT_EQ (p->delivered.front(), Index::eqModel);
        // One is subtracted for the leading priority delivery, so only the deliveries that follow
        // it are compared with expected.
        EXPECT_EQ (p->delivered.size() - 1, c.expected) << c.blockSize << " " << c.running;
    }
}

TEST_F (ProcessorTest, FrequenciesReachTheEngineAsDisplayed)
{
    struct Case
    {
        int index;
        double value, sameAs, differentFrom;
    };
    // Each case pairs a value with one neighbour expected to behave identically and one expected
    // to differ. For example, 12345 Hz must render exactly like 12300 Hz but not like 12400 Hz.
    const Case cases[] = { { Index::highBandFreq, 12345.0, 12300.0, 12400.0 },
                           { Index::lowBandFreq, 85.4, 85.0, 86.0 },
                           { Index::highBandFreq, 29986.0, 30000.0, 29900.0 } };

    // A fixed seed gives the same noise input to every render, so any difference in output comes
    // from the parameter alone.
    juce::Random random (7);
    juce::AudioBuffer<float> input (2, 2048);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

    const auto render = [&input, this] (int index, double value)
    {
        auto p = makeProcessor();
        p->prepareToPlay (44100.0, 512);
        // Both shelving bands get 9 of gain so that their frequencies audibly shape the output. At
        // no gain, any two frequencies would render the same.
        setHostValue (*p, Index::lowBandGain, 9.0);
        setHostValue (*p, Index::highBandGain, 9.0);
        p->getParamController().getParamManager().getParam (index).setValue (value, true);
        // Everything pending is delivered before processing, so the whole render runs with the
        // value under test.
        p->applyAllPendingParameters();
        auto output = input;
        processInBlocks (*p, output, 512);
        return output;
    };

    for (const auto& c : cases)
    {
        const auto out = render (c.index, c.value);
        const auto same = render (c.index, c.sameAs);
        const auto different = render (c.index, c.differentFrom);
        bool equal = true, differs = false;
        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            // Only channel 0 is compared. One sample differing from the neighbour is enough for
            // differs.
            equal = equal && out.getSample (0, i) == same.getSample (0, i);
            differs = differs || out.getSample (0, i) != different.getSample (0, i);
        }
        EXPECT_TRUE (equal) << c.value;
        EXPECT_TRUE (differs) << c.value;
    }
}

TEST_F (ProcessorTest, OutDriveAndHighPassConversions)
{
    auto p = makeProcessor();
    p->prepareToPlay (44100.0, 512);
    setHostValue (*p, Index::outSatDrive, 0.0);
    // A host value of 0 maps to a drive of 1.995.
    EXPECT_EQ (p->getEnginePair().getStereoEngine().getBandSet().getOutDrive(), 1.995);
    setHostValue (*p, Index::outSatDrive, 6.0);
    // 6 dB more is a factor of 10^(6/20) = 10^0.3, about 1.995, giving 1.995 × 1.995 ≈ 3.98.
    EXPECT_NEAR (p->getEnginePair().getStereoEngine().getBandSet().getOutDrive(), 1.995 * std::pow (10.0, 0.3), 1e-12);
}

TEST_F (ProcessorTest, ChannelModeChangesThroughStereoMarkEverything)
{
    auto p = makePrepared (512);
    const auto setMode = [&p] (int mode)
    {
        // The bits are cleared before and after setValue, so the count afterwards holds only what
        // parameterChanged marked.
        clearEngineBits (*p);
        param (*p, Index::mode).setValue (mode, true);
        clearEngineBits (*p);
        p->parameterChanged (Index::mode);
        return indicesWithEngineBit (*p).size();
    };

    // Leaving or entering Stereo marks all 21 parameters, while Left to Right marks none.
    EXPECT_EQ (setMode (ChannelMode::left), 21u);   // Stereo -> Left
    EXPECT_EQ (setMode (ChannelMode::right), 0u);   // Left -> Right
    EXPECT_EQ (setMode (ChannelMode::stereo), 21u);   // back into Stereo
}

TEST_F (ProcessorTest, QualityChangesMarkWhatTheEngineNeedsAgain)
{
    auto p = makePrepared (512);
    const auto setQuality = [&p] (int quality)
    {
        // The same clearing pattern as setMode: only marks made by parameterChanged remain in the
        // returned list.
        clearEngineBits (*p);
        param (*p, Index::quality).setValue (quality, true);
        clearEngineBits (*p);
        p->parameterChanged (Index::quality);
        return indicesWithEngineBit (*p);
    };

    EXPECT_EQ (setQuality (EngineQuality::eco), (std::vector<int> { 1, 4, 6, 10 }));   // Full -> Eco
    EXPECT_EQ (p->getEnginePair().getQualityMode(), EngineQuality::eco);
    // Choosing the quality that is already active marks nothing.
    EXPECT_TRUE (setQuality (EngineQuality::eco).empty());   // the same again

    // Into Live the active engine runs another chain, which needs every value.
    const auto marked = setQuality (EngineQuality::live);
    ASSERT_EQ (p->getEnginePair().getQualityMode(), EngineQuality::live);
    EXPECT_EQ (marked.size(), 21u);
}

TEST_F (ProcessorTest, ACustomModelBringsBandRangesAndAModelWithoutDataRestoresThem)
{
    auto p = makePrepared (512);
    auto& controller = p->getParamController();
    {
        // Data strings are merged while holding the controller's lock.
        const juce::ScopedLock lock (controller.getLock());
        controller.getParamManager().mergeDataStrings ({ { "CUSTOM_MODEL_German_LOW_FREQ_MIN", "50" },
                                                         { "CUSTOM_MODEL_German_LOW_FREQ_MAX", "500" },
                                                         { "CUSTOM_MODEL_German_LOW_FREQ_SNAPMAP", "50,100,500" },
                                                         { "CUSTOM_MODEL_German_MID_GAIN_MIN", "-6" },
                                                         { "CUSTOM_MODEL_German_MID_GAIN_MAX", "6" } });
    }

    auto& lowFreq = param (*p, Index::lowBandFreq);
    auto& midGain = param (*p, Index::midBandGain);

    // Model value 2 is the German model whose data strings were just merged.
    param (*p, Index::eqModel).setValue (2, true);
    p->parameterChanged (Index::eqModel);
    EXPECT_EQ (lowFreq.getMin(), 50.0);
    EXPECT_EQ (lowFreq.getMax(), 500.0);
    // The custom range leaves the range default at 80, and after switching back it is 80 again.
    EXPECT_EQ (lowFreq.getRangeDefault(), 80.0);
    EXPECT_EQ (lowFreq.getSnapValues()->front(), 50.0);
    EXPECT_EQ (midGain.getMin(), -6.0);
    EXPECT_EQ (midGain.getMax(), 6.0);
    // The model change is also marked for the editor, which has to show the new ranges.
    EXPECT_TRUE (param (*p, Index::eqModel).isChanged (Parameter::changedEditor));

    param (*p, Index::eqModel).setValue (0, true);
    // Model 0 has no custom data strings, so the built-in ranges and snap lists come back.
    p->parameterChanged (Index::eqModel);
    EXPECT_EQ (lowFreq.getMin(), 30.0);
    EXPECT_EQ (lowFreq.getMax(), 1000.0);
    EXPECT_EQ (lowFreq.getRangeDefault(), 80.0);
    EXPECT_EQ (*lowFreq.getSnapValues(), (Parameter::SnapList { 30, 40, 60, 85, 120, 175, 250, 350, 500, 700, 1000 }));
    EXPECT_EQ (midGain.getMin(), -18.0);
    EXPECT_EQ (midGain.getMax(), 18.0);
    // Returning to the built-in model marks the three band frequencies, 1, 4 and 6, for the engine
    // again.
    for (const int frequency : { 1, 4, 6 })
        EXPECT_TRUE (param (*p, frequency).isChanged (Parameter::changedEngine));
}

// The EQ model's delivery reads the custom model from the data strings, so data
// strings that change while the model stays (an A/B switch between two states of the
// same model, which recalls values without forcing them) must reach the engine too.
TEST_F (ProcessorTest, AnABSwitchPlaysTheCustomModelOfTheStateSwitchedTo)
{
    // Runs in quality 0 and in quality 2.
    for (const int quality : { 0, 2 })
    {
        SCOPED_TRACE ("quality " + juce::String (quality));
        auto p = makeProcessor();
        p->setNonRealtime (true);   // every delivery and Live design within the block
        setHostValue (*p, Index::quality, quality);
        setHostValue (*p, Index::eqModel, 1);   // British
        for (const auto& band : ProductParameters::bands)
        {
            setHostValue (*p, band.bypassIndex, 0);
            setHostValue (*p, band.gainIndex, 3);
        }
        p->prepareToPlay (44100.0, 512);
        auto& controller = p->getParamController();

        // The output's level after the change has settled.
        const auto level = [&]
        {
            juce::AudioBuffer<float> buffer (2, 8192);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (c, i, 0.25f * std::sin (0.0625f * (float) i));
            processInBlocks (*p, buffer, 512);
            // The magnitude is taken over the second 4096 samples only, after the change has
            // settled.
            return buffer.getMagnitude (4096, 4096);
        };

        // B, no longer linked to A, gets a custom model that silences every band.
        controller.copyAToB();
        controller.switchToB();
        {
            const juce::ScopedLock lock (controller.getLock());
            controller.getParamManager().mergeDataStrings (
                { { "CUSTOM_MODEL_British_EXPRESSION", "filter(band, biquad(0, 0, 0, 0, 0, 1, freq))" },
                  { "CUSTOM_MODEL_British_LOW_GAIN_MIN", "-6" },
                  { "CUSTOM_MODEL_British_LOW_GAIN_MAX", "6" } });
        }
        // The model value itself is unchanged, so this mark is what makes the new strings reach
        // the engine.
        controller.markChanged (Index::eqModel, Parameter::changedEngine);
        EXPECT_LT (level(), 1.0e-6f);
        EXPECT_EQ (param (*p, Index::lowBandGain).getMax(), 6.0);

        // Switching back to A, with no explicit mark, must still restore A's built-in model and
        // its gain range of ±18.
        controller.switchToA();
        EXPECT_GT (level(), 0.1f) << "A has the built-in model";
        EXPECT_EQ (param (*p, Index::lowBandGain).getMax(), 18.0) << "and its ranges";
        controller.switchToB();
        EXPECT_LT (level(), 1.0e-6f);
        EXPECT_EQ (param (*p, Index::lowBandGain).getMax(), 6.0);
    }
}
