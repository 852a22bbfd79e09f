#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A sheet of the top-bar looks and the right-click menu look at one user-interface
    scale: the bar's buttons, A/B state buttons and glyph buttons in their states,
    the preset box with its dark list, the light context menu, and both tooltips. */
juce::Image renderTopBarLookSheet (float scale);
