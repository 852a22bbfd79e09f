#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class BetterSlider;
class ParamController;

// A band's name on the panel that moves the band in two directions at once: dragging
// right raises its frequency, dragging up raises its gain, each at the drag distance
// of the knob it stands for. Any button but the left one goes to the editor, so a
// right click opens the editor's menu instead of editing.
class DragLabel : public juce::Label
{
public:
    DragLabel (ParamController& controller, int xParameterIndex, int yParameterIndex, BetterSlider& xKnobToFollow,
               BetterSlider& yKnobToFollow);
    // A drag still running (the host closing the editor under it) ends its gestures.
    ~DragLabel() override;

    int getXParameterIndex() const noexcept { return xIndex; }
    int getYParameterIndex() const noexcept { return yIndex; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    // The nearest parent that handles mouse events for the whole editor.
    juce::Component* findEditor() const;
    void passToEditor (const juce::MouseEvent& e, void (juce::Component::*handler) (const juce::MouseEvent&));
    float currentNormalised (int index) const;
    // Whether something else moved the band since the drag's last step.
    bool isOvertaken() const;
    void endGestures();

    ParamController& paramController;
    const int xIndex, yIndex;
    BetterSlider& xKnob;
    BetterSlider& yKnob;
    float startX = 0.0f, startY = 0.0f;
    // Where the drag's last step left the band.
    float leftX = 0.0f, leftY = 0.0f;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragLabel)
};
