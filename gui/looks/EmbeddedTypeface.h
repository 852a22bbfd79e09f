#pragma once

#include <juce_graphics/juce_graphics.h>

/** The embedded Open Sans Regular typeface, whatever face the font names: the
    overlay, context-menu and top-bar looks draw all their text in it. While the
    typefaces are still being made JUCE's own choice for the font stands in. */
juce::Typeface::Ptr embeddedRegularTypeface (const juce::Font& font);
