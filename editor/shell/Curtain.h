#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Opaque black over the whole editor for its first frames, so the host never shows
// controls before they hold their parameters' values. It takes the clicks too: no
// control the user cannot see yet may react to one.
class Curtain : public juce::Component
{
public:
    Curtain()
    {
        setPaintingIsUnclipped (true);
        setInterceptsMouseClicks (true, false);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff000000)); }
};
