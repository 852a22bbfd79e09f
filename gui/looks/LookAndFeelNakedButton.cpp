/*
 * Draws text with no body. Buttons leave their background empty and print right-aligned text in a
 * fixed 14-point font. Labels print their text twice: first a translucent black copy, then the
 * label colour over it.
 */
#include "gui/looks/LookAndFeelNakedButton.h"

#include "gui/text/SharedTypefaces.h"

using namespace juce;

void LookAndFeelNakedButton::drawButtonText (Graphics& g, TextButton& button, bool, bool)
{
    // One colour whatever the state: these buttons show a value, not a switch.
    const auto w = button.getWidth();
    const auto h = button.getHeight();
    const auto indent = getButtonTextIndent (h);

    g.setFont (getRegularFont (14.0f));
    g.setColour (button.findColour (TextButton::textColourOnId));
    // No vertical flag is given, so the text sits at the top of the box inset by the indent.
    g.drawFittedText (button.getButtonText(), 1, indent, w - 2, h - 2 * indent, Justification::right, 2, 0.0f);
}

void LookAndFeelNakedButton::drawLabel (Graphics& g, Label& label)
{
    const auto enabled = label.isEnabled();
    const auto border = label.getBorderSize();
    const auto text = label.getText();
    const auto justification = label.getJustificationType();
    // The area is inset by the border at the sides but starts at y 1. The shadow copy moves it to
    // (left + 1, 2), one pixel right and down.
    const Rectangle<int> area (border.getLeft(), 1, label.getWidth() - border.getLeftAndRight(),
                               label.getHeight() - border.getTopAndBottom());

    g.setFont (label.getFont());
    // Black at half alpha, or at a quarter when disabled; the text itself also drops to half alpha
    // when disabled.
    g.setColour (Colour (enabled ? 0x80000000 : 0x40000000));
    g.drawFittedText (text, area.withPosition (border.getLeft() + 1, 2), justification, 1, 1.0f);
    g.setColour (label.findColour (Label::textColourId).withMultipliedAlpha (enabled ? 1.0f : 0.5f));
    g.drawFittedText (text, area, justification, 1, 1.0f);
}
