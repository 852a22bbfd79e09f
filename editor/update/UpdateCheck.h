#pragma once

#include <juce_core/juce_core.h>

/** The rules of the check for a newer version, apart from the editor that runs it:
    what a server reply means, how a version compares with the running one, and when
    the automatic check and the notice are due. The times are milliseconds since
    the epoch, as the shared settings keep them.
*/
namespace UpdateCheck
{
// The maker's store server. Release builds always ask this https address; tests
// hand their own local responder to makeRequest instead (never from the environment).
constexpr const char* storeServer = "https://store.vennbrook.com";
constexpr const char* versionPath = "/api/version.php";
constexpr juce::int64 oneDayMs = 86400000;

enum class Reply
{
    version,   // digits in one to four dot-separated parts: stored and compared
    unknown,   // the server does not know the product: nothing stored
    notAVersion   // anything else (also an empty body): nothing stored
};

Reply classifyReply (const juce::String& text);

/** The address asked: the server's version path with the product's name as "p". */
juce::URL makeRequest (const juce::String& server, const juce::String& productName);

struct Availability
{
    bool updateAvailable = false;
    juce::String latestVersion;
};

/** Compares the last version the server named with the running one, part by part
    (a missing part of the running version counts as 0). The latest version becomes
    the seen one as soon as a part differs; equal versions keep the running one. */
Availability compareWithRunning (const juce::String& seen, const juce::String& running);

/** The notice shows at most once a day across all instances sharing the settings. */
bool isNoticeDue (juce::int64 lastShownMs, juce::int64 nowMs);

/** The automatic check asks the server at most once a day; a stored time in the
    future (a clock set back) does not hold it off for longer. */
bool isAutomaticCheckDue (juce::int64 lastCheckMs, juce::int64 nowMs);
}   // namespace UpdateCheck
