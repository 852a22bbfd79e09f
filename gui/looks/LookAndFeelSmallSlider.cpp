/*
 * Small rotary knobs are drawn by the shared knob painter from bounds, slider and scale alone.
 */
#include "gui/looks/LookAndFeelSmallSlider.h"

#include "gui/painters/KnobPainter.h"

void LookAndFeelSmallSlider::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float, float,
                                               float, juce::Slider& slider)
{
    drawRotaryKnob (g, x, y, width, height, slider, scale);
}
