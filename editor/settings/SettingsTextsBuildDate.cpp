#include "editor/settings/SettingsTexts.h"

// Alone in its file: the date changes with every day's build, and only this source
// needs compiling again for it.
juce::String SettingsTexts::buildDate()
{
    // __DATE__ pads a one-digit day with a blank ("Dec  4 2026"); one blank reads better.
    return juce::String (__DATE__).replace ("  ", " ") + ", " + __TIME__;
}
