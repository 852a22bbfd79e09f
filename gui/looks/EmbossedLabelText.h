#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A label's text over a white copy one pixel lower, placed at the label's border
    offset (the border is not taken off the width and height), on one line at full
    width. Only the background is painted while the label is being edited. */
void drawEmbossedLabel (juce::Graphics& g, juce::Label& label, const juce::Font& font, juce::Colour textColour);
