#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

// One help area of the panel: where it is in editor coordinates, the help document's
// tag for it, and the side its tip opens on (0 below, 1 left, 2 above, 3 right,
// -1 wherever it fits).
struct HelpArea
{
    juce::Rectangle<int> area;
    juce::String helpId;
    int side;

    // The bounds grown by (left, top, extra width, extra height), given at scale 1 and
    // rounded at the scale as the layout rounds: a caption sits further from its control
    // at a larger scale, and stays inside the control's area.
    static juce::Rectangle<int> grown (juce::Rectangle<int> r, float scale, int left, int top, int width, int height)
    {
        const auto at = [scale] (int v) { return (int) std::floor ((float) v * scale + 0.5f); };
        return { r.getX() - at (left), r.getY() - at (top), r.getWidth() + at (width), r.getHeight() + at (height) };
    }
};
