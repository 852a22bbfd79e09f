#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Opaque black over the whole editor for its first frames, so the host never shows
// controls before they hold their parameters' values.
class Curtain : public juce::Component
{
public:
    Curtain()
    {
        setPaintingIsUnclipped (true);
        setInterceptsMouseClicks (false, false);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff000000)); }
};
