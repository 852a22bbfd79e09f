#pragma once

#include "processor/VennbrookAudioProcessor.h"

// The host's view of one parameter of the processor's parameter model. It keeps no
// value of its own: every operation goes to the Parameter at its index (the
// "invalid" parameter for an index outside the list), and host automation goes
// through the parameter lock with the host's change mask.
//
// Hosts identify the parameters by their position ("0".."20"): saved sessions and
// automation depend on that order never changing.
class VennbrookAudioProcessor::VennbrookAudioProcessorParameter : public juce::AudioProcessorParameter
{
public:
    VennbrookAudioProcessorParameter (VennbrookAudioProcessor& owner, int index);

    int getParameterIndexInModel() const noexcept { return index; }

    float getValue() const override;
    // Host automation: non-finite values are ignored, others clamped into 0..1.
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isBoolean() const override;
    // For a value that is not a number, the text of the value held.
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    // -1 when the text does not read.
    float getValueForText (const juce::String& text) const override;
    bool isOrientationInverted() const override;
    bool isAutomatable() const override;
    bool isMetaParameter() const override;
    Category getCategory() const override { return genericParameter; }
    juce::String getCurrentValueAsText() const override;
    juce::StringArray getAllValueStrings() const override;

    // Sets the parameter from a typed text; text that does not read changes nothing.
    bool setValueFromText (const juce::String& text);

private:
    Parameter& parameter() const;

    VennbrookAudioProcessor& owner;
    const int index;
};
