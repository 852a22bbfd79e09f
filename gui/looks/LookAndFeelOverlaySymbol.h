#pragma once

#include "gui/looks/LookAndFeelOverlay.h"

/** The overlay look for buttons and toggles whose text is one FontAwesome glyph.
    Text buttons keep the overlay body; toggles show the glyph alone. */
class LookAndFeelOverlaySymbol : public LookAndFeelOverlay
{
public:
    LookAndFeelOverlaySymbol() = default;
    ~LookAndFeelOverlaySymbol() override = default;

    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
};
