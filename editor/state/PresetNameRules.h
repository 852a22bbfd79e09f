#pragma once

#include <juce_core/juce_core.h>

// What a preset or instance name may hold, for typing and for names that arrive in
// a pasted state code alike.
namespace PresetNameRules
{
constexpr int maximumLength = 32;
constexpr const char* allowedCharacters = "1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ ()-+,";

// The name with every refused character dropped, cut after the maximum length.
juce::String restrict(const juce::String& name);
}   // namespace PresetNameRules
