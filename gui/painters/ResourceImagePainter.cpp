/*
 * Draws embedded images through the resource cache. drawResourceImage splits the decoded image
 * into a left cap, a stretched middle and a right cap. getResourceImage looks a name up in the
 * resource table before asking the cache.
 */
#include "gui/painters/ResourceImagePainter.h"

#include "gui/painters/ResourceImageCache.h"
#include "gui/resources/BinaryData.h"

void drawResourceImage (juce::Graphics& g, const void* data, int size, juce::Rectangle<int> area, int leftCap,
                        int rightCap)
{
    const auto image = ResourceImageCache::get (data, size);

    if (! image.isValid())
        return;

    const auto iw = image.getWidth();
    const auto ih = image.getHeight();
    // Source and destination widths of the middle slice; either can be zero or negative when the
    // caps take up the whole image or the whole area.
    const auto middleSource = iw - leftCap - rightCap;
    const auto middleWidth = area.getWidth() - leftCap - rightCap;

    g.drawImage (image, area.getX(), area.getY(), leftCap, ih, 0, 0, leftCap, ih);

    // An area narrower than both caps leaves no middle; the caps then overlap.
    if (middleSource > 0 && middleWidth > 0)
        g.drawImage (image, area.getX() + leftCap, area.getY(), middleWidth, ih, leftCap, 0, middleSource, ih);

    // Takes the image's last rightCap columns and anchors them to the area's right edge.
    g.drawImage (image, area.getRight() - rightCap, area.getY(), rightCap, ih, iw - rightCap, 0, rightCap, ih);
}

juce::Image getResourceImage (const char* resourceName)
{
    int size = 0;

    // An unknown name returns null, so the cache is never asked and the result is an invalid
    // image.
    if (const auto* data = BinaryData::getNamedResource (resourceName, size))
        return ResourceImageCache::get (data, size);

    return {};
}
