#pragma once

#include <juce_graphics/juce_graphics.h>

// One registered help area: where it is in editor coordinates, which text it shows
// and on which side of it the tip goes (0 below, 1 left, 2 above, 3 right, 4 below
// the middle, -1 chosen from where the area sits in the window).
struct HelpItem
{
    juce::Rectangle<int> area;
    juce::String helpId;
    int side = -1;
};
