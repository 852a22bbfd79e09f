#include "processor/EngineMessage.h"

#include <utility>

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
        retell = false;
        shownError = newError;
        modelAppliedSinceError = false;
        return newError;
    }

    if (errorShown && modelAppliedSinceError && bandsDesignedSinceModel.all())
    {
        errorShown = false;
        retell = false;
        return juce::String();   // a String var, never void: the editor hears of it
    }

    // The engine reports an error only when it arises: an editor opened after that
    // would never learn of it.
    if (std::exchange (retell, false))
        return shownError;

    return {};
}
