// The product's six data values as the editor receives them through the
// request/reply channel of a real processor.

#include "tests/processor/processor_test_support.h"

#include <gtest/gtest.h>

using namespace lustre::dsp;

using namespace processor_test;

namespace
{
juce::AudioBuffer<float> loudSine (int numSamples, float amplitude)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int i = 0; i < numSamples; ++i)
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, amplitude * std::sin (0.05f * (float) i));
    return buffer;
}
}   // namespace

// A flat processor at 44.1 kHz that has played a stereo sine of the given level.
class DataValuesTest : public ProcessorTest
{
protected:
    std::unique_ptr<VennbrookTemplateAudioProcessor> playFlatSine (float amplitude, int numSamples)
    {
        auto p = makeProcessor();
        p->prepareToPlay (44100, 512);
        makeFlat (*p);
        auto buffer = loudSine (numSamples, amplitude);
        processInBlocks (*p, buffer, 512);
        return p;
    }
};

TEST_F (DataValuesTest, RequestedValuesArriveOnTheSameTickWhileTheHostIsIdle)
{
    auto p = playFlatSine (0.5f, 2048);

    for (int i = 0; i < DataInterface::numDataValues; ++i)
        p->requestDataValue (i);
    p->pollReplies();

    EXPECT_TRUE (p->isValueChanged (DataValue::monoFlag));
    EXPECT_FALSE ((bool) p->getCachedValue (DataValue::monoFlag));   // stereo input
    EXPECT_FALSE ((bool) p->getCachedValue (DataValue::bypassedFlag));   // not bypassed
    EXPECT_NEAR ((double) p->getCachedValue (DataValue::heldPeak), 0.5, 1e-3);
    EXPECT_EQ ((double) p->getCachedValue (DataValue::outStageLevel), 0.0);   // Linear output stage
    EXPECT_EQ ((double) p->getCachedValue (DataValue::eqSatLevel), 0.0);   // EQ Sat off
    EXPECT_FALSE (p->isValueChanged (DataValue::engineMessage));   // no engine message
}

TEST_F (DataValuesTest, LevelsAreClampedToTheUnitRange)
{
    auto p = makeProcessor();
    p->prepareToPlay (44100, 512);
    makeFlat (*p);
    setHostValue (*p, Index::outSatModel, 1);   // Silky
    setHostValue (*p, Index::outSatDrive, 18);
    auto buffer = loudSine (8192, 0.99f);
    processInBlocks (*p, buffer, 512);

    const double detector = p->getEnginePair().getOutStageLevel();
    ASSERT_GT (detector, 1.0);   // a hot drive reads above full scale
    EXPECT_EQ ((double) p->getDataValue (DataValue::outStageLevel), 1.0);
    EXPECT_GE ((double) p->getDataValue (DataValue::eqSatLevel), 0.0);
    EXPECT_LE ((double) p->getDataValue (DataValue::eqSatLevel), 1.0);
}

TEST_F (DataValuesTest, AnEngineMessageReachesTheEditorOnce)
{
    auto p = makeProcessor();
    p->prepareToPlay (44100, 512);
    p->getParamController().getParamManager().mergeDataStrings ({ { "CUSTOM_MODEL_British_EXPRESSION", "1 +" } });
    setHostValue (*p, Index::eqModel, 1);   // British, with a broken custom expression

    auto buffer = loudSine (512, 0.1f);
    processInBlocks (*p, buffer, 512);

    // Ticks as the editor runs them: collect and read, then ask again.
    p->requestDataValue (DataValue::engineMessage);
    p->sendRequests();
    p->pollReplies();
    EXPECT_TRUE (p->isValueChanged (DataValue::engineMessage));
    const auto text = p->getCachedValue (DataValue::engineMessage).toString();
    EXPECT_TRUE (text.startsWith ("parse error: ")) << text;

    p->requestDataValue (DataValue::engineMessage);
    p->sendRequests();
    p->pollReplies();
    EXPECT_FALSE (p->isValueChanged (DataValue::engineMessage));   // taken once; the cache keeps the text
    EXPECT_EQ (p->getCachedValue (DataValue::engineMessage).toString(), text);
}

// The editor keeps an error's banner up until it hears the error is over: one empty
// message once the model has been applied again and designed without an error.
TEST_F (DataValuesTest, AFixedExpressionIsReportedOnceAsAnEmptyMessage)
{
    auto p = makeProcessor();
    p->prepareToPlay (44100, 512);
    auto& controller = p->getParamController();

    // Edited model data reaches the engine as a recalled preset's does.
    const auto useExpression = [&] (const char* expression)
    {
        controller.getParamManager().mergeDataStrings ({ { "CUSTOM_MODEL_British_EXPRESSION", expression } });
        controller.markChanged (Index::eqModel, Parameter::changedEngine);
        p->applyAllPendingParameters();
    };
    // One editor tick: whether the message changed, and its text.
    const auto tick = [&]
    {
        p->requestDataValue (DataValue::engineMessage);
        p->sendRequests();
        p->pollReplies();
        return std::pair { p->isValueChanged (DataValue::engineMessage),
                           p->getCachedValue (DataValue::engineMessage).toString() };
    };
    setHostValue (*p, Index::eqModel, 1);   // British

    const struct
    {
        const char* broken;
        const char* error;
        double gain;
    } cases[] = { { "1 +", "parse error: ", 3.0 }, { "nosuch(1)", "Unknown function", 4.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.broken);
        useExpression (c.broken);
        const auto [errorChanged, error] = tick();
        EXPECT_TRUE (errorChanged);
        EXPECT_TRUE (error.contains (c.error)) << error;

        // Bands designed again prove nothing: the error stays (or comes again).
        for (const auto& band : ProductParameters::bands)
            setHostValue (*p, band.gainIndex, c.gain);
        const auto [bandsChanged, afterBands] = tick();
        EXPECT_TRUE (! bandsChanged || afterBands.contains (c.error)) << afterBands;

        useExpression ("filter(band, peak(gain, 0.7, freq))");
        const auto [fixedChanged, fixed] = tick();
        EXPECT_TRUE (fixedChanged);
        EXPECT_EQ (fixed, juce::String());
        EXPECT_FALSE (tick().first) << "told once";
    }
}

// The same broken model applied again (the preset chosen again, a quality change
// into and out of Live) brings its error back in every quality: it is not over.
TEST_F (DataValuesTest, ABrokenModelAppliedAgainIsStillReportedBroken)
{
    for (const int quality : { 0, 2 })
        for (const char* broken : { "1 +", "filter(band, nosuch(1))" })
        {
            SCOPED_TRACE (juce::String (broken) + ", quality " + juce::String (quality));
            auto p = makeProcessor();
            setHostValue (*p, Index::quality, quality);
            p->prepareToPlay (44100, 512);
            auto& controller = p->getParamController();
            controller.getParamManager().mergeDataStrings ({ { "CUSTOM_MODEL_British_EXPRESSION", broken } });
            setHostValue (*p, Index::eqModel, 1);   // British

            for (int round = 0; round < 2; ++round)
            {
                controller.markChanged (Index::eqModel, Parameter::changedEngine);
                p->applyAllPendingParameters();
                p->requestDataValue (DataValue::engineMessage);
                p->sendRequests();
                p->pollReplies();
                const auto error = p->getCachedValue (DataValue::engineMessage).toString();
                EXPECT_TRUE (error.isNotEmpty()) << "round " << round;
            }
        }
}

TEST_F (DataValuesTest, AFrequencyRangeThatCannotBeLogarithmicIsReported)
{
    const struct
    {
        const char* min;
        const char* max;
    } cases[] = { { "0", "500" }, { "-20", "500" }, { "800", "200" } };

    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        p->prepareToPlay (44100, 512);
        p->getParamController().getParamManager().mergeDataStrings (
            { { "CUSTOM_MODEL_Soviet_LOW_FREQ_MIN", c.min }, { "CUSTOM_MODEL_Soviet_LOW_FREQ_MAX", c.max } });
        setHostValue (*p, Index::eqModel, 3);

        p->requestDataValue (DataValue::engineMessage);
        p->pollReplies();
        ASSERT_TRUE (p->isValueChanged (DataValue::engineMessage)) << c.min;
        const auto text = p->getCachedValue (DataValue::engineMessage).toString();
        EXPECT_TRUE (text.contains ("LOW frequency range")) << text;
        EXPECT_TRUE (text.contains (c.min)) << text;
        EXPECT_EQ (param (*p, Index::lowBandFreq).getMin(), 30.0);   // the range stays usable
        EXPECT_EQ (param (*p, Index::lowBandFreq).getMax(), 1000.0);
    }
}

TEST_F (DataValuesTest, ZeroWrittenByTheEditorClearsTheHeldPeakUntilTheNextFrame)
{
    auto p = playFlatSine (0.5f, 1024);
    ASSERT_GT (p->getHeldPeak(), 0.4);
    auto buffer = loudSine (1024, 0.5f);

    p->sendDataValue (juce::var (123));
    EXPECT_EQ (p->getHeldPeak(), 0.0);

    p->setDataValue (DataValue::outStageLevel, juce::var (1.0));   // only the reset value is writable
    processInBlocks (*p, buffer, 512);
    EXPECT_GT (p->getHeldPeak(), 0.4);
}

TEST_F (DataValuesTest, RemoteMessagesAnswerFromTheProductValues)
{
    auto p = playFlatSine (0.25f, 1024);

    int code = DataInterface::requestCode;
    juce::var payload (juce::Array<juce::var> { 2, "a", 5 });
    ASSERT_TRUE (p->handleMessage (code, payload));
    EXPECT_EQ (code, DataInterface::replyCode);
    ASSERT_EQ (payload.size(), 4);
    EXPECT_EQ ((int) payload[0], 2);
    EXPECT_NEAR ((double) payload[1], 0.25, 1e-3);
    EXPECT_EQ ((int) payload[2], 5);
    EXPECT_TRUE (payload[3].isVoid());

    code = DataInterface::controlCode;
    payload = juce::var (juce::Array<juce::var> { 0, juce::var() });
    ASSERT_TRUE (p->handleMessage (code, payload));
    EXPECT_EQ (code, 0);
    EXPECT_EQ (p->getHeldPeak(), 0.0);
}
