/*
 * Paints buttons and labels as displays. Each first lays the sliced display image over the
 * component's whole bounds through drawDisplayImage, then draws its text in the scaled text font;
 * buttons add a rounded outline in their on-text colour.
 */
#include "gui/looks/LookAndFeelCustom3.h"

using namespace juce;

void LookAndFeelCustom3::drawButtonBackground (Graphics& g, Button& button, const Colour&, bool isMouseOver,
                                               bool isButtonDown)
{
    drawDisplayImage (g, button.getWidth(), button.getHeight());

    auto outline = button.findColour (TextButton::textColourOnId);

    // Unless the button is pressed, the outline's alpha is replaced: 0xcc (about 80%) under the
    // mouse, 0x7f (about half) otherwise. Pressed keeps the colour's own alpha.
    if (! isButtonDown)
        outline = outline.withAlpha ((uint8) (isMouseOver ? 0xcc : 0x7f));

    g.setColour (outline);
    g.drawRoundedRectangle (button.getLocalBounds().toFloat(), 3.0f * scale, 1.0f * scale);
}

void LookAndFeelCustom3::drawButtonText (Graphics& g, TextButton& button, bool, bool)
{
    const auto w = button.getWidth();
    const auto h = button.getHeight();
    const auto indent = getButtonTextIndent (h);

    g.setFont (getScaledTextFont());
    g.setColour (button.findColour (TextButton::textColourOnId));
    // The text box is inset 1 px at each side and by the indent top and bottom, and the text may
    // wrap to 2 lines.
    g.drawFittedText (button.getButtonText(), 1, indent, w - 2, h - 2 * indent, Justification::centred, 2, 0.0f);
}

void LookAndFeelCustom3::drawLabel (Graphics& g, Label& label)
{
    // A display keeps its full text colour even when disabled.
    drawDisplayImage (g, label.getWidth(), label.getHeight());
    g.setFont (getScaledTextFont());
    g.setColour (label.findColour (Label::textColourId));
    g.drawFittedText (label.getText(), label.getLocalBounds(), label.getJustificationType(), 1, 1.0f);
}
