/*
 * Turns argv into JUCE strings, answers an empty or --help command line with the usage text, and
 * steps through option values; the functions keep no state.
 */
#include "tools/common/CommandLine.h"

#include <iostream>

namespace toolsupport
{
juce::StringArray commandLineArguments (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    return args;
}

std::optional<int> answerUsage (const juce::StringArray& args, const char* usage)
{
    // --help anywhere among the arguments wins, even after other options.
    if (! args.isEmpty() && ! args.contains ("--help"))
        return std::nullopt;
    std::cout << usage;
    return args.isEmpty() ? 1 : 0;
}

juce::String nextArgument (const juce::StringArray& args, int& index)
{
    return index + 1 < args.size() ? args[++index] : juce::String();
}
}   // namespace toolsupport
