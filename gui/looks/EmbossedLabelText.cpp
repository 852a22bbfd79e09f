/*
 * Fills the label's background colour, then draws the label text in two passes unless an editor is
 * open on the label.
 */
#include "gui/looks/EmbossedLabelText.h"

void drawEmbossedLabel (juce::Graphics& g, juce::Label& label, const juce::Font& font, juce::Colour textColour)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    if (label.isBeingEdited())
        return;

    const auto border = label.getBorderSize();
    const juce::Rectangle<int> area (border.getLeft(), border.getTop(), label.getWidth(), label.getHeight());

    g.setFont (font);
    // The white pass comes first so the coloured pass covers it, which leaves only a one-pixel
    // light edge under each glyph.
    g.setColour (juce::Colours::white);
    g.drawFittedText (label.getText(), area.translated (0, 1), label.getJustificationType(), 1, 1.0f);
    g.setColour (textColour);
    g.drawFittedText (label.getText(), area, label.getJustificationType(), 1, 1.0f);
}
