#pragma once

#include "gui/looks/LookAndFeelCustom.h"

/** The main panel look without knobs: rotary sliders given this look show only
    what the slider itself draws. */
class LookAndFeelCustom2 : public LookAndFeelCustom
{
public:
    LookAndFeelCustom2() = default;

    void drawRotarySlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelCustom2)
};
