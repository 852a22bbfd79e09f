#pragma once

// Reads the instance name out of a state chunk the plug-in handed its host:
// "VC2!", a 32-bit little-endian length, then the UTF-8 XML text. A VST3 state
// that can replace the VST 2.4 plug-in wraps it in a VST 2.4 bank, so the
// chunk is looked for anywhere in the data.

#include <juce_core/juce_core.h>

#include <algorithm>

namespace plugin_state
{
inline juce::String instanceName (const void* data, size_t size)
{
    constexpr size_t headerSize = 8;

    const auto* begin = static_cast<const char*> (data);
    const auto* end = begin + (data != nullptr ? size : 0);
    const char magic[] = "VC2!";
    const auto* bytes = std::search (begin, end, magic, magic + 4);

    if (end - bytes < (std::ptrdiff_t) headerSize)
        return "(no state)";

    size = (size_t) (end - bytes);
    const auto length = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    const auto xml =
        juce::parseXML (juce::String::fromUTF8 (bytes + headerSize, (int) juce::jmin (length, size - headerSize)));
    const auto* param = xml != nullptr ? xml->getChildByName ("param") : nullptr;
    return param != nullptr ? param->getStringAttribute ("instance", "(no name)") : "(no param)";
}
}   // namespace plugin_state
