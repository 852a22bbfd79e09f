#pragma once

#include "gui/looks/LookAndFeelToolbar.h"

/** The A/B state button of the top bar, drawn with "A" bright and "B" dim: the button shows state A is active.
    The body ignores the toggle state. */
class LookAndFeelToolbarAB : public LookAndFeelToolbar
{
public:
    LookAndFeelToolbarAB() = default;
    ~LookAndFeelToolbarAB() override = default;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
};
