#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Paints the product's rotary knob for the slider's current value into the given
    area: a dark body with layered shadows, knurled ridges, a white pointer, a star
    grip cap and a noise texture that turn with the value, and a metallic centre
    that does not. The pointer sweeps 264 degrees around 12 o'clock, linear in the
    value (the slider's skew is not applied). Wider knobs get finer ridges; the
    width classes are measured in unscaled pixels. Only the slider's value and
    range are read. */
void drawRotaryKnob (juce::Graphics& g, int x, int y, int width, int height, juce::Slider& slider, float scale);
