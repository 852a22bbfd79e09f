/*
 * Checks the resource image painter and its decode cache using a made-up PNG in which each pixel's
 * red channel gives back its source column. Each drawing test encodes a 30 x 10 strip, paints it
 * with drawResourceImage into a transparent canvas, and maps the painted pixels back to source
 * columns to see which slice landed where. ResourceImageCache is shared state, so the cache test
 * empties it before and after it runs, and the counts it checks do not depend on other tests.
 */
#include "gui/painters/ResourceImageCache.h"
#include "gui/painters/ResourceImagePainter.h"

#include "tests/gui/support/GuiTestSupport.h"

#include <gtest/gtest.h>

using namespace juce;

namespace
{
// A 30 x 10 strip whose columns carry their index in red.
MemoryBlock makeStripPng()
{
    // Column x gets red x * 8, so the last column, 29, gets 232 and still fits in a byte; full
    // alpha makes every pixel of the strip visible.
    Image strip (Image::ARGB, 30, 10, true);
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 10; ++y)
            strip.setPixelAt (x, y, Colour ((uint8) (x * 8), 0, 100, (uint8) 255));

    // Encoded as PNG so the painter and the cache receive the same kind of bytes that embedded
    // resource data would give them.
    MemoryOutputStream out;
    PNGImageFormat().writeImageToStream (strip, out);
    return out.getMemoryBlock();
}

int sourceColumnAt (const Image& image, int x, int y = 5)
{
    const auto c = image.getPixelAt (x, y);
    // Divides the red by 8 and rounds, so a blended pixel gives the nearer column; a fully
    // transparent pixel returns -1 to mark a place where nothing was drawn.
    return c.getAlpha() == 0 ? -1 : roundToInt (c.getRed() / 8.0f);
}

Image drawInto (const MemoryBlock& png, int canvasWidth, Rectangle<int> area, int cap)
{
    // The canvas is always 20 rows tall, whatever the area, and cap is passed as both the left and
    // the right cap width.
    return GuiTestSupport::paintImage (canvasWidth, 20,
                                       [&] (Graphics& g)
                                       { drawResourceImage (g, png.getData(), (int) png.getSize(), area, cap, cap); });
}
}   // namespace

TEST (ResourceImagePainter, CapsKeepTheirPixelsAndTheMiddleStretches)
{
    const auto png = makeStripPng();

    // The area's height plays no part: the image is drawn at its own height.
    const auto image = drawInto (png, 120, { 10, 0, 100, 3 }, 5);

    // With caps of 5 and an area from x 10 that is 100 wide, source columns 0..4 land unscaled at
    // x 10..14 and columns 25..29 at x 105..109.
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (sourceColumnAt (image, 10 + i), i);
        EXPECT_EQ (sourceColumnAt (image, 105 + i), 25 + i);
    }

    // Just outside the area, x 9 and x 110 stay transparent.
    EXPECT_EQ (sourceColumnAt (image, 9), -1);
    EXPECT_EQ (sourceColumnAt (image, 110), -1);
    EXPECT_NEAR (sourceColumnAt (image, 50), 12.9, 1.0);   // 35.5 pixels into the 90-pixel middle
    // Row 9, the strip's last, is painted although the area is only 3 tall, while row 12 is beyond
    // the image's own 10 rows and stays clear.
    EXPECT_EQ (sourceColumnAt (image, 10, 9), 0);
    EXPECT_EQ (image.getPixelAt (10, 12).getAlpha(), 0);
}

TEST (ResourceImagePainter, CapsOverlapInAnAreaNarrowerThanBoth)
{
    const auto image = drawInto (makeStripPng(), 20, { 0, 0, 8, 10 }, 5);

    // The right cap is drawn last, from x 3.
    EXPECT_EQ (sourceColumnAt (image, 0), 0);
    // In the 8-wide area the left cap covers x 0..4 and the right cap x 3..7, so at x 3 the right
    // cap's column 25 has replaced the left cap's column 3.
    EXPECT_EQ (sourceColumnAt (image, 2), 2);
    EXPECT_EQ (sourceColumnAt (image, 3), 25);
    EXPECT_EQ (sourceColumnAt (image, 7), 29);
    EXPECT_EQ (sourceColumnAt (image, 8), -1);
}

TEST (ResourceImagePainter, MissingOrBrokenDataDrawsNothing)
{
    const char junk[] = "not an image";
    const auto image =
        GuiTestSupport::paintImage (40, 20,
                                    [&] (Graphics& g)
                                    {
                                        // Null data with size 0, and bytes that are not an image,
                                        // must each be skipped without drawing anything.
                                        drawResourceImage (g, nullptr, 0, { 0, 0, 40, 20 }, 5, 5);
                                        drawResourceImage (g, junk, (int) sizeof (junk), { 0, 0, 40, 20 }, 5, 5);
                                    });

    for (int x = 0; x < 40; ++x)
        EXPECT_EQ (image.getPixelAt (x, 5).getAlpha(), 0);
    EXPECT_FALSE (getResourceImage ("no_such_image_png").isValid());
}

TEST (ResourceImagePainter, AnImageIsDecodedOnceUntilTheCacheIsReleased)
{
    // The cache lives on across tests, so it is emptied first and the image count checked below
    // starts from zero.
    ResourceImageCache::releaseAll();
    const auto png = makeStripPng();
    const auto first = ResourceImageCache::get (png.getData(), (int) png.getSize());
    const auto again = ResourceImageCache::get (png.getData(), (int) png.getSize());
    ASSERT_TRUE (first.isValid());
    // Equal pixel data pointers show that the second request reused the first decode.
    EXPECT_EQ (first.getPixelData(), again.getPixelData());

    const char junk[] = "not an image";
    EXPECT_FALSE (ResourceImageCache::get (junk, (int) sizeof (junk)).isValid());
    // The failed decode of the junk bytes adds no entry, so only the strip is counted.
    EXPECT_EQ (ResourceImageCache::getNumImages(), 1);

    // Released, the image lives on where it is held; the next request decodes anew.
    ResourceImageCache::releaseAll();
    EXPECT_EQ (ResourceImageCache::getNumImages(), 0);
    EXPECT_EQ (sourceColumnAt (first, 7), 7);
    EXPECT_NE (ResourceImageCache::get (png.getData(), (int) png.getSize()).getPixelData(), first.getPixelData());
    // Released again so the entry made just above does not stay behind for other tests.
    ResourceImageCache::releaseAll();
}
