#pragma once

#include "gui/looks/LookAndFeelToolbar.h"

/** The A/B state button of the top bar, drawn with "A" dim and "B" bright: the button shows state B is active.
    The body ignores the toggle state. */
class LookAndFeelToolbarBA : public LookAndFeelToolbar
{
public:
    LookAndFeelToolbarBA() = default;
    ~LookAndFeelToolbarBA() override = default;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
};
