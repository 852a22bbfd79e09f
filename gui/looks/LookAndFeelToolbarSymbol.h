#pragma once

#include "gui/looks/LookAndFeelToolbar.h"

/** The glyph buttons of the top bar (undo, redo, help, settings, heart, preset
    arrows): one FontAwesome glyph with a dark shadow on the top-bar body. The
    toggle state shows only through the glyph's colour. */
class LookAndFeelToolbarSymbol : public LookAndFeelToolbar
{
public:
    LookAndFeelToolbarSymbol() = default;
    ~LookAndFeelToolbarSymbol() override = default;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
};
