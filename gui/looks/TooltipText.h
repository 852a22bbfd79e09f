#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Tooltip text of the overlay, context-menu and top-bar looks: one font and colour,
    balanced line lengths up to a maximum width. */
juce::TextLayout layoutTooltip (const juce::String& text, const juce::Font& font, juce::Colour colour,
                                juce::Justification justification, float maxWidth);

/** The tooltip body the three looks share: a flat fill, a one-pixel frame and the
    laid-out text over the whole window. */
void paintTooltip (juce::Graphics& g, const juce::TextLayout& layout, int width, int height, juce::Colour background,
                   juce::Colour outline);
