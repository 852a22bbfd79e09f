/*
 * Paints the plain body shared by the dialog overlays: a light fill with a few shaded rows under
 * the top edge, whose depth depends on the scale. resized sets margin and contentX to the scaled
 * margin and contentY to 0, which subclasses read for their layout. setScale also passes the scale
 * on to the button look.
 */
#include "editor/overlays/WindowOverlay.h"

WindowOverlay::WindowOverlay (const juce::String& windowTitle) : title (windowTitle) {}

void WindowOverlay::setScale (float newScale)
{
    AbstractOverlay::setScale (newScale);
    buttonLook.setScale (newScale);
}

void WindowOverlay::resized()
{
    // Subclass layouts read these fields, so they call this method first.
    margin = scaled (14.5f);
    contentX = margin;
    contentY = 0;
}

void WindowOverlay::paint (juce::Graphics& g) { paintWindowFrame (g, title); }

// The title parameter is unused; the dialog window draws the title.
void WindowOverlay::paintWindowFrame (juce::Graphics& g, const juce::String&)
{
    const auto w = (float) getWidth();
    g.fillAll (juce::Colour (0xffeeeeeeu));

    // A soft shadow under the title bar: four rows at the base scale, five rows
    // starting one pixel in at the larger ones.
    struct Row
    {
        juce::uint32 argb;
        float y;
    };

    static constexpr Row baseRows[] = {
        { 0x99000000u, 0.5f }, { 0x55000000u, 1.5f }, { 0x22000000u, 2.5f }, { 0x11000000u, 3.5f }
    };
    static constexpr Row largeRows[] = { { 0x99000000u, 0.5f },
                                         { 0x50000000u, 1.5f },
                                         { 0x20000000u, 2.5f },
                                         { 0x10000000u, 3.5f },
                                         { 0x09000000u, 4.5f } };

    const auto drawRows = [&] (const auto& rows, float startX)
    {
        for (const auto& row : rows)
        {
            g.setColour (juce::Colour (row.argb));
            g.drawLine (startX, row.y, w - 0.5f, row.y);
        }
    };

    // Only a scale of exactly 1.0 takes the four-row set; any other scale takes the five rows that
    // start one pixel in.
    if (scale == 1.0f)
        drawRows (baseRows, 0.0f);
    else
        drawRows (largeRows, 1.0f);

    g.setColour (juce::Colour (0xeeffffffu));
    // Drawn last, over the first shadow row, across the full width; the .5 offsets centre each
    // one-pixel line on a pixel row.
    g.drawLine (0.0f, 0.5f, w, 0.5f);
}
