/*
 * Lays out tooltip text as one attributed string wrapped by word, then paints it on a flat framed
 * background. layoutTooltip produces the layout that paintTooltip takes.
 */
#include "gui/looks/TooltipText.h"

juce::TextLayout layoutTooltip (const juce::String& text, const juce::Font& font, juce::Colour colour,
                                juce::Justification justification, float maxWidth)
{
    juce::AttributedString string;
    string.setJustification (justification);
    string.setWordWrap (juce::AttributedString::byWord);
    string.append (text, font, colour);

    juce::TextLayout layout;
    // Balanced line lengths spread the words so wrapped lines come out of similar width, rather
    // than one long line and a short tail.
    layout.createLayoutWithBalancedLineLengths (string, maxWidth);
    return layout;
}

void paintTooltip (juce::Graphics& g, const juce::TextLayout& layout, int width, int height, juce::Colour background,
                   juce::Colour outline)
{
    g.fillAll (background);
    g.setColour (outline);
    g.drawRect (0, 0, width, height, 1);
    // The text is placed in the full window rectangle rather than inset from the frame, so the
    // frame adds no padding of its own.
    layout.draw (g, juce::Rectangle<int> (width, height).toFloat());
}
