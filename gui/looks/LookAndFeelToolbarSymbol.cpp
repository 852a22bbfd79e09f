/*
 * Paints a top-bar toggle as the shared button body with one icon-font glyph on it, shadowed in a
 * dark translucent colour. A helper picks the glyph's unscaled height from the button text, and
 * the look's scale then multiplies that height.
 */
#include "gui/looks/LookAndFeelToolbarSymbol.h"

#include "gui/looks/ButtonText.h"
#include "gui/text/IconGlyphs.h"
#include "gui/text/SharedTypefaces.h"

namespace
{
// Unscaled glyph heights: arrows, carets and the heart fill more of their em box
// than the round help and settings glyphs, the speech bubble less.
float glyphHeight (const juce::String& text)
{
    // Any text that is not exactly one character, empty text included, gets the default height, so
    // only single glyphs are sized by code point.
    if (text.length() != 1)
        return 12.4f;

    switch (text[0])
    {
        case IconGlyphs::arrowLeft:
        case IconGlyphs::arrowRight:
        case IconGlyphs::arrowUp:
        case IconGlyphs::arrowDown:
        case IconGlyphs::caretDown:
        case IconGlyphs::caretUp:
        case IconGlyphs::heart:
            return 10.0f;
        case IconGlyphs::blackTie:
            return 13.0f;
        default:
            return 12.4f;
    }
}
}   // namespace

void LookAndFeelToolbarSymbol::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool,
                                                 bool shouldDrawButtonAsDown)
{
    drawButtonBody (g, (float) button.getWidth(), (float) button.getHeight(), shouldDrawButtonAsDown,
                    button.isEnabled(), button.findColour (juce::TextButton::buttonColourId));

    const auto text = button.getButtonText();
    // The height follows the look's scale: an arrow at scale 1.25 is 10 × 1.25 = 12.5 pixels, and
    // an unlisted single glyph at 1.5 is 12.4 × 1.5 = 18.6.
    g.setFont (juce::Font (getIconTypeface()).withHeight (glyphHeight (text) * scale));
    drawShadowedButtonText (g, text, button.getWidth(), button.getHeight(), buttonTextColour (button), 0,
                            juce::Colour (0x99000000));
}
