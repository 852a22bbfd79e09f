/*
 * Compares several look variants by painting components with them and measuring the result.
 * paintWithLook attaches a look for a single paint and detaches it afterwards, so one component
 * can be painted under different settings or looks. inkCentre turns an image into a weighted
 * centre of its ink, and hasInk reports whether any pixel is visible at all.
 */
#include "gui/looks/LookAndFeelCustom3.h"
#include "gui/looks/LookAndFeelNakedButton.h"
#include "gui/looks/LookAndFeelSmallSlider.h"

#include "tests/gui/support/GuiTestSupport.h"

#include <gtest/gtest.h>

using namespace juce;

namespace
{
Image paintWithLook (Component& c, LookAndFeel& look)
{
    c.setLookAndFeel (&look);
    const auto image = GuiTestSupport::paintComponent (c);
    c.setLookAndFeel (nullptr);
    return image;
}

// The weighted centre of the ink.
template <typename Weight>
Point<float> inkCentre (const Image& image, Weight weight)
{
    Point<double> sum;
    double total = 0.0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto w = (double) weight (image.getPixelAt (x, y));
            sum += Point<double> (x, y) * w;
            total += w;
        }
    // With pixels at x 2 and 4 weighted 1 and 3, x is (2 + 12) / 4 = 3.5. An image with no weight
    // returns the origin rather than dividing by zero.
    return total > 0.0 ? (sum / total).toFloat() : Point<float>();
}

bool hasInk (const Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                return true;
    return false;
}
}   // namespace

TEST (LookVariants, NakedLabelShadowSitsOnePixelRightAndDown)
{
    LookAndFeelNakedButton look;
    Label label ({}, "Gain");
    label.setBounds (0, 0, 100, 20);
    label.setBorderSize ({ 1, 5, 1, 5 });
    label.setFont (Font (16.0f));

    // The shadow alone (the text made see-through), then red text over it.
    label.setColour (Label::textColourId, Colours::transparentWhite);
    const auto shadow = inkCentre (paintWithLook (label, look), [] (Colour c) { return c.getAlpha(); });

    label.setColour (Label::textColourId, Colours::red);
    const auto text =
        inkCentre (paintWithLook (label, look), [] (Colour c) { return c.getRed() * c.getAlpha() / 255; });

    // Subtracting the two centres cancels the shape of the text and leaves only the shadow's
    // offset, which must be one pixel each way within 0.2.
    EXPECT_NEAR (shadow.x - text.x, 1.0f, 0.2f);
    EXPECT_NEAR (shadow.y - text.y, 1.0f, 0.2f);
    // The text's centre lies to the right of the five-pixel left border.
    EXPECT_GT (text.x, 5.0f);
}

TEST (LookVariants, Custom3OutlineIsOpaqueOnlyWhilePressed)
{
    struct Case
    {
        bool over, down;
        int alpha;
    };

    LookAndFeelCustom3 look;
    TextButton button;
    button.setBounds (0, 0, 80, 200);
    button.setColour (TextButton::textColourOnId, Colours::white);

    // Pressed gives full alpha with or without hover, hover alone gives 0xcc, and neither gives
    // 0x7f. Column 0 shows half of that, so 0xcc expects 102 and 0x7f expects 63 by integer
    // division.
    for (const auto& c : { Case { true, true, 0xff }, Case { false, true, 0xff }, Case { true, false, 0xcc },
                           Case { false, false, 0x7f } })
    {
        const auto image = GuiTestSupport::paintImage (
            80, 200, [&] (Graphics& g) { look.drawButtonBackground (g, button, Colours::red, c.over, c.down); });

        // Far below the display image the left edge shows half the 1-pixel line.
        EXPECT_NEAR (image.getPixelAt (0, 150).getAlpha(), c.alpha / 2, 3) << c.over << c.down;
    }
}

TEST (LookVariants, OnlyTheKnobLooksPaintAKnob)
{
    LookAndFeelCustom custom;
    LookAndFeelSmallSlider small;
    LookAndFeelCustom2 custom2;
    LookAndFeelCustom3 custom3;

    struct Case
    {
        LookAndFeel* look;
        bool paintsKnob;
    };

    for (const auto& c :
         { Case { &custom, true }, Case { &small, true }, Case { &custom2, false }, Case { &custom3, false } })
    {
        Slider slider (Slider::RotaryHorizontalVerticalDrag, Slider::NoTextBox);
        slider.setBounds (0, 0, 60, 60);
        // A rotary slider with no text box must leave the image empty under the two looks that
        // draw no knob.
        EXPECT_EQ (hasInk (paintWithLook (slider, *c.look)), c.paintsKnob);
    }
}
