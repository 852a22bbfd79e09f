/*
 * Draws a ring of tick marks. resized fits a square ring area into the component, and paint builds
 * wedge-shaped ticks in it at angles over a 264-degree arc that starts at -132 degrees. Short
 * ticks get a left-to-right gradient, and long ticks at both ends and at the marker get a solid
 * colour; each set is drawn over its shadow, offset by one scaled pixel. Setters repaint only on a
 * real change, except setNumTicks, and setScale also recomputes the ring area.
 */
#include "gui/widgets/RotaryRuler.h"

namespace
{
// Inner edge of short ticks as a proportion of the ring's size; long ticks start nearer the
// centre.
constexpr float tickInnerProportion = 0.904f;
constexpr float longTickInnerProportion = 0.88f;

float degreesToRadians (float degrees) { return degrees / 360.0f * juce::MathConstants<float>::twoPi; }

// A wedge of the ring, centred on the angle, from the inner proportion to the edge.
void addTick (juce::Path& path, juce::Rectangle<float> area, float angle, float halfWidth, float inner)
{
    // JUCE pie angles are radians clockwise from twelve o'clock.
    path.addPieSegment (area, angle - halfWidth, angle + halfWidth, inner);
}
}   // namespace

RotaryRuler::RotaryRuler()
{
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (true);
}

void RotaryRuler::setNumTicks (int newNumTicks)
{
    numTicks = newNumTicks;
    repaint();
}

void RotaryRuler::setMarker (float value)
{
    if (value == marker)
        return;

    marker = value;
    repaint();
}

void RotaryRuler::setValueRange (float low, float high)
{
    if (low == rangeMin && high == rangeMax)
        return;

    rangeMin = low;
    rangeMax = high;
    repaint();
}

void RotaryRuler::setScale (float newScale)
{
    if (newScale == scale)
        return;

    scale = newScale;
    resized();
    repaint();
}

juce::Rectangle<float> RotaryRuler::ringAreaFor (float width, float height)
{
    const auto diameter = juce::jmin (width, height);
    // Width 100, height 60: diameter 60, x = (100.5 - 60) * 0.5 = 20.25. A tall ruler gets x 0.
    const auto x = width > height ? (width + 0.5f - height) * 0.5f : 0.0f;
    return { x, 0.0f, diameter, diameter };
}

float RotaryRuler::tickWidthFor (float unscaledDiameter)
{
    // A 120-pixel ring at scale 1.5 is 80 unscaled, so it gets 0.046.
    if (unscaledDiameter < 60.0f)
        return 0.0644f;
    if (unscaledDiameter < 80.0f)
        return 0.0552f;
    return 0.046f;
}

void RotaryRuler::resized() { ringArea = ringAreaFor ((float) getWidth(), (float) getHeight()); }

float RotaryRuler::angleOfTick (int index) const
{
    // With 48 ticks they sit 5.5 degrees apart, tick 0 at -132 and tick 48 at +132.
    return degreesToRadians (spanDegrees / (float) numTicks * (float) index + startDegrees);
}

float RotaryRuler::angleOfValue (float value) const
{
    // Linear map: rangeMin to -132 and rangeMax to +132 degrees, so 0.5 in 0..1 points straight
    // up.
    return degreesToRadians ((value - rangeMin) * spanDegrees / (rangeMax - rangeMin) + startDegrees);
}

juce::Path RotaryRuler::makeTicks (float width) const
{
    juce::Path ticks;

    // Runs to numTicks inclusive, giving numTicks + 1 ticks so both arc ends get one.
    for (int i = 0; i <= numTicks; ++i)
        addTick (ticks, ringArea, angleOfTick (i), 0.4f * width, tickInnerProportion);

    return ticks;
}

juce::Path RotaryRuler::makeLongTicks (float width) const
{
    // Grown by half a scaled pixel so the long ticks stand out beyond the ring.
    const auto area = ringArea.expanded (scale / 2.0f);
    juce::Path ticks;
    addTick (ticks, area, angleOfTick (0), 0.6f * width, longTickInnerProportion);
    addTick (ticks, area, angleOfTick (numTicks), 0.6f * width, longTickInnerProportion);

    if (marker > 0.0f)
        addTick (ticks, area, angleOfValue (marker), 0.6f * width, longTickInnerProportion);

    return ticks;
}

void RotaryRuler::paint (juce::Graphics& g)
{
    // Unscaled diameter keeps the tick-width band the same at every interface scale.
    const auto width = tickWidthFor (ringArea.getWidth() / scale);
    const auto shadowOffset = juce::AffineTransform::translation (scale, scale);
    const auto left = ringArea.getTopLeft();
    const auto right = ringArea.getTopRight();

    // The ring fades in from left to right, its shadow likewise.
    const auto ticks = makeTicks (width);
    // Alpha rises from 10% at the ring's left edge to full at its right.
    g.setGradientFill ({ shadowColour.withMultipliedAlpha (0.1f), left, shadowColour, right, false });
    g.fillPath (ticks, shadowOffset);
    g.setGradientFill ({ tickColour.withMultipliedAlpha (0.1f), left, tickColour, right, false });
    g.fillPath (ticks);

    const auto longTicks = makeLongTicks (width);
    g.setColour (shadowColour);
    g.fillPath (longTicks, shadowOffset);
    g.setColour (tickColour);
    g.fillPath (longTicks);
}
