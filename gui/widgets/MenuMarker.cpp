#include "gui/widgets/MenuMarker.h"

#include "gui/text/IconGlyphs.h"
#include "gui/text/SharedTypefaces.h"

void MenuMarker::paint (juce::Graphics& g)
{
    // A marker wider than high stays an ellipse; the glyph follows the height.
    const auto area = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xff0084f2));
    g.fillEllipse (area);
    g.setColour (juce::Colours::white);
    drawIconGlyph (g, IconGlyphs::exclamation, area.getHeight(), area);
}
