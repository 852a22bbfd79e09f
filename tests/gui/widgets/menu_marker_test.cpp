/*
 * Checks MenuMarker's painting at a square size and at a wide size. Opaque ink must cover the
 * whole component bounds with blue. A white mark must stand centred across, taller than twice its
 * width and taller than a third of the height.
 */
#include "gui/widgets/MenuMarker.h"

#include "tests/gui/widgets/widget_test_support.h"

using namespace widget_test;

TEST (MenuMarker, BlueDiscWithAWhiteExclamationMarkSizedByTheHeight)
{
    for (const auto& size : { juce::Point<int> (24, 24), juce::Point<int> (48, 24) })
    {
        SCOPED_TRACE (size.toString());
        MenuMarker marker;
        marker.setSize (size.x, size.y);
        const auto image = paintComponent (marker);
        const auto isBlue = [] (juce::Colour c) { return c.getARGB() == 0xff0084f2; };
        const auto isWhite = [] (juce::Colour c)
        { return c.getAlpha() == 255 && c.getBrightness() > 0.95f && c.getSaturation() < 0.05f; };

        // The disc fills the component; the mark stands upright in its middle.
        const auto disc = inkBounds (image, [] (juce::Colour c) { return c.getAlpha() > 128; });
        EXPECT_EQ (disc, image.getBounds());
        // Samples a third of the height left of centre: (4, 12) for 24 by 24, and (16, 12) for 48
        // by 24.
        EXPECT_TRUE (isBlue (image.getPixelAt (size.x / 2 - size.y / 3, size.y / 2)));

        const auto mark = inkBounds (image, isWhite);
        EXPECT_FALSE (mark.isEmpty());
        // The mark's centre may sit up to 2 pixels off the horizontal middle.
        EXPECT_NEAR (mark.getCentreX(), size.x / 2, 2);
        EXPECT_GT (mark.getHeight(), 2 * mark.getWidth());
        EXPECT_GT (mark.getHeight(), size.y / 3);
    }
}
