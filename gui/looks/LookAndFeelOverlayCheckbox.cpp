/*
 * Draws overlay check boxes: the shared overlay control body moved three pixels down, and, when
 * ticked, an icon-font check mark drawn twice, first as a faint shadow and then in black. Colours
 * come from the text-field set applied in the constructor.
 */
#include "gui/looks/LookAndFeelOverlayCheckbox.h"

#include "gui/looks/TextFieldColours.h"
#include "gui/text/IconGlyphs.h"
#include "gui/text/SharedTypefaces.h"

LookAndFeelOverlayCheckbox::LookAndFeelOverlayCheckbox() { applyTextFieldColours (*this); }

void LookAndFeelOverlayCheckbox::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y,
                                              float width, float height, bool ticked, bool,
                                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The body is shifted 3 px below y, but the tick area below is built from the unshifted y.
    drawControlBody (g, x, y + 3.0f, width, height, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown,
                     component.isEnabled());

    if (! ticked)
        return;

    // The tick is larger than the box and spills over its edges, with a faint
    // shadow one pixel right and down.
    const auto spill = 10.0f * scale;
    // Example at scale 1: a 12x12 box at (0,0) gives a 32x32 area at (-9,-9). Its centre is one
    // pixel right of and below the box's centre.
    const juce::Rectangle<float> area (x - spill + 1.0f, y + 1.0f - spill, width + 2.0f * spill, height + 2.0f * spill);

    g.setColour (juce::Colour (0x22000000));
    drawIconGlyph (g, IconGlyphs::check, 13.0f * scale, area.translated (1.0f, 1.0f));
    g.setColour (juce::Colours::black);
    drawIconGlyph (g, IconGlyphs::check, 13.0f * scale, area);
}
