#include "editor/product/DragLabel.h"

#include "editor/shell/VennbrookEditor.h"

#include "gui/widgets/BetterSlider.h"

#include "params/control/ParamController.h"

DragLabel::DragLabel (ParamController& controller, int xParameterIndex, int yParameterIndex,
                      BetterSlider& xKnobToFollow, BetterSlider& yKnobToFollow)
    : paramController (controller), xIndex (xParameterIndex), yIndex (yParameterIndex), xKnob (xKnobToFollow),
      yKnob (yKnobToFollow)
{
}

DragLabel::~DragLabel()
{
    if (dragging)
        endGestures();
}

float DragLabel::currentNormalised (int index) const
{
    return paramController.getParamManager().getParam (index).getNormalisedValue();
}

juce::Component* DragLabel::findEditor() const { return findParentComponentOfClass<VennbrookEditor>(); }

void DragLabel::passToEditor (const juce::MouseEvent& e, void (juce::Component::*handler) (const juce::MouseEvent&))
{
    if (auto* target = findEditor())
        (target->*handler) (e.getEventRelativeTo (target));
}

void DragLabel::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown())
    {
        passToEditor (e, &juce::Component::mouseDown);
        return;
    }

    dragging = true;
    startX = leftX = currentNormalised (xIndex);
    startY = leftY = currentNormalised (yIndex);
    paramController.beginGesture (xIndex);
    paramController.beginGesture (yIndex);
}

bool DragLabel::isOvertaken() const
{
    return currentNormalised (xIndex) != leftX || currentNormalised (yIndex) != leftY;
}

void DragLabel::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
    {
        passToEditor (e, &juce::Component::mouseDrag);
        return;
    }

    // Each step is measured from where the press found the band: a preset, a paste or
    // the host that moved it since the last step would be written over with the old
    // values. The drag ends there instead, and the motion up to the release does nothing.
    if (isOvertaken())
    {
        endGestures();
        return;
    }

    // Whole pixels, so a sub-pixel jitter never nudges the band.
    const auto offset = e.getOffsetFromDragStart();
    const auto xDistance = (float) juce::jmax (1, xKnob.getMouseDragSensitivity());
    const auto yDistance = (float) juce::jmax (1, yKnob.getMouseDragSensitivity());

    const auto x = juce::jlimit (0.0f, 1.0f, startX + (float) offset.x / xDistance);
    const auto y = juce::jlimit (0.0f, 1.0f, startY - (float) offset.y / yDistance);
    paramController.setParameterFromEditor (xIndex, x);
    paramController.setParameterFromEditor (yIndex, y);
    leftX = currentNormalised (xIndex);
    leftY = currentNormalised (yIndex);
}

void DragLabel::mouseUp (const juce::MouseEvent& e)
{
    if (! dragging)
    {
        passToEditor (e, &juce::Component::mouseUp);
        return;
    }

    endGestures();
}

void DragLabel::endGestures()
{
    // Ended in the reverse order of their beginning. A gesture that changed nothing drops
    // its undo step as it ends, so a click leaves no step behind and a drag one for each
    // parameter it moved.
    dragging = false;
    paramController.endGesture (yIndex);
    paramController.endGesture (xIndex);
}
