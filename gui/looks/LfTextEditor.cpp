/*
 * Paints overlay text fields with a flat light-grey fill. Labels get their background colour,
 * scaled regular text at 15 in the label's text colour (at half alpha when disabled) and a
 * one-pixel frame.
 */
#include "gui/looks/LfTextEditor.h"

#include "gui/looks/TextFieldColours.h"
#include "gui/text/SharedTypefaces.h"

LfTextEditor::LfTextEditor() { applyTextFieldColours (*this); }

void LfTextEditor::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (juce::Colour (0xffeeeeee));
    g.fillRect (0, 0, width, height);
}

void LfTextEditor::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    // The field is told apart by its fill alone: the outline is transparent and there is no bevel.
    g.setColour (juce::Colours::transparentBlack);
    g.drawRect (0, 0, width, height, 1);
}

juce::Font LfTextEditor::getLabelFont (juce::Label&) { return getRegularFont (15.0f * scale); }

void LfTextEditor::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    if (! label.isBeingEdited())
    {
        const auto font = getRegularFont (15.0f * scale);
        // Counts whole font heights that fit the label, with a minimum of one: a 20-pixel label at
        // scale 1 gives 20 / 15, truncated to 1 line.
        const auto maxLines = juce::jmax (1, (int) ((float) label.getHeight() / font.getHeight()));

        g.setFont (font);
        g.setColour (
            label.findColour (juce::Label::textColourId).withMultipliedAlpha (label.isEnabled() ? 1.0f : 0.5f));
        g.drawFittedText (label.getText(), label.getLocalBounds(), label.getJustificationType(), maxLines,
                          label.getMinimumHorizontalScale());
        // Sets the colour for the frame drawn below, so a label that is showing its text gets a
        // black frame rather than one in its text colour.
        g.setColour (juce::Colours::black);
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds(), 1);
}
