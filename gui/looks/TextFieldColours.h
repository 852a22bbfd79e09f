#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <utility>

/** Sets each (colour id, ARGB) pair on the look. */
void applyColours (juce::LookAndFeel& look, std::initializer_list<std::pair<int, juce::uint32>> colours);

/** The colours in which the check-box and text-field looks differ from the overlay
    look: white buttons, a grey text field with a darker shadow, near-black text. */
void applyTextFieldColours (juce::LookAndFeel& look);

/** As applyTextFieldColours, for the help tip's bubble: pure black text. */
void applyBubbleTextColours (juce::LookAndFeel& look);
