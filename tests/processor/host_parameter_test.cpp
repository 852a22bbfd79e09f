/*
 * Checks the adaptors that present each parameter to the host. The tests cover the parameter
 * count, step counts, discreteness and the boolean and meta flags, names, units and value strings.
 * They also cover text conversion, which goes through the underlying parameter. Automation from
 * the host is checked as well: it clamps to range, ignores NaN and infinity, is recorded as an
 * editor change instead of being echoed back, and reaches the engine when the callback lock is
 * free.
 */
#include "processor_test_support.h"

using namespace lustre::dsp;

using namespace processor_test;

TEST_F (ProcessorTest, AdaptorsDescribeTheirParameters)
{
    auto p = makeProcessor();
    ASSERT_EQ (p->getParameters().size(), 21);

    const auto* freq = p->getHostParameter (Index::highBandFreq);
    // A continuous parameter reports the largest 32-bit int as its step count.
    EXPECT_EQ (freq->getNumSteps(), 2147483647);
    EXPECT_FALSE (freq->isDiscrete());
    EXPECT_EQ (freq->getName (4), "HIGH Freq");
    EXPECT_TRUE (freq->getAllValueStrings().isEmpty());

    const auto* model = p->getHostParameter (Index::eqModel);
    EXPECT_EQ (model->getNumSteps(), 4);
    EXPECT_TRUE (model->isDiscrete());
    EXPECT_FALSE (model->isBoolean());
    EXPECT_TRUE (model->isMetaParameter());

    EXPECT_TRUE (p->getHostParameter (Index::lowBandShape)->isBoolean());
    // High shape has two steps, but only low shape is checked as boolean.
    EXPECT_EQ (p->getHostParameter (Index::highBandShape)->getNumSteps(), 2);

    EXPECT_EQ (p->getHostParameter (Index::outSatModel)->getAllValueStrings(),
               (juce::StringArray { "Linear", "Silky", "Mellow", "Deep", "Funky" }));
    EXPECT_EQ (p->getHostParameter (Index::outGain)->getLabel(), "dB");
    // The bypass the host sees is the same adaptor as the bypass index.
    EXPECT_EQ (p->getBypassParameter(), p->getHostParameter (Index::bypass));
}

TEST_F (ProcessorTest, AdaptorTextsGoThroughTheParameter)
{
    auto p = makeProcessor();
    auto* drive = p->getHostParameter (Index::outSatDrive);

    // Text that does not parse gives -1 instead of a normalised value.
    EXPECT_EQ (drive->getValueForText ("abc"), -1.0f);
    // On drive's 0 to 18 range, 9.0 / 18 gives 0.5.
    EXPECT_FLOAT_EQ (drive->getValueForText ("9.0"), 0.5f);
    EXPECT_EQ (drive->getText (0.5f, 2), "9.0");
    EXPECT_EQ (drive->getCurrentValueAsText(), "6.0");
    EXPECT_FLOAT_EQ (drive->getDefaultValue(), 6.0f / 18.0f);

    EXPECT_FALSE (drive->setValueFromText ("abc"));
    EXPECT_EQ (param (*p, Index::outSatDrive).getValue(), 6.0);
    EXPECT_TRUE (drive->setValueFromText ("12"));
    EXPECT_NEAR (param (*p, Index::outSatDrive).getValue(), 12.0, 1e-4);
}

TEST_F (ProcessorTest, HostAutomationIsGuardedAndNotEchoed)
{
    auto p = makeProcessor();
    auto& controller = p->getParamController();
    auto* gain = p->getHostParameter (Index::outGain);
    auto& outGain = param (*p, Index::outGain);
    outGain.testAndClearChanged (Parameter::changedValue);

    gain->setValue (0.75f);
    // 0.75 on the -18 to 18 dB range gives -18 + 0.75 * 36 = 9.
    EXPECT_EQ (outGain.getValue(), 9.0);
    // Host automation is marked as an editor change and not as a host change, so it is not
    // reported back to the host. It marks the preset modified but adds nothing to undo.
    EXPECT_FALSE (outGain.isChanged (Parameter::changedHost));
    EXPECT_TRUE (outGain.isChanged (Parameter::changedEditor));
    EXPECT_TRUE (controller.getPresetModified());
    EXPECT_FALSE (controller.canUndo());

    gain->setValue (std::numeric_limits<float>::quiet_NaN());
    gain->setValue (std::numeric_limits<float>::infinity());
    EXPECT_EQ (outGain.getValue(), 9.0);

    // Values outside 0 to 1 clamp to the range ends.
    gain->setValue (1.5f);
    EXPECT_EQ (outGain.getValue(), 18.0);
    gain->setValue (-2.0f);
    EXPECT_EQ (outGain.getValue(), -18.0);

    // The same value again leaves the masks as they are.
    outGain.testAndClearChanged (Parameter::changedValue);
    gain->setValue (0.0f);
    EXPECT_EQ (outGain.getChangeMask() & Parameter::changedValue, 0u);
}

TEST_F (ProcessorTest, HostAutomationReachesTheEngineWhenTheCallbackLockIsFree)
{
    auto p = makeProcessor();
    p->prepareToPlay (44100.0, 512);
    // Clears the engine bits so that any bit left afterwards comes from the host change below.
    clearEngineBits (*p);

    setHostValue (*p, Index::outSatDrive, 0.0);
    // With the callback lock free, the change goes straight to the engine and leaves no bit
    // waiting.
    EXPECT_TRUE (indicesWithEngineBit (*p).empty());
    EXPECT_DOUBLE_EQ (p->getEnginePair().getStereoEngine().getBandSet().getOutDrive(), 1.995);
}
