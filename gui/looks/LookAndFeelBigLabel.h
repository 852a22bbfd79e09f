#pragma once

#include "gui/looks/ScalableLookAndFeel.h"

/** Large embossed headline labels of the overlays: near-black SemiBold text over
    a white one-pixel relief, the same whether the label is enabled or not. */
class LookAndFeelBigLabel : public ScalableLookAndFeel
{
public:
    LookAndFeelBigLabel() = default;
    ~LookAndFeelBigLabel() override = default;

    void drawLabel (juce::Graphics&, juce::Label&) override;
};
