#pragma once

#include "editor/product/PanelWiring.h"

#include <juce_gui_basics/juce_gui_basics.h>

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
        const PanelPlacer at { scale, 0 };
        return { r.getX() - at ((float) left), r.getY() - at ((float) top), r.getWidth() + at ((float) width),
                 r.getHeight() + at ((float) height) };
    }
};
