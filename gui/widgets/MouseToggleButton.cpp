#include "gui/widgets/MouseToggleButton.h"

#include "gui/text/SharedTypefaces.h"

namespace
{
const juce::Colour iconColour (0xff202020);
const juce::Colour labelColour (0xff000000);
const juce::Colour labelEdgeColour (0xffffffff);

constexpr float outlineThickness = 16.0f;
}   // namespace

MouseToggleButton::MouseToggleButton() : juce::ToggleButton (juce::String()), mouseIcon (makeMouseIcon())
{
    setRepaintsOnMouseActivity (true);
}

// A computer mouse seen from above, as an outline: a rounded body whose cable leaves
// the top towards the right, a scroll-wheel slot at the top centre, the two buttons
// parted by a line down the middle and a line across that separates them from the
// lower body. The strokes are turned into one filled shape (non-zero winding).
juce::Path MouseToggleButton::makeMouseIcon()
{
    constexpr float half = outlineThickness / 2.0f;
    juce::Path lines;

    // Body.
    lines.addRoundedRectangle (half, 48.0f + half, 254.0f - outlineThickness, 427.0f - outlineThickness, 112.0f);

    // Cable, from the body's top centre up and away to the right.
    lines.startNewSubPath (127.0f, 48.0f + half);
    lines.cubicTo (127.0f, 18.0f, 170.0f, half, 254.0f - half, half);

    // Scroll-wheel slot.
    lines.addRoundedRectangle (111.0f, 104.0f, 32.0f, 72.0f, 16.0f);

    // The parting between the buttons, above and below the wheel.
    lines.startNewSubPath (127.0f, 48.0f + half);
    lines.lineTo (127.0f, 104.0f);
    lines.startNewSubPath (127.0f, 176.0f);
    lines.lineTo (127.0f, 216.0f);

    // The buttons' lower edge.
    lines.startNewSubPath (half + 2.0f, 216.0f);
    lines.lineTo (254.0f - half - 2.0f, 216.0f);

    juce::Path outline;
    juce::PathStrokeType (outlineThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (outline, lines);
    outline.setUsingNonZeroWinding (true);
    return outline;
}

void MouseToggleButton::drawLabel (juce::Graphics& g, const juce::String& label, int x, int baseline,
                                   juce::Justification justification) const
{
    // A light edge on top: the text in white a pixel higher, then in black.
    g.setColour (labelEdgeColour);
    g.drawSingleLineText (label, x, baseline - 1, justification);
    g.setColour (labelColour);
    g.drawSingleLineText (label, x, baseline, justification);
}

void MouseToggleButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto baseline = h / 3;
    const auto leftEnd = (int) ((float) w * 0.3f);
    const auto rightStart = (int) ((float) w * 0.7f);

    g.setFont (getRegularFont ((float) (h / 4)));

    const juce::String continuous ("Continuous"), stepped ("Stepped");
    const auto on = getToggleState();
    drawLabel (g, on ? continuous : stepped, leftEnd, baseline, juce::Justification::right);
    drawLabel (g, on ? stepped : continuous, rightStart, baseline, juce::Justification::left);

    const auto fit =
        mouseIcon.getTransformToScaleToFit ((float) (int) ((float) w * 0.2f), 0.0f, (float) (int) ((float) w * 0.6f),
                                            (float) h, true, juce::Justification::centred);
    g.setColour (iconColour);
    g.fillPath (mouseIcon, fit);
}
