/*
 * Captions another component with a juce::Label, placed above it according to the scale and
 * mirroring its alpha and visibility.
 */
#include "editor/product/ControlLabel.h"

ControlLabel::ControlLabel (juce::Component& controlToCaption) : control (controlToCaption)
{
    setText (control.getName(), juce::dontSendNotification);
}

juce::Rectangle<int> ControlLabel::boundsFor (juce::Rectangle<int> controlBounds, float scale)
{
    // Truncated, not rounded: the caption keeps a pixel of air above the control at
    // every scale.
    const auto truncated = [scale] (float v) { return (int) (v * scale); };
    // At scale 1 the caption is 10 px wider on each side, starts 21 px up and is 20 px tall,
    // leaving a 1 px gap; at 1.5 these are 15, 32 and 30, leaving 2 px.
    const int side = truncated (10.5f);

    return { controlBounds.getX() - side, controlBounds.getY() - truncated (21.5f),
             juce::jmax (0, controlBounds.getWidth() + 2 * side), juce::jmax (0, truncated (20.5f)) };
}

void ControlLabel::updatePosition() { setBounds (boundsFor (control.getBounds(), scale)); }

void ControlLabel::followControl()
{
    if (getAlpha() != control.getAlpha())
        setAlpha (control.getAlpha());

    if (isVisible() != control.isVisible())
        setVisible (control.isVisible());
}
