#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The texts the settings page shows that follow from values alone: the latency
    line, the update status and the plug-in format word. Kept apart from the page so
    they can be checked without a window. */
namespace SettingsTexts
{
/** "Plugin Latency: <n> samples (<ms> ms)\n\nI/O Sample-Rate: <rate> Hz", the
    milliseconds with three decimals (0.000 below one sample or without a rate). */
juce::String buildLatencyText (int latencySamples, double sampleRate);

struct UpdateStatus
{
    juce::String text;
    bool changesButtons = true;   // false: the buttons keep their state
    bool checkEnabled = true;
    bool downloadEnabled = false;
};

/** The status after a check or on opening the page. The stored time is milliseconds
    since the epoch as text; a time in the future reads as just now. */
UpdateStatus buildUpdateStatus (const juce::String& errorText, const juce::String& latestVersion,
                                const juce::String& checkTime, bool updateAvailable, juce::int64 nowMs);

/** " VST2", " VST3", " AU", " AAX" by the wrapper that runs the plug-in, empty for
    any other. */
juce::String formatWord (juce::AudioProcessor::WrapperType wrapper);

/** The about text: version, build date, format, credits and copyright, one item a
    line. The credits come from the embedded "authors_txt" when the build has one. */
juce::String buildAboutText (juce::AudioProcessor::WrapperType wrapper);

/** When this build was compiled, as "Dec 14 2026, 17:32:49". */
juce::String buildDate();
}   // namespace SettingsTexts
