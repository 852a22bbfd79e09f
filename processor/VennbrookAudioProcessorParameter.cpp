#include "processor/VennbrookAudioProcessorParameter.h"

#include <cmath>
#include <limits>

using Adaptor = VennbrookAudioProcessor::VennbrookAudioProcessorParameter;

Adaptor::VennbrookAudioProcessorParameter (VennbrookAudioProcessor& ownerProcessor, int indexToUse)
    : owner (ownerProcessor), index (indexToUse)
{
}

Parameter& Adaptor::parameter() const { return owner.getParamController().getParamManager().getParam (index); }

float Adaptor::getValue() const { return parameter().getNormalisedValue(); }

void Adaptor::setValue (float newValue)
{
    if (! std::isfinite (newValue))
        return;

    owner.getParamController().setParameterNormalised (index, juce::jlimit (0.0f, 1.0f, newValue));

    // A meta parameter (the EQ model) brings the ranges of other parameters, which an
    // audio block holding the callback lock would put off until the refresh thread
    // delivers it; the host reads those parameters back, or saves them, before that.
    // On the audio thread they follow with the model's delivery, as the rest of the
    // model does.
    if (isMetaParameter() && ! owner.isOnAudioThread())
        owner.applyRestoredRanges();

    owner.applyHostValue();
    // A host setting a parameter from its UI thread hears of a latency the change
    // brought; JUCE's wrapper holds back parameter reports during this call.
    owner.handOverAtHostCall (true);
}

float Adaptor::getDefaultValue() const
{
    const auto& p = parameter();
    return p.valueToNormalised (p.getDefault());
}

juce::String Adaptor::getName (int) const { return parameter().getName(); }

juce::String Adaptor::getLabel() const { return parameter().getUnit(); }

int Adaptor::getNumSteps() const
{
    const auto steps = parameter().getNumSteps();
    return steps != 0 ? steps : std::numeric_limits<int>::max();
}

bool Adaptor::isDiscrete() const { return parameter().getNumSteps() != 0; }

bool Adaptor::isBoolean() const { return parameter().getNumSteps() == 2; }

juce::String Adaptor::getText (float normalisedValue, int) const
{
    // A host that let such a value through keeps it as the parameter's value; setValue
    // ignored it, so it stands for the value held.
    if (std::isnan (normalisedValue))
        return parameter().getValueText();

    return parameter().normalisedToText (normalisedValue);
}

float Adaptor::getValueForText (const juce::String& text) const
{
    float normalised = 0.0f;
    return parameter().textToNormalised (text, normalised) ? normalised : -1.0f;
}

bool Adaptor::setValueFromText (const juce::String& text)
{
    float normalised = 0.0f;

    if (! parameter().textToNormalised (text, normalised))
        return false;

    setValueNotifyingHost (normalised);
    return true;
}

bool Adaptor::isOrientationInverted() const { return (parameter().getFlags() & Parameter::flagInverted) != 0; }

bool Adaptor::isAutomatable() const { return (parameter().getFlags() & Parameter::flagNotAutomatable) == 0; }

bool Adaptor::isMetaParameter() const { return (parameter().getFlags() & Parameter::flagMeta) != 0; }

juce::String Adaptor::getCurrentValueAsText() const { return parameter().getValueText(); }

juce::StringArray Adaptor::getAllValueStrings() const
{
    const auto& p = parameter();
    juce::StringArray texts;

    if (p.getNumSteps() == 0)
        return texts;

    for (int v = p.getMinInt(); v <= p.getMaxInt(); ++v)
        texts.add (p.valueToText ((double) v));

    return texts;
}
