// The product panel as the editor will lay it out, from the embedded images and the
// knob painter alone: for judging whether backgrounds, buttons, LEDs and display
// images fit together at each scale and model colour.

#include "tools/gallery/GallerySheet.h"

#include "gui/painters/KnobPainter.h"
#include "gui/painters/ResourceImagePainter.h"
#include "gui/resources/BinaryData.h"
#include "gui/text/SharedTypefaces.h"

namespace
{
// One button image on the panel: the resource base name, its unscaled rectangle, and whether the
// down image is used instead of the up image.
struct Placed
{
    const char* base;
    int x, y, width, height;
    bool down;
};

// Positions and sizes from the editor's layout (panel coordinates, unscaled).
const Placed buttons[] = {
    { "lowshelf", 114, 149, 27, 20, false }, { "bell", 142, 149, 27, 20, true }, { "bell", 544, 149, 27, 20, false },
    { "highshelf", 572, 149, 27, 20, true }, { "eqsat", 320, 38, 76, 20, true }, { "right", 399, 14, 22, 20, false },
    { "left", 295, 14, 22, 20, false },      { "down", 668, 49, 27, 20, false }, { "up", 642, 49, 27, 20, false },
    { "auto", 642, 163, 55, 20, false },     { "on", 173, 107, 23, 15, false },  { "on", 345, 161, 23, 15, true },
    { "on", 518, 107, 23, 15, false },
};

// Each rectangle also holds the value display at its bottom. knobNames matches this array by
// index, seven entries each.
const juce::Rectangle<int> knobs[] = { { 20, 109, 50, 72 }, { 108, 35, 70, 90 }, { 192, 35, 70, 90 },
                                       { 280, 89, 70, 90 }, { 364, 89, 70, 90 }, { 453, 35, 70, 90 },
                                       { 537, 35, 70, 90 } };
const char* const knobNames[] = { "HP FREQ", "FREQ", "GAIN", "FREQ", "GAIN", "FREQ", "GAIN" };
// Top-left corners of the LEDs. Only indices 1, 2 and 4 are drawn lit below.
const juce::Point<int> leds[] = { { 116, 126 }, { 144, 126 }, { 546, 126 }, { 574, 126 }, { 691, 137 }, { 691, 160 } };

struct Model
{
    const char* colour;
    const char* suffix;
    const char* name;
};

// colour picks the background, suffix picks the button images (empty for the first model), and
// name is shown in the model display.
const Model models[] = { { "blue", "", "German" },
                         { "red", "_s2", "Soviet" },
                         { "gold", "_s3", "British" },
                         { "violet", "_s4", "American" } };

// Rounds half up, so 27 at 1.25 (33.75) becomes 34 and 149 at 1.25 (186.25) becomes 186.
int scaled (int v, float scale) { return (int) std::floor ((float) v * scale + 0.5f); }

// Each of x, y, width and height is rounded on its own, so the right edge can differ by a pixel
// from rounding x plus width.
juce::Rectangle<int> scaled (juce::Rectangle<int> r, float scale)
{
    return { scaled (r.getX(), scale), scaled (r.getY(), scale), scaled (r.getWidth(), scale),
             scaled (r.getHeight(), scale) };
}

// Exact float comparisons. Any scale other than 1.5 or 1.25 falls back to the _100 images.
juce::String scaleMark (float scale) { return scale == 1.5f ? "_150" : (scale == 1.25f ? "_125" : "_100"); }

void drawDisplay (juce::Graphics& g, juce::Rectangle<int> area, float scale, const juce::String& text)
{
    // At scale 1.0 and any unmatched scale, the unsuffixed display image is used.
    const auto name = scale == 1.5f
                          ? "touch_display_background_150_png"
                          : (scale == 1.25f ? "touch_display_background_125_png" : "touch_display_background_png");
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name, size);
    // The cast truncates: 10.5 at 1.25 gives 13, and at 1.5 it gives 15. The same value is passed
    // for both cap arguments.
    const auto cap = (int) (10.5f * scale);
    drawResourceImage (g, data, size, area, cap, cap);
    g.setColour (juce::Colour (0xffe8e8e8));
    g.setFont (getRegularFont (14.0f * scale));
    g.drawText (text, area, juce::Justification::centred, false);
}

void drawCentredImage (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area)
{
    // The image is drawn at its own size, centred on the area, with integer division rounding odd
    // differences down.
    g.drawImageAt (image, area.getCentreX() - image.getWidth() / 2, area.getCentreY() - image.getHeight() / 2);
}

juce::Image drawPanel (const Model& model, float scale)
{
    // For example "background_125_blue_png". The panel image takes its size from this background.
    const auto background =
        getResourceImage (("background" + scaleMark (scale) + "_" + model.colour + "_png").toRawUTF8());
    juce::Image panel (juce::Image::ARGB, background.getWidth(), background.getHeight(), true);
    juce::Graphics g (panel);
    g.drawImageAt (background, 0, 0);

    for (const auto& b : buttons)
    {
        // For example base bell, down, scale 1.5 and suffix _s2 give "bell_down_150_s2_png".
        const auto name =
            juce::String (b.base) + (b.down ? "_down" : "_up") + scaleMark (scale) + model.suffix + "_png";
        drawCentredImage (g, getResourceImage (name.toRawUTF8()), scaled ({ b.x, b.y, b.width, b.height }, scale));
    }

    // One slider is reused for every knob; only its value changes per knob.
    juce::Slider slider;
    slider.setRange (0.0, 1.0);

    for (size_t i = 0; i < std::size (knobs); ++i)
    {
        const auto area = scaled (knobs[i], scale);
        // The display box is 50 units wide for the first knob and 56 for the rest, and 21 units
        // high.
        const auto box = scaled (i == 0 ? 50 : 56, scale), boxHeight = scaled (21, scale);
        // Values run from 0.2 to 0.8 in steps of 0.1, so each knob shows a different angle.
        slider.setValue (0.2 + 0.1 * (double) i, juce::dontSendNotification);
        {
            // The painter draws in its component's own coordinates.
            const juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (area.getPosition());
            // The knob's height leaves out the display box, so the knob sits above its display.
            drawRotaryKnob (g, 0, 0, area.getWidth(), area.getHeight() - boxHeight, slider, scale);
        }
        // The display is centred on the knob horizontally, with its bottom on the area's bottom
        // edge.
        drawDisplay (
            g,
            juce::Rectangle<int> (box, boxHeight).withCentre ({ area.getCentreX(), area.getBottom() - boxHeight / 2 }),
            scale, "1.0 kHz");

        // Unlike scaled, t truncates: 10.5 at 1.25 gives 13.
        const auto t = [scale] (float v) { return (int) (v * scale); };
        // The caption band sits above the knob and reaches 10.5 units past it on each side.
        const juce::Rectangle<int> caption (area.getX() - t (10.5f), area.getY() - t (21.5f),
                                            area.getWidth() + 2 * t (10.5f), t (20.5f));
        g.setColour (juce::Colour (0xfff2f2f2));
        // Font sizes are rounded to whole points, so 12.5 at 1.25 (15.625) gives 16.
        g.setFont (getSemiBoldFont ((float) juce::roundToInt (12.5f * scale)));
        g.drawText (knobNames[i], caption, juce::Justification::centred, false);
    }

    g.setFont (getSemiBoldFont ((float) juce::roundToInt (18.0f * scale)));

    for (const auto& [text, x, y] :
         { std::tuple<const char*, int, int> { "LOW", 165, 12 }, { "MID", 339, 66 }, { "HIGH", 508, 12 } })
        g.drawText (text, scaled ({ x, y, 60, 24 }, scale), juce::Justification::centred, false);

    drawDisplay (g, scaled ({ 316, 14, 84, 20 }, scale), scale, model.name);
    drawDisplay (g, scaled ({ 641, 25, 54, 21 }, scale), scale, "Silky");
    drawDisplay (g, scaled ({ 641, 91, 54, 21 }, scale), scale, "0.0 dB");
    drawDisplay (g, scaled ({ 641, 139, 54, 21 }, scale), scale, "0.0 dB");

    const auto ledName = scale == 1.5f ? "led150_png" : (scale == 1.25f ? "led125_png" : "led100_png");
    const auto strip = getResourceImage (ledName);
    // The strip is read as square cells of its own width, stacked vertically. Cell 0 is drawn
    // under every LED, and lit LEDs get cell 1 on top, or cell 2 for index 4.
    const auto cell = strip.getWidth();

    for (size_t i = 0; i < std::size (leds); ++i)
    {
        // A zero-sized rectangle is used so that only the position is scaled.
        const auto at = scaled (juce::Rectangle<int> (leds[i].x, leds[i].y, 0, 0), scale).getPosition();
        g.drawImage (strip, at.x, at.y, cell, cell, 0, 0, cell, cell);
        const auto lit = i == 1 || i == 2 || i == 4;
        if (lit)
            g.drawImage (strip, at.x, at.y, cell, cell, 0, (i == 4 ? 2 : 1) * cell, cell, cell);
    }

    return panel;
}

juce::Image panelMockSheet (float scale)
{
    std::vector<juce::Image> panels;
    int height = 0, width = 0;

    for (const auto& model : models)
    {
        panels.push_back (drawPanel (model, scale));
        // Each panel adds its height plus an 8-pixel gap, which also leaves a gap under the last
        // panel. Width is that of the widest panel.
        height += panels.back().getHeight() + 8;
        width = juce::jmax (width, panels.back().getWidth());
    }

    juce::Image sheet (juce::Image::ARGB, width, height, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colours::black);
    int y = 0;

    for (const auto& panel : panels)
    {
        g.drawImageAt (panel, 0, y);
        y += panel.getHeight() + 8;
    }

    return sheet;
}

const GallerySheet::Registration panelMock ("panel_mock", panelMockSheet);
}
