#pragma once

#include <juce_core/juce_core.h>

class ParamController;

// Answers to the vendor-specific dispatcher calls REAPER makes to a VST 2.4
// plug-in: 8 asks whether a parameter moves in steps, 27 asks to parse a value
// text into a normalised value. Any other call is not ours and answers 0.
namespace VendorCalls
{
// What REAPER takes as "yes, handled".
constexpr juce::pointer_sized_int handled = 0xBEEF;

constexpr juce::int32 isParameterStepped = 8;
constexpr juce::int32 parseParameterText = 27;

// Call 27 reads and writes at most this many bytes of the host's buffer,
// counting the terminating zero.
constexpr int textBufferSize = 256;

juce::pointer_sized_int answer (const ParamController& controller, juce::int32 index, juce::pointer_sized_int value,
                                void* buffer);
}   // namespace VendorCalls
