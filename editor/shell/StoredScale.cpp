#include "editor/shell/StoredScale.h"

#include <cmath>

float parseStoredUiScale (const juce::String& text)
{
    const auto value = text.replaceCharacter (',', '.').getFloatValue();
    // JUCE reads "nan" as not a number, which passes any clamp.
    return std::isnan (value) ? 1.0f : juce::jlimit (1.0f, 1.5f, value);
}

float snapUiScale (float value)
{
    if (value == 1.25f || value == 1.5f)
        return value;
    return 1.0f;
}

juce::String formatUiScale (float scale) { return juce::String (scale, 2); }
