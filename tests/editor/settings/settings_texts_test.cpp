/*
 * Checks the pure text builders behind the settings page without any component: the latency line
 * for a sample count and rate, the update status and button states worked out from stored check
 * results and a fixed "now", and the format word added for each wrapper type. Each test compares
 * exact strings, so spacing, line breaks and rounding are part of what is checked.
 */
#include "editor/settings/SettingsTexts.h"

#include <gtest/gtest.h>

TEST (SettingsTexts, LatencyLines)
{
    // 183 samples at 44100 Hz give 1000 / 44100 * 183 = 4.1497 ms, shown with three decimals as
    // 4.150; zero samples give 0.000 ms.
    EXPECT_EQ (SettingsTexts::buildLatencyText (183, 44100.0),
               "Plugin Latency: 183 samples (4.150 ms)\n\nI/O Sample-Rate: 44100 Hz");
    EXPECT_EQ (SettingsTexts::buildLatencyText (0, 48000.0),
               "Plugin Latency: 0 samples (0.000 ms)\n\nI/O Sample-Rate: 48000 Hz");
}

TEST (SettingsTexts, UpdateStatusFromStoredTimes)
{
    // A fixed "now" in milliseconds keeps the elapsed times exact, so the expected texts never
    // depend on the clock.
    const juce::int64 now = 1800000000000;
    // Turns minutes before "now" into the stored form, a millisecond count as a string; a negative
    // count gives a time after "now".
    const auto minutesAgo = [now] (juce::int64 m) { return juce::String (now - m * 60000); };
    struct Case
    {
        const char* what;
        juce::String error, latest, time;
        bool available;
        const char* text;
        bool changes, check, download;
    };
    // Elapsed time is shown in whole units rounded down: 90 minutes reads as 1 hour and 3 days
    // plus 5 minutes as 3 days. A time after "now" reads as just a moment ago, and the smallest
    // stored number reads as 100000 days.
    const Case table[] = {
        { "90 minutes",
          {},
          "1.3.8",
          minutesAgo (90),
          false,
          "Product is up to date.\nSearched for updates 1 hour(s) ago.",
          true,
          true,
          false },
        { "3 days",
          {},
          "1.3.8",
          minutesAgo (3 * 1440 + 5),
          false,
          "Product is up to date.\nSearched for updates 3 day(s) ago.",
          true,
          true,
          false },
        { "5 minutes",
          {},
          "1.3.8",
          minutesAgo (5),
          false,
          "Product is up to date.\nSearched for updates 5 minute(s) ago.",
          true,
          true,
          false },
        { "future",
          {},
          "1.3.8",
          minutesAgo (-30),
          false,
          "Product is up to date.\nSearched for updates just a moment ago.",
          true,
          true,
          false },
        // A damaged settings file may store any number.
        { "largest",
          {},
          "1.3.8",
          "9223372036854775807",
          false,
          "Product is up to date.\nSearched for updates just a moment ago.",
          true,
          true,
          false },
        { "smallest",
          {},
          "1.3.8",
          "-9223372036854775808",
          false,
          "Product is up to date.\nSearched for updates 100000 day(s) ago.",
          true,
          true,
          false },
        { "ages ago",
          {},
          "1.3.8",
          "-900000000000000000",
          false,
          "Product is up to date.\nSearched for updates 100000 day(s) ago.",
          true,
          true,
          false },
        { "never", {}, "1.3.8", {}, false, "Haven't searched for updates yet", true, true, false },
        { "nothing stored", {}, {}, {}, false, "", false, true, false },
        { "available",
          {},
          "1.4",
          minutesAgo (1),
          true,
          "A product update is available!\nPlease download version 1.4",
          true,
          true,
          true },
        { "error",
          "http error status: 404",
          "1.3.8",
          {},
          false,
          "Can't check update, http error status: 404\n",
          true,
          true,
          true },
    };
    for (const auto& c : table)
    {
        SCOPED_TRACE (c.what);
        const auto status = SettingsTexts::buildUpdateStatus (c.error, c.latest, c.time, c.available, now);
        EXPECT_EQ (status.text, juce::String (c.text));
        EXPECT_EQ (status.changesButtons, c.changes);
        // The check and download flags are compared only when the status says it changes the
        // buttons; "nothing stored" leaves them as they were.
        if (c.changes)
        {
            EXPECT_EQ (status.checkEnabled, c.check);
            EXPECT_EQ (status.downloadEnabled, c.download);
        }
    }
}

TEST (SettingsTexts, FormatWordsByWrapper)
{
    using P = juce::AudioProcessor;
    EXPECT_EQ (SettingsTexts::formatWord (P::wrapperType_VST), " VST2");
    EXPECT_EQ (SettingsTexts::formatWord (P::wrapperType_VST3), " VST3");
    EXPECT_EQ (SettingsTexts::formatWord (P::wrapperType_AudioUnit), " AU");
    EXPECT_EQ (SettingsTexts::formatWord (P::wrapperType_AAX), " AAX");
    EXPECT_EQ (SettingsTexts::formatWord (P::wrapperType_Standalone), "");
}
