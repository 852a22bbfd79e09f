/*
 * Reads an area of the screen over a new X connection, converts it into a JUCE RGB image and
 * closes the connection again. XGetImage copies the root window's area, and each pixel's value is
 * split into red, green and blue bytes. The result is a null image when the display cannot be
 * opened, the area is empty or XGetImage returns nothing.
 */
#include "tests/gui/support/ScreenCapture.h"

// Xlib's macros (None, Bool, Status...) stay in this file, away from JUCE's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

juce::Image GuiTestSupport::grabScreenArea (juce::Rectangle<int> area)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr || area.isEmpty())
        return {};

    juce::Image result;
    const auto root = DefaultRootWindow (display);

    if (auto* x = XGetImage (display, root, area.getX(), area.getY(), (unsigned) area.getWidth(),
                             (unsigned) area.getHeight(), AllPlanes, ZPixmap))
    {
        // The image uses the area's size and coordinates relative to the area's own corner, not
        // the screen's.
        result = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false, juce::SoftwareImageType());
        const juce::Image::BitmapData pixels (result, juce::Image::BitmapData::writeOnly);

        // A 24-bit TrueColor screen: red, green and blue in the usual masks.
        for (int y = 0; y < area.getHeight(); ++y)
            for (int px = 0; px < area.getWidth(); ++px)
            {
                // The masks split a value such as 0x336699 into red 0x33, green 0x66 and blue
                // 0x99.
                const auto value = XGetPixel (x, px, y);
                pixels.setPixelColour (px, y,
                                       juce::Colour ((juce::uint8) ((value >> 16) & 0xff),
                                                     (juce::uint8) ((value >> 8) & 0xff),
                                                     (juce::uint8) (value & 0xff)));
            }

        // The X image is freed before the connection closes.
        XDestroyImage (x);
    }

    XCloseDisplay (display);
    return result;
}
