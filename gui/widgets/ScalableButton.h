#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A button that knows the user-interface scale its owner pushes into it, for buttons
    that pick their images by scale. */
class ScalableButton : public juce::Button
{
public:
    explicit ScalableButton (const juce::String& buttonText = {}) : juce::Button (buttonText) {}

    void setScale (float newScale)
    {
        if (newScale == scale)
            return;

        scale = newScale;
        repaint();
    }

    float getScale() const noexcept { return scale; }

protected:
    float scale = 1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScalableButton)
};
