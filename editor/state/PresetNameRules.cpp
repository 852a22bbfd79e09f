/*
 * Drops refused characters first, so the length cap counts only kept ones.
 */
#include "editor/state/PresetNameRules.h"

juce::String PresetNameRules::restrict(const juce::String& name)
{
    return name.retainCharacters (allowedCharacters).substring (0, maximumLength);
}
