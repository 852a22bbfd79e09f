#pragma once

#include "gui/looks/LookAndFeelCustom2.h"

/** Buttons and labels drawn as displays: the sliced display image with the text
    on it; buttons add a rounded outline that is strongest while pressed. */
class LookAndFeelCustom3 : public LookAndFeelCustom2
{
public:
    LookAndFeelCustom3() = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool isMouseOver,
                               bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOver, bool isButtonDown) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelCustom3)
};
