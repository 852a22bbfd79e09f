#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// One help area of the panel: where it is in editor coordinates, the help document's
// tag for it, and the side its tip opens on (0 below, 1 left, 2 above, 3 right,
// -1 wherever it fits).
struct HelpArea
{
    juce::Rectangle<int> area;
    juce::String helpId;
    int side;

    // The bounds grown by (left, top, extra width, extra height).
    static juce::Rectangle<int> grown (juce::Rectangle<int> r, int left, int top, int width, int height)
    {
        return { r.getX() - left, r.getY() - top, r.getWidth() + width, r.getHeight() + height };
    }
};
