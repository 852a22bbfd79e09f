#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The caption over a named control: it reads the control's name, sits just above the
// control, a little wider than it, and follows its alpha and visibility.
class ControlLabel : public juce::Label
{
public:
    explicit ControlLabel (juce::Component& controlToCaption);

    juce::Component& getControl() const noexcept { return control; }

    void setScale (float newScale) noexcept { scale = newScale; }
    float getScale() const noexcept { return scale; }

    // Places the caption over the control at the current scale.
    void updatePosition();
    // Takes over the control's alpha and visibility where they differ.
    void followControl();

    // The caption's bounds for a control's bounds at a scale.
    static juce::Rectangle<int> boundsFor (juce::Rectangle<int> controlBounds, float scale);

private:
    juce::Component& control;
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlLabel)
};
