#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A small blue disc with a white exclamation mark, placed next to settings entries
    that need the user's attention. */
class MenuMarker : public juce::Component
{
public:
    MenuMarker() = default;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuMarker)
};
