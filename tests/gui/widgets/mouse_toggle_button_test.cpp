#include "gui/widgets/MouseToggleButton.h"

#include "tests/gui/widgets/widget_test_support.h"

using namespace widget_test;

namespace
{
bool isDark (juce::Colour c) { return c.getAlpha() > 128 && c.getBrightness() < 0.3f; }

}   // namespace

TEST (MouseToggleButton, TheStateNamedOnTheLeftSwapsWithTheToggle)
{
    // 400 x 100: labels end at x 120 and start at x 280, 25 pixels high, baseline at 33.
    MouseToggleButton button;
    button.setSize (400, 100);
    const juce::Rectangle<int> leftArea (0, 0, 130, 60), rightArea (270, 0, 130, 60);

    const auto labelsFor = [&] (bool on)
    {
        button.setToggleState (on, juce::dontSendNotification);
        const auto image = paintComponent (button);
        return std::make_pair (inkBoundsIn (image, leftArea, isDark), inkBoundsIn (image, rightArea, isDark));
    };

    const auto [continuousLeft, steppedRight] = labelsFor (true);
    const auto [steppedLeft, continuousRight] = labelsFor (false);

    // Right-justified at 120 on the left, left-justified at 280 on the right.
    for (const auto& ink : { continuousLeft, steppedLeft })
        EXPECT_NEAR (ink.getRight(), 120, 3);
    for (const auto& ink : { steppedRight, continuousRight })
        EXPECT_NEAR (ink.getX(), 280, 3);

    // "Continuous" is the wider word, wherever it stands.
    EXPECT_GT (continuousLeft.getWidth(), steppedLeft.getWidth() + 10);
    EXPECT_GT (continuousRight.getWidth(), steppedRight.getWidth() + 10);

    // Capitals of a 25-pixel font (ascent and descent) standing on the baseline at 33.
    EXPECT_NEAR (continuousLeft.getBottom(), 33, 1);
    EXPECT_NEAR (continuousLeft.getHeight(), 13, 1);
    EXPECT_GT (steppedRight.getBottom(), 36);   // the descender of "p"
}

TEST (MouseToggleButton, MouseIsDrawnInTheMiddleFiftyPercentKeepingItsProportions)
{
    MouseToggleButton button;
    button.setSize (400, 100);
    const auto image = paintComponent (button);
    const auto isIcon = [] (juce::Colour c) { return c.getAlpha() > 200 && c.getRed() == 0x20; };
    // Between the labels; fitted into (80, 0, 240, 100) by its height, centred across.
    const auto icon = inkBoundsIn (image, { 125, 0, 150, 100 }, isIcon);

    EXPECT_NEAR (icon.getHeight(), 100, 2);
    EXPECT_NEAR (icon.getCentreX(), 200, 2);
    const auto& path = button.getMouseIcon();
    EXPECT_NEAR ((float) icon.getWidth() / (float) icon.getHeight(),
                 path.getBounds().getWidth() / path.getBounds().getHeight(), 0.05f);

    // An outline, not a blob: the middle of the lower body is empty.
    EXPECT_EQ (image.getPixelAt (200, 80).getAlpha(), 0);
}
