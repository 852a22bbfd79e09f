#pragma once

#include "gui/looks/LookAndFeelCustom.h"

/** The look of the small knobs. The knob painter picks the finer detail of small
    knobs from the knob's width by itself. */
class LookAndFeelSmallSlider : public LookAndFeelCustom
{
public:
    LookAndFeelSmallSlider() = default;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelSmallSlider)
};
