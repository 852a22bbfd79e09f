#pragma once

#include <juce_core/juce_core.h>

// The maker's web pages the editor opens in the browser, all on one host.
namespace MakerPages
{
constexpr const char* host = "https://www.vennbrook.com";
constexpr const char* productPath = "/vbk-kel-lustreeq/";
constexpr const char* paidEditionPath = "/vbk-kel-lustreeq-pe/";

inline juce::URL page (const char* path)
{
    return juce::URL (juce::String (host) + path);
}
}   // namespace MakerPages
