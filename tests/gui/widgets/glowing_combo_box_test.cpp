#include "gui/widgets/GlowingComboBox.h"

#include "tests/gui/widgets/widget_test_support.h"

using namespace widget_test;

namespace
{
juce::Image paintBox (int width, int height, float glow)
{
    GlowingComboBox box;
    box.addItemList ({ "Linear", "Warm" }, 1);
    box.setSelectedItemIndex (0, juce::dontSendNotification);
    box.setSize (width, height);
    box.setGlow (glow);
    return paintComponent (box);
}

// The bounding box of the pixels that differ between two paintings of the same size.
juce::Rectangle<int> changedArea (const juce::Image& a, const juce::Image& b)
{
    juce::Rectangle<int> area;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });

    return area;
}
}   // namespace

TEST (GlowingComboBox, GlowShowsThroughAFrameOfTwoPixelsAndFourOnTheRight)
{
    const auto plain = paintBox (120, 30, 0.0f);
    const auto glowing = paintBox (120, 30, 1.0f);
    const auto area = changedArea (plain, glowing);
    EXPECT_FALSE (area.isEmpty());
    EXPECT_TRUE (juce::Rectangle<int> (2, 2, 114, 26).contains (area)) << area.toString();

    // A faint glow changes less; a box too small for the frame shows none.
    const auto faint = paintBox (120, 30, 0.2f);
    EXPECT_TRUE (area.contains (changedArea (plain, faint)));
    EXPECT_TRUE (changedArea (paintBox (6, 30, 0.0f), paintBox (6, 30, 1.0f)).isEmpty());
}
