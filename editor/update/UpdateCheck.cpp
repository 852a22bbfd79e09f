/*
 * Stateless rules: classifyReply vets the server's text before anything is stored,
 * compareWithRunning weighs a stored version against the running one, and the due checks compare
 * stored times with the clock.
 */
#include "editor/update/UpdateCheck.h"

namespace UpdateCheck
{
namespace
{
    constexpr int maxVersionParts = 4;

    // C's atoi: the leading digits, 0 when there are none.
    int leadingNumber (const juce::String& part)
    {
        // At most nine digits, so the value fits an int: "12rc" gives 12, "rc1" gives 0.
        return part.initialSectionContainingOnly ("0123456789").substring (0, 9).getIntValue();
    }

    juce::StringArray versionParts (const juce::String& version)
    {
        juce::StringArray parts;
        // An empty version yields no parts rather than one empty part.
        if (version.isNotEmpty())
            parts.addTokens (version, ".", {});
        return parts;
    }
}   // namespace

Reply classifyReply (const juce::String& text)
{
    if (text.startsWith ("Unknown"))
        return Reply::unknown;

    const auto parts = versionParts (text);
    if (parts.isEmpty() || parts.size() > maxVersionParts)
        return Reply::notAVersion;
    for (const auto& part : parts)
        if (part.isEmpty() || part.length() > 9 || ! part.containsOnly ("0123456789"))
            return Reply::notAVersion;
    return Reply::version;
}

juce::URL makeRequest (const juce::String& server, const juce::String& productName)
{
    return juce::URL (server + versionPath).withParameter ("p", productName);
}

Availability compareWithRunning (const juce::String& seen, const juce::String& running)
{
    Availability result { false, running };
    const auto seenParts = versionParts (seen);
    const auto runningParts = versionParts (running);
    // Only the seen version's parts are walked, so extra running parts are ignored: seen 1.3
    // against running 1.2.9 differs at the second part (3 > 2), an update; seen 1.2 against
    // running 1.2.1 counts as equal.
    for (int i = 0; i < seenParts.size(); ++i)
    {
        const auto a = leadingNumber (seenParts[i]);
        const auto b = i < runningParts.size() ? leadingNumber (runningParts[i]) : 0;
        if (a != b)
            return { b < a, seen };
    }
    return result;
}

// The day is taken from the clock's time, never added to the stored one: a stored
// time near the largest number would overflow.
bool isNoticeDue (juce::int64 lastShownMs, juce::int64 nowMs)
{
    return lastShownMs < nowMs - oneDayMs || lastShownMs > nowMs;
}

bool isAutomaticCheckDue (juce::int64 lastCheckMs, juce::int64 nowMs)
{
    // Unlike the notice's strict test, the check is already due at exactly one day.
    return lastCheckMs <= nowMs - oneDayMs || lastCheckMs > nowMs;
}
}   // namespace UpdateCheck
