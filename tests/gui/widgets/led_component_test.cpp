/*
 * Tests that LEDComponent paints from an image strip chosen by its scale. Cell 0 is the unlit
 * lamp, and cell i + 1 is colour i drawn over it when lit. paintLed paints a 40 by 40 lamp with
 * the given settings. cell builds the expected picture of one strip cell at the origin, and
 * differingPixels counts the pixels at which two equally sized images differ.
 */
#include "gui/widgets/LEDComponent.h"

#include "gui/painters/ResourceImagePainter.h"

#include "tests/gui/widgets/widget_test_support.h"

using namespace widget_test;

namespace
{
class LEDComponentTest : public ::testing::Test
{
protected:
    juce::Image paintLed (float scale, int colourIndex, float brightness)
    {
        LEDComponent led;
        led.setSize (40, 40);
        led.setScale (scale);
        led.setColourIndex (colourIndex);
        led.setBrightness (brightness);
        return paintComponent (led);
    }

    // The strip's cell drawn alone at the origin, as the lamp draws it.
    static juce::Image cell (const juce::Image& strip, int index, int size)
    {
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        juce::Graphics g (image);
        // Copies rows index * size onward into the top-left corner of a transparent 40 by 40
        // image, matching paintLed's output size.
        g.drawImage (strip, 0, 0, size, size, 0, index * size, size, size);
        return image;
    }

    static int differingPixels (const juce::Image& a, const juce::Image& b)
    {
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return count;
    }
};
}   // namespace

TEST_F (LEDComponentTest, StripAndCellFollowScaleBrightnessAndColourIndex)
{
    struct Strip
    {
        float scale;
        const char* name;
        int cellSize;
    };

    for (const auto& s :
         { Strip { 1.0f, "led100_png", 26 }, Strip { 1.25f, "led125_png", 32 }, Strip { 1.5f, "led150_png", 39 } })
    {
        SCOPED_TRACE (s.name);
        const auto strip = getResourceImage (s.name);
        ASSERT_TRUE (strip.isValid());
        ASSERT_EQ (strip.getWidth(), s.cellSize);
        // Cells in the strip minus the unlit one; for example, 26-pixel cells in a 156-pixel strip
        // give 156 / 26 - 1 = 5 colours.
        const auto numColours = strip.getHeight() / s.cellSize - 1;
        ASSERT_GE (numColours, 5);

        const auto unlit = cell (strip, 0, s.cellSize);
        // A brightness of 0 or 0.01 paints exactly the unlit cell, while 0.0101 already changes
        // pixels, so lighting starts just above 0.01.
        EXPECT_EQ (differingPixels (paintLed (s.scale, 2, 0.0f), unlit), 0);
        EXPECT_EQ (differingPixels (paintLed (s.scale, 2, 0.01f), unlit), 0);
        EXPECT_GT (differingPixels (paintLed (s.scale, 2, 0.0101f), unlit), 0);

        // Fully lit, the lamp shows its colour's cell over the unlit one: colour 4 is the
        // strip's sixth cell. An index past the strip adds nothing.
        for (int colour = 0; colour < numColours; ++colour)
        {
            const auto lit = paintLed (s.scale, colour, 1.0f);
            const auto centre = s.cellSize / 2;
            // Compares the lamp's centre pixel with the centre of the strip's cell colour + 1.
            EXPECT_EQ (lit.getPixelAt (centre, centre), strip.getPixelAt (centre, (colour + 1) * s.cellSize + centre))
                << colour;
        }

        // Three colours past the end of the strip, the lamp still paints only the unlit cell.
        EXPECT_EQ (differingPixels (paintLed (s.scale, numColours + 3, 1.0f), unlit), 0);
    }

    // Between the three scales the lamp is not drawn at all.
    const auto offScale = paintLed (1.1f, 0, 1.0f);
    // At scale 1.1 no pixel has any alpha at all.
    EXPECT_TRUE (inkBounds (offScale, [] (juce::Colour c) { return c.getAlpha() > 0; }).isEmpty());
}
