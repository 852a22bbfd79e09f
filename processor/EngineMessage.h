#pragma once

#include "processor/ProductParameters.h"

#include <bitset>

/** What the editor hears of the custom model's errors, as the engine message data
    value: each new error once, once more to each editor opened while it lasts, and,
    once that error is over, one empty text that tells the editor so. An error is over
    when the EQ model has been applied again after it and every band has been designed
    since without a new one: a band design can bring the same error back, and a model
    applied but not yet designed proves nothing.
    Used under the processor's callback lock (or on the audio thread between frames).
*/
class EngineMessage
{
public:
    void modelApplied() noexcept;
    void bandDesigned (int band) noexcept;

    /** The answer to the editor's request, given what the engine reports now (empty:
        no new error): that error, an empty text when an error shown before is over,
        the error still standing when an editor opened since, or void when there is
        nothing to tell. */
    juce::var answer (const juce::String& newError);

    /** A new editor opens with no banner: the error that is not over yet is told once
        more, on the next answer. */
    void editorOpened() noexcept { retell = errorShown; }

private:
    std::bitset<ProductParameters::numBands> bandsDesignedSinceModel;
    juce::String shownError;
    bool errorShown = false;
    bool retell = false;
    bool modelAppliedSinceError = false;
};
