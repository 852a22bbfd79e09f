#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The vertical inset of button text: three tenths of the height, never more than
    4 pixels at any scale, so tall buttons keep room for two lines. */
inline int buttonTextInset (int buttonHeight) { return juce::jmin (4, juce::roundToInt ((float) buttonHeight * 0.3f)); }

/** The button's text colour for its toggle state, at half alpha while it is disabled. */
inline juce::Colour buttonTextColour (const juce::Button& button)
{
    const auto colourId =
        button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    return button.findColour (colourId).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);
}

/** Centred button text (up to two lines, from x 1, width - 2 wide, height - 2 x inset
    high) over a white copy: the copy's box starts at whiteY, the text's at textY. */
inline void drawEmbossedButtonText (juce::Graphics& g, const juce::String& text, int width, int height, int inset,
                                    int whiteY, int textY, juce::Colour textColour)
{
    g.setColour (juce::Colours::white);
    g.drawFittedText (text, 1, whiteY, width - 2, height - 2 * inset, juce::Justification::centred, 2);
    g.setColour (textColour);
    g.drawFittedText (text, 1, textY, width - 2, height - 2 * inset, juce::Justification::centred, 2);
}
