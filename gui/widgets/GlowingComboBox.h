#pragma once

#include "gui/widgets/ComboSlider.h"

/** A drag combo box with a glow drawn over it at a variable opacity; the editor makes
    it glow with a level the processor reports. */
class GlowingComboBox : public ComboSlider
{
public:
    GlowingComboBox() = default;

    /** The glow image's opacity, 0 for none. */
    void setGlow (float opacity);
    float getGlow() const noexcept { return glow; }

    void paint (juce::Graphics& g) override;

private:
    float glow = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlowingComboBox)
};
