#pragma once

#include <juce_core/juce_core.h>

// The user-interface scale as the settings file stores it ("ui_scale"/"scale"). One
// routine reads it everywhere, at editor construction and when another instance
// changed the file: a decimal comma counts as a point, text that is no number reads
// as 0, and the result is clamped to [1.0, 1.5].
float parseStoredUiScale (const juce::String& text);

// 1.25 and 1.5 exactly stay; every other value becomes 1.0.
float snapUiScale (float value);

// "1.00", "1.25", "1.50": the form the scale is written in.
juce::String formatUiScale (float scale);
