#include "tools/resgen/Artwork.h"

#include <cmath>

namespace
{
//==============================================================================
// LED strips: six square cells in a column. Cell 0 is the unlit lamp; cell k + 1 is
// the lamp lit in colour k, drawn over the unlit one with the LED's brightness as
// opacity. The LED component is smaller than a cell, so every lamp lies inside the
// cell's top-left lampSize square.
const juce::Colour ledColours[] = { juce::Colour (0xff62e052), juce::Colour (0xffff3b2f), juce::Colour (0xffffb22e),
                                    juce::Colour (0xff3fa8ff), juce::Colour (0xfff2f4f8) };

void drawUnlitLamp (juce::Graphics& g, juce::Rectangle<float> lamp)
{
    const auto bezel = lamp.reduced (lamp.getWidth() * 0.12f);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff060708), bezel.getY(),
                                                       juce::Colour (0xff3a3e44), bezel.getBottom()));
    g.fillEllipse (bezel);

    const auto lens = bezel.reduced (bezel.getWidth() * 0.14f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3a3d42), lens.getCentreX(),
                                             lens.getY() + lens.getHeight() * 0.3f, juce::Colour (0xff141517),
                                             lens.getCentreX(), lens.getBottom(), true));
    g.fillEllipse (lens);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.fillEllipse (lens.withSizeKeepingCentre (lens.getWidth() * 0.45f, lens.getHeight() * 0.25f)
                       .translated (0.0f, -lens.getHeight() * 0.22f));
}

void drawLitLamp (juce::Graphics& g, juce::Rectangle<float> lamp, juce::Colour colour)
{
    const auto centre = lamp.getCentre();
    // The glow fades out before the lamp square's edge.
    g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.55f), centre.x, centre.y, colour.withAlpha (0.0f),
                                             centre.x + lamp.getWidth() * 0.5f, centre.y, true));
    g.fillEllipse (lamp);

    const auto lens = lamp.reduced (lamp.getWidth() * 0.12f).reduced (lamp.getWidth() * 0.76f * 0.14f);
    g.setGradientFill (juce::ColourGradient (colour.brighter (0.9f), centre.x, centre.y - lens.getHeight() * 0.15f,
                                             colour.darker (0.35f), centre.x,
                                             lens.getBottom() + lens.getHeight() * 0.1f, true));
    g.fillEllipse (lens);
    g.setColour (juce::Colours::white.withAlpha (0.55f));
    g.fillEllipse (lens.withSizeKeepingCentre (lens.getWidth() * 0.42f, lens.getHeight() * 0.24f)
                       .translated (0.0f, -lens.getHeight() * 0.22f));
}

NamedImage drawLedStrip (const char* name, int cell, int lampSize)
{
    auto image = makeCanvas (cell, cell * 6);
    juce::Graphics g (image);
    const juce::Rectangle<float> lamp (0.0f, 0.0f, (float) lampSize, (float) lampSize);
    drawUnlitLamp (g, lamp);

    for (int k = 0; k < 5; ++k)
        drawLitLamp (g, lamp.translated (0.0f, (float) ((k + 1) * cell)), ledColours[k]);

    return { name, image };
}

//==============================================================================
// Display background of combo boxes and editable labels: a recessed dark window. The
// look draws it as three slices, caps of int(10.5 x scale) pixels holding the rounded
// ends, so every column between the caps is the same.
NamedImage drawDisplay (const char* name, int width, int height, float scale)
{
    auto image = makeCanvas (width, height);
    const auto cap = (int) (10.5f * scale);
    {
        juce::Graphics g (image);
        const auto r = image.getBounds().toFloat();
        const auto radius = 4.0f * scale;
        g.setGradientFill (
            juce::ColourGradient::vertical (juce::Colour (0xff050607), 0.0f, juce::Colour (0xff4a4f57), r.getBottom()));
        g.fillRoundedRectangle (r, radius);
        const auto window = r.reduced (1.0f);
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff0b0d10), window.getY(),
                                                           juce::Colour (0xff1a1d22), window.getBottom()));
        g.fillRoundedRectangle (window, radius - 1.0f);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillRect (window.withHeight (scale).reduced (radius, 0.0f));
    }

    // Copy one middle column over all the others, so stretching adds nothing new.
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < height; ++y)
        for (int x = cap + 1; x < width - cap; ++x)
            pixels.setPixelColour (x, y, pixels.getPixelColour (cap, y));

    return { name, image };
}

//==============================================================================
// Glow over the EQ model and output stage boxes: the box shows only a window of the
// top rows, centred, as wide as the box, so the light sits centred near the top.
NamedImage drawGlow()
{
    auto image = makeCanvas (154, 102);
    juce::Graphics g (image);
    const auto centre = juce::Point<float> (77.0f, 12.0f);
    const auto warm = juce::Colour (0xffffa43a);
    juce::ColourGradient gradient (warm.withAlpha (0.7f), centre.x, centre.y, warm.withAlpha (0.0f), centre.x + 64.0f,
                                   centre.y, true);
    gradient.addColour (0.45, warm.withAlpha (0.32f));
    g.addTransform (juce::AffineTransform::scale (1.0f, 0.3f, centre.x, centre.y));
    g.setGradientFill (gradient);
    g.fillEllipse (juce::Rectangle<float> (128.0f, 128.0f).withCentre (centre));
    return { "glow_png", image };
}

//==============================================================================
// Knob textures.

// Fine grain that turns with the knob: sparse light and dark specks on a transparent
// ground (it compresses well and tints no colour).
NamedImage drawKnobNoise()
{
    auto image = makeCanvas (800, 800);
    juce::Random random (0x4b6e6f62);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 800; ++x)
        {
            if (random.nextInt (100) >= 12)
                continue;

            const auto level = (juce::uint8) (random.nextBool() ? 235 : 20);
            pixels.setPixelColour (x, y, juce::Colour (level, level, level, (juce::uint8) (90 + random.nextInt (140))));
        }

    return { "Knob_Noise_png", image };
}

// Spun metal: brightness depends only on the distance from the centre (fine rings of
// seeded depth over a soft fall-off), so it looks the same at any rotation.
NamedImage drawMetallicHighlight()
{
    constexpr int size = 200;
    constexpr int rings = 160;
    float ring[rings + 2];
    juce::Random random (0x6d65746c);

    for (auto& r : ring)
        r = random.nextFloat() * 2.0f - 1.0f;

    auto image = makeCanvas (size, size);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    const auto centre = (size - 1) * 0.5f;

    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const auto dx = (float) x - centre, dy = (float) y - centre;
            const auto d = std::sqrt (dx * dx + dy * dy) / (size * 0.5f);   // 0 centre, 1 edge
            const auto position = juce::jlimit (0.0f, (float) rings, d * (float) rings);
            const auto i = (int) position;
            const auto grain = ring[i] + (ring[i + 1] - ring[i]) * (position - (float) i);
            const auto level = 225.0f - 80.0f * d * d + 10.0f * grain;
            const auto v = (juce::uint8) juce::jlimit (0, 255, (int) std::lround (level));
            pixels.setPixelColour (x, y, juce::Colour (v, v, v));
        }

    return { "Knob_Metallic_Highlight_png", image };
}
}

void drawSmallImages (std::vector<NamedImage>& out)
{
    out.push_back (drawLedStrip ("led100_png", 26, 23));
    out.push_back (drawLedStrip ("led125_png", 32, 29));
    out.push_back (drawLedStrip ("led150_png", 39, 35));
    out.push_back (drawDisplay ("touch_display_background_png", 55, 21, 1.0f));
    out.push_back (drawDisplay ("touch_display_background_125_png", 68, 26, 1.25f));
    out.push_back (drawDisplay ("touch_display_background_150_png", 82, 31, 1.5f));
    out.push_back (drawGlow());
    out.push_back (drawKnobNoise());
    out.push_back (drawMetallicHighlight());
}
