#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Draws an embedded image as a horizontal three-slice: the left and right caps
    keep their width, the middle is stretched to fill the area between them. Every
    slice is drawn at the image's own height from the area's top. The image is
    decoded once and kept in the ResourceImageCache; missing or undecodable data
    draws nothing. */
void drawResourceImage (juce::Graphics& g, const void* data, int size, juce::Rectangle<int> area, int leftCap,
                        int rightCap);

/** The embedded image of that name from the ResourceImageCache (decoded on first use),
    or an invalid image when the resource table has no such entry. */
juce::Image getResourceImage (const char* resourceName);
