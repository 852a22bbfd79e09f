#include "processor/EngineMessage.h"

void EngineMessage::modelApplied() noexcept
{
    modelAppliedSinceError = true;
    bandsDesignedSinceModel.reset();
}

void EngineMessage::bandDesigned (int band) noexcept
{
    if (band >= 0 && band < ProductParameters::numBands)
        bandsDesignedSinceModel.set ((size_t) band);
}

juce::var EngineMessage::answer (const juce::String& newError)
{
    if (newError.isNotEmpty())
    {
        errorShown = true;
        modelAppliedSinceError = false;
        return newError;
    }

    if (errorShown && modelAppliedSinceError && bandsDesignedSinceModel.all())
    {
        errorShown = false;
        return juce::String();   // a String var, never void: the editor hears of it
    }

    return {};
}
