#pragma once

// The prologue the command-line tools share: the arguments as JUCE strings, the
// usage text on request, and the value that follows an option.

#include <juce_core/juce_core.h>

#include <optional>

namespace toolsupport
{
// argv[1 ..] as UTF-8 strings.
juce::StringArray commandLineArguments (int argc, char* argv[]);

// With no arguments or with --help: prints the usage and returns the exit code
// (1 without arguments, 0 for --help). Otherwise nothing.
std::optional<int> answerUsage (const juce::StringArray& args, const char* usage);

// The argument after args[index], moving index onto it; empty at the end.
juce::String nextArgument (const juce::StringArray& args, int& index);
}   // namespace toolsupport
