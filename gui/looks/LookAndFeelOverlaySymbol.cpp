/*
 * Draws overlay buttons whose text is a single icon glyph, using the icon typeface instead of a
 * text font. Text buttons get embossed glyph text that drops a pixel while pressed. Toggle buttons
 * draw only the glyph: at half opacity when disabled, and one size smaller for arrows and the up
 * caret. Both take their colour from buttonTextColour.
 */
#include "gui/looks/LookAndFeelOverlaySymbol.h"

#include "gui/looks/ButtonText.h"
#include "gui/text/IconGlyphs.h"
#include "gui/text/SharedTypefaces.h"

namespace
{
juce::Font iconFont (float height) { return juce::Font (getIconTypeface()).withHeight (height); }

// Arrows and the up caret are drawn a little smaller: their outlines fill more of the em box.
bool isSmallGlyph (const juce::String& text)
{
    // Matches only when the whole text is exactly one of these code points. Any other text,
    // including empty or multi-character text, keeps the larger size.
    for (const auto codePoint : { IconGlyphs::arrowLeft, IconGlyphs::arrowRight, IconGlyphs::arrowUp,
                                  IconGlyphs::arrowDown, IconGlyphs::caretUp })
        if (text == juce::String::charToString ((juce::juce_wchar) codePoint))
            return true;

    return false;
}
}   // namespace

void LookAndFeelOverlaySymbol::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool,
                                               bool shouldDrawButtonAsDown)
{
    const auto h = button.getHeight();
    const auto inset = buttonTextInset (h);
    // While pressed the glyph sits one pixel lower; for example, inset 4 gives y 5.
    const auto y = shouldDrawButtonAsDown ? inset + 1 : inset;

    // One pixel lower than the overlay's text: glyphs sit high in their em box.
    g.setFont (iconFont (11.0f * scale));
    drawEmbossedButtonText (g, button.getButtonText(), button.getWidth(), h, inset, y, y - 1,
                            buttonTextColour (button));
}

void LookAndFeelOverlaySymbol::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto w = button.getWidth();
    const auto h = button.getHeight();
    const auto inset = buttonTextInset (h);
    const auto text = button.getButtonText();

    if (! button.isEnabled())
        g.setOpacity (0.5f);

    g.setFont (iconFont ((isSmallGlyph (text) ? 10.0f : 11.0f) * scale));
    g.setColour (buttonTextColour (button));
    // The text area is inset one pixel on each side and by inset at top and bottom, with at most
    // two lines.
    g.drawFittedText (text, 1, inset, w - 2, h - 2 * inset, juce::Justification::centred, 2);
}
