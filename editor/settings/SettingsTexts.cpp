/*
 * Builds the texts the settings page shows: the latency and sample-rate lines, the update status,
 * the format word and the about text. buildUpdateStatus is given the current time as nowMs and
 * hands the age of the last check to searchedAgo, which turns it into the largest whole unit.
 */
#include "editor/settings/SettingsTexts.h"

#include "gui/resources/BinaryData.h"
#include "processor/VennbrookAudioProcessor.h"

namespace SettingsTexts
{
juce::String buildLatencyText (int latencySamples, double sampleRate)
{
    // For example, 512 samples at 48000 Hz give 1000 / 48000 x 512 = 10.667 ms. Fewer than one
    // sample, or a rate not yet known, show 0 ms.
    const auto ms = latencySamples >= 1 && sampleRate > 0.0 ? 1000.0 / sampleRate * latencySamples : 0.0;
    return "Plugin Latency: " + juce::String (latencySamples) + " samples (" + juce::String (ms, 3) + " ms)\n\n"
           + "I/O Sample-Rate: " + juce::String (juce::roundToInt (sampleRate)) + " Hz";
}

namespace
{
    // A stored time further back than this (a damaged file may hold any number) reads
    // as this many days.
    constexpr juce::int64 maxAgoMs = 100000 * (juce::int64) 86400000;

    // Picks the largest unit with a count of at least one. For example, 90000 ms give 0 days and 0
    // hours, then 1 minute.
    juce::String searchedAgo (juce::int64 storedMs, juce::int64 nowMs)
    {
        // Taken without overflow, whatever number the file stored; a time in the future
        // reads as just now.
        const auto diffMs = storedMs < nowMs - maxAgoMs ? maxAgoMs : juce::jmax ((juce::int64) 0, nowMs - storedMs);

        // Single precision as the page always counted, truncated towards zero. Each unit
        // is counted only below the one above it, so every count stays within an int.
        const auto diff = (float) diffMs;
        const juce::String prefix ("Searched for updates ");

        if (const auto days = (int) (diff / 86400000.0f); days >= 1)
            return prefix + juce::String (days) + " day(s) ago.";
        if (const auto hours = (int) (diff / 3600000.0f); hours >= 1)
            return prefix + juce::String (hours) + " hour(s) ago.";
        if (const auto minutes = (int) (diff / 60000.0f); minutes >= 1)
            return prefix + juce::String (minutes) + " minute(s) ago.";
        // Seconds alone are rounded. 1499 ms give 1.999, truncated to 1 second. 400 ms give 0.9,
        // truncated to 0, and so fall through to "just a moment ago".
        if (const auto seconds = (int) (diff / 1000.0f + 0.5f); seconds >= 1)
            return prefix + juce::String (seconds) + " second(s) ago.";
        return prefix + "just a moment ago.";
    }
}   // namespace

// The checks run in order, and the first that matches decides. An error wins over any version.
// With no latest version known, the text is empty.
UpdateStatus buildUpdateStatus (const juce::String& errorText, const juce::String& latestVersion,
                                const juce::String& checkTime, bool updateAvailable, juce::int64 nowMs)
{
    if (errorText.isNotEmpty())
        return { "Can't check update, " + errorText + "\n", true, true, true };
    if (latestVersion.isEmpty())
        return { {}, false, true, false };
    if (checkTime.isEmpty())
        return { "Haven't searched for updates yet", true, true, false };
    if (updateAvailable)
        return { "A product update is available!\nPlease download version " + latestVersion, true, true, true };
    // getLargeIntValue reads a time holding no digits as 0. That lies further back than maxAgoMs,
    // so it shows as 100000 days.
    return { "Product is up to date.\n" + searchedAgo (checkTime.getLargeIntValue(), nowMs), true, true, false };
}

juce::String formatWord (juce::AudioProcessor::WrapperType wrapper)
{
    // Each word starts with a space. Any other wrapper gives an empty word.
    switch (wrapper)
    {
        case juce::AudioProcessor::wrapperType_VST:
            return " VST2";
        case juce::AudioProcessor::wrapperType_VST3:
            return " VST3";
        case juce::AudioProcessor::wrapperType_AudioUnit:
            return " AU";
        case juce::AudioProcessor::wrapperType_AAX:
            return " AAX";
        case juce::AudioProcessor::wrapperType_Undefined:
        case juce::AudioProcessor::wrapperType_AudioUnitv3:
        case juce::AudioProcessor::wrapperType_Standalone:
        case juce::AudioProcessor::wrapperType_Unity:
        case juce::AudioProcessor::wrapperType_LV2:
        default:
            return {};
    }
}

juce::String buildAboutText (juce::AudioProcessor::WrapperType wrapper)
{
    int size = 0;
    // getNamedResource writes the resource's length into size, which fromUTF8 then reads. When the
    // resource is absent, the fixed credits stand in its place.
    const auto* authors = BinaryData::getNamedResource ("authors_txt", size);
    const auto credits = authors != nullptr
                             ? juce::String::fromUTF8 (authors, size)
                             : juce::String ("Design and development: Vennbrook Works\n"
                                             "Typefaces: Open Sans (Apache License 2.0) and "
                                             "Font Awesome 4.7 by Dave Gandy (SIL Open Font License 1.1)");

    return "Version: " + juce::String (VennbrookAudioProcessor::productVersion) + "\n" + "Build date: " + buildDate()
           + "\n" + "Format: " + formatWord (wrapper) + " 64bit\n\n" + credits + "\n\n"
           + "Copyright (c) Vennbrook Works. All rights reserved.\n";
}
}   // namespace SettingsTexts
