#pragma once

#include <juce_core/juce_core.h>

// The maker's pages the editor opens in the browser: its own pages on one host, the
// manual on the documentation host, the social pages and the support address.
namespace MakerPages
{
constexpr const char* host = "https://www.vennbrook.com";
constexpr const char* productPath = "/vbk-kel-lustreeq/";
constexpr const char* paidEditionPath = "/vbk-kel-lustreeq-pe/";
constexpr const char* bugReportPath = "/fill-a-bug-report/";

constexpr const char* manual = "https://docs.vennbrook.com/lustreeq-manual/";
constexpr const char* videoTutorial = "https://www.youtube.com/@vennbrookworks";
constexpr const char* facebookPage = "https://www.facebook.com/vennbrookworks";
constexpr const char* twitterAccount = "https://twitter.com/vennbrookworks";
constexpr const char* supportAddress = "support@vennbrook.com";

inline juce::URL page (const char* path) { return juce::URL (juce::String (host) + path); }

// A mail to support whose subject names the product.
inline juce::URL supportMail (const juce::String& productName)
{
    return juce::URL (juce::String ("mailto:") + supportAddress)
        .withParameter ("subject", "Technical support for " + productName);
}
}   // namespace MakerPages
