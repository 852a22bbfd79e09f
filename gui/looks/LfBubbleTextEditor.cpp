/*
 * Paints the help tip's field and label in fixed colours: the constructor applies the bubble text
 * colours, the editor gets a plain white fill and no outline, and labels use regular text at 15
 * times the scale.
 */
#include "gui/looks/LfBubbleTextEditor.h"

#include "gui/looks/TextFieldColours.h"
#include "gui/text/SharedTypefaces.h"

LfBubbleTextEditor::LfBubbleTextEditor() { applyBubbleTextColours (*this); }

void LfBubbleTextEditor::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (juce::Colours::white);
    g.fillRect (0, 0, width, height);
}

void LfBubbleTextEditor::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) {}

juce::Font LfBubbleTextEditor::getLabelFont (juce::Label&) { return getRegularFont (15.0f * scale); }

void LfBubbleTextEditor::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The tip sits on its own white bubble: text and frame are black whatever the label's colours.
    if (! label.isBeingEdited())
    {
        g.setColour (juce::Colours::black);
        const auto font = getRegularFont (15.0f * scale);
        // Counts how many font heights fit the label, with a minimum of one: a 40-pixel label at
        // scale 1 (font height 15) gives 2.67, truncated to 2 lines.
        const auto maxLines = juce::jmax (1, (int) ((float) label.getHeight() / font.getHeight()));

        g.setFont (font);
        g.drawFittedText (label.getText(), label.getLocalBounds(), label.getJustificationType(), maxLines,
                          label.getMinimumHorizontalScale());
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    // The frame takes whatever colour the branch above left: black after the text is drawn, or the
    // label's outline colour while an enabled label is being edited.
    g.drawRect (label.getLocalBounds(), 1);
}
