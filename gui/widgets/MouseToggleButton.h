#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A toggle for the slider increment mode: a drawn computer mouse between the words
    "Continuous" and "Stepped". The word on the left is the mode the toggle's state
    stands for: "Continuous" while it is on. */
class MouseToggleButton : public juce::ToggleButton
{
public:
    MouseToggleButton();

    void paintButton (juce::Graphics& g, bool, bool) override;

    /** The mouse outline in its own units (about 254 by 475). */
    const juce::Path& getMouseIcon() const noexcept { return mouseIcon; }

private:
    static juce::Path makeMouseIcon();
    void drawLabel (juce::Graphics& g, const juce::String& label, int x, int baseline,
                    juce::Justification justification) const;

    juce::Path mouseIcon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MouseToggleButton)
};
