#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The ring of tick marks around a rotary knob: short radial ticks over a 264-degree
    arc, longer ticks at both ends of the arc and, optionally, at one marked value
    (0 dB on a gain knob). Purely decorative: it ignores the mouse and is buffered to
    an image, so moving the knob above it never recomputes its gradients. */
class RotaryRuler : public juce::Component
{
public:
    RotaryRuler();

    void setNumTicks (int numTicks);
    /** A value in the knob's normalised units; 0 or below shows no marker. */
    void setMarker (float value);
    /** The normalised range of the knob the ruler belongs to. */
    void setValueRange (float low, float high);
    /** The user-interface scale; the ring is laid out again and redrawn. */
    void setScale (float newScale);

    int getNumTicks() const noexcept { return numTicks; }
    float getMarker() const noexcept { return marker; }
    juce::Range<float> getValueRange() const noexcept { return { rangeMin, rangeMax }; }
    float getScale() const noexcept { return scale; }
    juce::Rectangle<float> getRingArea() const noexcept { return ringArea; }

    /** The square the ring is drawn in, for a ruler of the given size: a wide ruler
        centres it horizontally, a tall one keeps it at the top. */
    static juce::Rectangle<float> ringAreaFor (float width, float height);
    /** Half-width of a tick in radians, from the ring's unscaled diameter: small
        knobs get relatively wider ticks so they stay visible. */
    static float tickWidthFor (float unscaledDiameter);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    float angleOfTick (int index) const;
    float angleOfValue (float value) const;
    juce::Path makeTicks (float width) const;
    juce::Path makeLongTicks (float width) const;

    static constexpr float startDegrees = -132.0f;
    static constexpr float spanDegrees = 264.0f;

    int numTicks = 48;
    float marker = -1.0f;
    float rangeMin = 0.0f, rangeMax = 1.0f;
    float scale = 1.0f;
    juce::Colour tickColour { 0xddffffff };
    juce::Colour shadowColour { 0x55000000 };
    juce::Rectangle<float> ringArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RotaryRuler)
};
