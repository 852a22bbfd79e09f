#include "editor/shell/StoredScale.h"

float parseStoredUiScale (const juce::String& text)
{
    const auto value = text.replaceCharacter (',', '.').getFloatValue();
    return juce::jlimit (1.0f, 1.5f, value);
}

float snapUiScale (float value)
{
    if (value == 1.25f || value == 1.5f)
        return value;
    return 1.0f;
}

juce::String formatUiScale (float scale) { return juce::String (scale, 2); }
