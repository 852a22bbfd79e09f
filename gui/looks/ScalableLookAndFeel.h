#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
/** The base of every look of the toolkit: JUCE's V4 look with its dark default
    scheme, plus the user-interface scale. Derived looks multiply their sizes,
    insets and font heights by the scale; the owner writes it (1.0, 1.25 or 1.5)
    into every look it holds and then re-lays and repaints its components, since a
    look repaints nothing by itself. */
class ScalableLookAndFeel : public LookAndFeel_V4
{
public:
    ScalableLookAndFeel() = default;

    void setScale (float newScale) noexcept { scale = newScale; }
    float getScale() const noexcept { return scale; }

protected:
    float scale = 1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScalableLookAndFeel)
};
}   // namespace juce

using juce::ScalableLookAndFeel;
