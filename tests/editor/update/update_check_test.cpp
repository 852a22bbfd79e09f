/*
 * Tests UpdateCheck's rules apart from any network. They cover how a reply body is classified, how
 * it compares with a running version, when a stored time makes the notice or the automatic check
 * due, and how the request address is built. The rows pin down short and four-part versions, text
 * and malformed replies, and stored times in the far past, the far future, or zero.
 */
#include "editor/update/UpdateCheck.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
constexpr juce::int64 hourMs = 3600000;
}

TEST (UpdateCheck, RepliesAgainstTheRunningVersion)
{
    struct Case
    {
        const char* reply;
        UpdateCheck::Reply kind;
        bool available;
        const char* latest;
    };
    // "1.3" is a version but not newer than 1.3.8. Five parts, a suffix, markup, or an empty part
    // like "1..4" make a reply not a version.
    const Case table[] = {
        { "1.4", UpdateCheck::Reply::version, true, "1.4" },
        { "1.3.8.1", UpdateCheck::Reply::version, true, "1.3.8.1" },
        { "1.3.9", UpdateCheck::Reply::version, true, "1.3.9" },
        { "1.3", UpdateCheck::Reply::version, false, "1.3.8" },
        { "1.3.8", UpdateCheck::Reply::version, false, "1.3.8" },
        { "1.3.7", UpdateCheck::Reply::version, false, "1.3.7" },
        { "Unknown product", UpdateCheck::Reply::unknown, false, "1.3.8" },
        { "", UpdateCheck::Reply::notAVersion, false, "1.3.8" },
        { "1.2.3.4.5", UpdateCheck::Reply::notAVersion, false, "1.3.8" },
        { "2.0beta", UpdateCheck::Reply::notAVersion, false, "1.3.8" },
        { "<html>", UpdateCheck::Reply::notAVersion, false, "1.3.8" },
        { "1..4", UpdateCheck::Reply::notAVersion, false, "1.3.8" },
    };
    for (const auto& c : table)
    {
        SCOPED_TRACE (c.reply);
        const auto kind = UpdateCheck::classifyReply (c.reply);
        EXPECT_EQ (kind, c.kind);
        // Only a version reply is ever stored and compared.
        const auto seen = kind == UpdateCheck::Reply::version ? juce::String (c.reply) : juce::String ("1.3.8");
        const auto result = UpdateCheck::compareWithRunning (seen, "1.3.8");
        EXPECT_EQ (result.updateAvailable, c.available);
        EXPECT_EQ (result.latestVersion, juce::String (c.latest));
    }
}

TEST (UpdateCheck, NoticeAndAutomaticCheckAtMostOnceADay)
{
    // A fixed "now" keeps the rows independent of the clock.
    const juce::int64 now = 1800000000000;
    struct Case
    {
        juce::int64 ago;
        bool noticeDue, checkDue;
    };
    const Case table[] = {
        { 25 * hourMs, true, true },
        { 10 * hourMs, false, false },
        { 0, false, false },
        { -5 * hourMs, true, true },   // stored in the future: the clock went back
    };
    for (const auto& c : table)
    {
        EXPECT_EQ (UpdateCheck::isNoticeDue (now - c.ago, now), c.noticeDue) << c.ago;
        EXPECT_EQ (UpdateCheck::isAutomaticCheckDue (now - c.ago, now), c.checkDue) << c.ago;
    }
    // Zero as the time last shown makes the notice due.
    EXPECT_TRUE (UpdateCheck::isNoticeDue (0, now)) << "never shown";

    // A settings file written by hand or garbled may hold any number: the far past
    // and the far future both make the notice and the check due.
    for (const auto stored : { std::numeric_limits<juce::int64>::min(), std::numeric_limits<juce::int64>::max(),
                               std::numeric_limits<juce::int64>::max() - hourMs })
    {
        EXPECT_TRUE (UpdateCheck::isNoticeDue (stored, now)) << stored;
        EXPECT_TRUE (UpdateCheck::isAutomaticCheckDue (stored, now)) << stored;
    }
}

TEST (UpdateCheck, RequestAddressNamesTheProduct)
{
    // Spaces in the product name are percent-encoded as %20.
    const auto url = UpdateCheck::makeRequest ("http://127.0.0.1:1234", "VBK KEL LustreEQ");
    EXPECT_EQ (url.toString (true), "http://127.0.0.1:1234/api/version.php?p=VBK%20KEL%20LustreEQ");
    // The real store server must be reached over https.
    EXPECT_TRUE (juce::String (UpdateCheck::storeServer).startsWith ("https://"));
}
