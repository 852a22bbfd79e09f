#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The vertical inset of button text: three tenths of the height, never more than
    4 pixels at any scale, so tall buttons keep room for two lines. */
inline int buttonTextInset (int buttonHeight)
{
    return juce::jmin (4, juce::roundToInt ((float) buttonHeight * 0.3f));
}

/** The button's text colour for its toggle state, at half alpha while it is disabled. */
inline juce::Colour buttonTextColour (const juce::Button& button)
{
    const auto colourId = button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    return button.findColour (colourId).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);
}
