#pragma once

#include "gui/widgets/ScalableButton.h"

/** An indicator lamp drawn from a film strip of LED images: the unlit lamp, with the
    lamp lit in the chosen colour over it at the brightness as opacity. The strip is
    chosen by the exact user-interface scale (1, 1.25 or 1.5); at any other scale the
    lamp is not drawn. */
class LEDComponent : public ScalableButton
{
public:
    LEDComponent() = default;

    void setColourIndex (int index);
    int getColourIndex() const noexcept { return colourIndex; }

    /** Opacity of the lit lamp; 0.01 or less shows it unlit. */
    void setBrightness (float newBrightness);
    float getBrightness() const noexcept { return brightness; }

    void paintButton (juce::Graphics& g, bool, bool) override;

private:
    float brightness = 0.0f;
    int colourIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LEDComponent)
};
