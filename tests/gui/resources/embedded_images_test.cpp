/*
 * Checks the embedded PNG resources by decoding them by name and testing their sizes, opacity,
 * layout and colours. The expected names come from tables: each button base in up and down states
 * at three scale marks and four model suffixes, a panel background for each scale and colour, and
 * a few single images. Colour checks reduce an image to the circular mean hue of its strongly
 * coloured pixels and compare it with a per-model hue. The model suffix or colour word in a name
 * therefore picks the hue the image must show.
 */
#include "gui/resources/BinaryData.h"
#include "tests/gui/support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace GuiTestSupport;

namespace
{
// Returns an invalid Image for an unknown name or for bytes that are not PNG.
juce::Image decode (const juce::String& name)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name.toRawUTF8(), size);

    if (data == nullptr)
        return {};

    juce::PNGImageFormat png;
    // Two streams over the same bytes, because canUnderstand reads from its stream and decodeImage
    // needs one that starts at the beginning; false makes both read the resource in place.
    juce::MemoryInputStream signature (data, (size_t) size, false), in (data, (size_t) size, false);
    return png.canUnderstand (signature) ? png.decodeImage (in) : juce::Image();
}

struct ExpectedImage
{
    juce::String name;
    int width, height;
};

// Entry s belongs with row s of every size table below.
const char* const scaleMarks[] = { "_100", "_125", "_150" };
// The empty suffix is model 0 and _s2.._s4 are models 1..3; that position indexes modelHues.
const char* const modelSuffixes[] = { "", "_s2", "_s3", "_s4" };

struct ButtonSizes
{
    const char* base;
    // Width and height per scale row, kept apart for up and down because a few differ by one
    // pixel, such as bypass at the second row (28 up, 27 down).
    int up[3][2], down[3][2];
};

const ButtonSizes buttonSizes[] = {
    { "auto", { { 53, 20 }, { 66, 25 }, { 80, 30 } }, { { 53, 20 }, { 66, 25 }, { 80, 30 } } },
    { "bell", { { 27, 20 }, { 34, 25 }, { 40, 30 } }, { { 27, 20 }, { 34, 25 }, { 40, 30 } } },
    { "bypass", { { 52, 22 }, { 65, 28 }, { 78, 33 } }, { { 52, 22 }, { 65, 27 }, { 78, 33 } } },
    { "down", { { 27, 20 }, { 34, 25 }, { 41, 30 } }, { { 27, 20 }, { 34, 25 }, { 41, 30 } } },
    { "eqsat", { { 76, 20 }, { 95, 25 }, { 114, 30 } }, { { 76, 20 }, { 95, 25 }, { 114, 30 } } },
    { "highshelf", { { 27, 20 }, { 33, 25 }, { 41, 30 } }, { { 27, 20 }, { 33, 25 }, { 41, 30 } } },
    { "left", { { 22, 20 }, { 28, 25 }, { 33, 30 } }, { { 22, 20 }, { 28, 25 }, { 33, 30 } } },
    { "lowshelf", { { 27, 20 }, { 34, 25 }, { 41, 30 } }, { { 27, 20 }, { 34, 25 }, { 41, 30 } } },
    { "on", { { 23, 15 }, { 29, 19 }, { 34, 23 } }, { { 23, 15 }, { 29, 19 }, { 34, 22 } } },
    { "right", { { 22, 20 }, { 27, 25 }, { 33, 30 } }, { { 22, 20 }, { 27, 25 }, { 33, 30 } } },
    { "up", { { 27, 20 }, { 34, 25 }, { 40, 30 } }, { { 27, 20 }, { 34, 25 }, { 40, 30 } } },
};

// Yields 11 bases × 3 scales × 4 models × 2 states = 264 names.
std::vector<ExpectedImage> buttonImages()
{
    std::vector<ExpectedImage> images;

    for (const auto& button : buttonSizes)
        for (int s = 0; s < 3; ++s)
            for (const auto* model : modelSuffixes)
            {
                images.push_back ({ juce::String (button.base) + "_up" + scaleMarks[s] + model + "_png",
                                    button.up[s][0], button.up[s][1] });
                images.push_back ({ juce::String (button.base) + "_down" + scaleMarks[s] + model + "_png",
                                    button.down[s][0], button.down[s][1] });
            }

    return images;
}

std::vector<ExpectedImage> allImages()
{
    auto images = buttonImages();
    // Width and height for each scale row, shared by all four colours.
    const int panels[3][2] = { { 715, 195 }, { 894, 244 }, { 1073, 293 } };

    for (int s = 0; s < 3; ++s)
        for (const auto* colour : { "gold", "blue", "violet", "red" })
            images.push_back (
                { juce::String ("background") + scaleMarks[s] + "_" + colour + "_png", panels[s][0], panels[s][1] });

    images.push_back ({ "led100_png", 26, 156 });
    images.push_back ({ "led125_png", 32, 192 });
    images.push_back ({ "led150_png", 39, 234 });
    images.push_back ({ "touch_display_background_png", 55, 21 });
    images.push_back ({ "touch_display_background_125_png", 68, 26 });
    images.push_back ({ "touch_display_background_150_png", 82, 31 });
    images.push_back ({ "glow_png", 154, 102 });
    images.push_back ({ "Knob_Noise_png", 800, 800 });
    images.push_back ({ "Knob_Metallic_Highlight_png", 200, 200 });
    return images;
}

/** The mean hue of the clearly coloured pixels (the model's accent), or -1 without any. */
float accentHue (const juce::Image& image)
{
    float x = 0.0f, y = 0.0f;
    int count = 0;

    for (int py = 0; py < image.getHeight(); ++py)
        for (int px = 0; px < image.getWidth(); ++px)
        {
            const auto c = image.getPixelAt (px, py);

            // Only opaque, saturated and bright pixels count, so dark, grey or faint shading does
            // not drag the mean toward hue 0.
            if (c.getAlpha() > 200 && c.getSaturation() > 0.45f && c.getBrightness() > 0.45f)
            {
                // Hues are summed as unit vectors because hue wraps at 1: pixels at 0.98 and 0.02
                // average near 0, not 0.5.
                const auto angle = c.getHue() * juce::MathConstants<float>::twoPi;
                x += std::cos (angle);
                y += std::sin (angle);
                ++count;
            }
        }

    if (count == 0)
        return -1.0f;

    const auto hue = std::atan2 (y, x) / juce::MathConstants<float>::twoPi;
    // atan2 gives a negative angle for hues above 0.5, so 1 is added to return the result to 0..1.
    return hue < 0.0f ? hue + 1.0f : hue;
}

float hueDistance (float a, float b)
{
    const auto d = std::abs (a - b);
    // Distance around the hue circle: 0.95 and 0.05 are 0.1 apart, not 0.9.
    return juce::jmin (d, 1.0f - d);
}

// German blue, Soviet red, British gold, American violet, in the order of modelSuffixes.
const float modelHues[] = { 0.58f, 0.02f, 0.12f, 0.74f };
}

TEST (EmbeddedImages, EveryImageDecodesAsPngOfItsExactSize)
{
    const auto images = allImages();
    std::set<juce::String> names;

    for (const auto& expected : images)
    {
        names.insert (expected.name);
        const auto image = decode (expected.name);
        ASSERT_TRUE (image.isValid()) << expected.name;
        EXPECT_EQ (image.getWidth(), expected.width) << expected.name;
        EXPECT_EQ (image.getHeight(), expected.height) << expected.name;
    }

    // 285 distinct names are 264 button images, 12 backgrounds and 9 single images, so a duplicate
    // in the tables would lower the count.
    EXPECT_EQ (names.size(), 285u);

    // Looked up directly rather than decoded, so the check shows the names are absent and not just
    // undecodable.
    for (const char* unused : { "softMask_png", "eqsatbutton_up_png", "eqsatbutton_up_r1_c9_s2_png" })
    {
        int size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (unused, size), nullptr) << unused;
        EXPECT_EQ (size, 0);
    }
}

TEST (EmbeddedImages, ButtonsHaveOpaqueBodiesInTheirModelsColourAndDifferWhenDown)
{
    for (const auto& expected : buttonImages())
    {
        const auto image = decode (expected.name);
        ASSERT_TRUE (image.isValid()) << expected.name;

        // The editor's image buttons hit-test at alpha 0.5: the whole body must count.
        const auto body = image.getBounds().reduced (2);
        // reduced (2) leaves a two-pixel border out of the check, so antialiased edges may be
        // translucent while everything inside must be fully opaque.
        EXPECT_EQ (countPixels (image, body, [] (juce::Colour c) { return c.getAlpha() < 255; }), 0) << expected.name;
        EXPECT_EQ (pixelAt (image, image.getWidth() / 2, image.getHeight() / 2).getAlpha(), 255) << expected.name;

        // Drops "_png" and takes what follows the last "_s": "on_up_125_s3_png" gives "3", so
        // model is 2 and modelHues[2] applies.
        const auto suffix = expected.name.dropLastCharacters (4).fromLastOccurrenceOf ("_s", false, false);
        // Names without an "_s" followed only by the digits 2 to 4 fall to model 0.
        const auto model = expected.name.contains ("_s") && suffix.containsOnly ("234") ? suffix.getIntValue() - 1 : 0;
        EXPECT_LT (hueDistance (accentHue (image), modelHues[model]), 0.06f)
            << expected.name << " hue " << accentHue (image);
    }

    // (5, 5) lies inside the body, so at the first scale and model the up and down images must
    // differ there.
    for (const auto* base : { "bell", "on", "eqsat" })
        EXPECT_NE (decode (juce::String (base) + "_up_100_png").getPixelAt (5, 5),
                   decode (juce::String (base) + "_down_100_png").getPixelAt (5, 5))
            << base;
}

TEST (EmbeddedImages, DisplayBackgroundsRepeatOneColumnBetweenTheirCaps)
{
    const struct
    {
        const char* name;
        int cap;
    } displays[] = { { "touch_display_background_png", 10 },
                     { "touch_display_background_125_png", 13 },
                     { "touch_display_background_150_png", 15 } };

    for (const auto& display : displays)
    {
        const auto image = decode (display.name);
        ASSERT_TRUE (image.isValid());

        // Every column from cap to width - cap must equal column cap pixel for pixel, so any
        // stretched middle looks the same.
        for (int x = display.cap; x < image.getWidth() - display.cap; ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                ASSERT_EQ (image.getPixelAt (x, y), image.getPixelAt (display.cap, y))
                    << display.name << " column " << x;

        // The rounded ends lie inside the caps.
        EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 200) << display.name;
        // Column cap is already fully opaque at the top row, so the rounding ends within the cap.
        EXPECT_EQ (image.getPixelAt (display.cap, 0).getAlpha(), 255) << display.name;
    }
}

TEST (EmbeddedImages, LedStripsHoldSixSquareCellsWithTheLampInsideTheComponentsCorner)
{
    const struct
    {
        const char* name;
        int cell, lamp;
    } strips[] = { { "led100_png", 26, 23 }, { "led125_png", 32, 29 }, { "led150_png", 39, 35 } };

    for (const auto& strip : strips)
    {
        const auto image = decode (strip.name);
        // Six cells stacked vertically, each cell pixels square.
        ASSERT_EQ (image.getWidth(), strip.cell);
        ASSERT_EQ (image.getHeight(), strip.cell * 6);
        std::set<juce::uint32> litColours;

        for (int k = 0; k < 6; ++k)
        {
            const auto cell = image.getClippedImage ({ 0, k * strip.cell, strip.cell, strip.cell });
            const auto ink = inkBoundsByAlpha (cell, 8);
            EXPECT_FALSE (ink.isEmpty()) << strip.name << " cell " << k;
            // The ink must fit in the lamp square at the cell's top-left corner, for example 23 x
            // 23 of led100's 26-pixel cell.
            EXPECT_TRUE (juce::Rectangle<int> (strip.lamp, strip.lamp).contains (ink)) << strip.name << " cell " << k;
            const auto centre = cell.getPixelAt (strip.lamp / 2, strip.lamp / 2);
            EXPECT_GT (centre.getAlpha(), 200) << strip.name << " cell " << k;

            // Cell 0 is left out; cells 1..5 must each show a different centre colour, which gives
            // the 5 checked below.
            if (k > 0)
                litColours.insert (centre.getARGB());
        }

        EXPECT_EQ (litColours.size(), 5u) << strip.name;
        // Cell 2 (colour 1, the clip LED's) is red below its bright centre.
        const auto clip = image.getPixelAt (strip.lamp / 2, 2 * strip.cell + strip.lamp * 7 / 10);
        EXPECT_GT (clip.getRed(), 2 * clip.getGreen()) << strip.name;
        EXPECT_GT (clip.getRed(), 2 * clip.getBlue()) << strip.name;
    }
}

TEST (EmbeddedImages, GlowSitsCentredInTheTopRows)
{
    const auto glow = decode ("glow_png");
    const auto ink = inkBoundsByAlpha (glow, 24);
    ASSERT_FALSE (ink.isEmpty());
    // 77 is half of the glow's 154-pixel width, and the ink must end above row 40 of its 102 rows.
    EXPECT_NEAR (inkCentre (ink).x, 77.0f, 1.0f);
    EXPECT_LT (ink.getBottom(), 40);
    EXPECT_GT (glow.getPixelAt (77, 10).getAlpha(), 100);
    EXPECT_EQ (glow.getPixelAt (77, 80).getAlpha(), 0);
}

TEST (EmbeddedImages, KnobTexturesAreARadiallySymmetricHighlightAndASparseGrain)
{
    const auto metal = decode ("Knob_Metallic_Highlight_png");

    // Comparing each pixel with its left-right mirror, its top-bottom mirror and its transpose
    // checks all eight symmetries of the 200-pixel square; 199 - x is the mirror of x.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
        {
            const auto c = metal.getPixelAt (x, y);
            ASSERT_EQ (c, metal.getPixelAt (199 - x, y)) << x << "," << y;
            ASSERT_EQ (c, metal.getPixelAt (x, 199 - y)) << x << "," << y;
            ASSERT_EQ (c, metal.getPixelAt (y, x)) << x << "," << y;
        }

    // The highlight is brighter at the centre than near the top edge.
    EXPECT_GT (metal.getPixelAt (100, 100).getBrightness(), metal.getPixelAt (100, 2).getBrightness());

    const auto noise = decode ("Knob_Noise_png");
    const auto grains = countPixels (noise, noise.getBounds(), [] (juce::Colour c) { return c.getAlpha() > 0; });
    // Between 32000 and 160000 of the 640000 pixels may have any alpha, so the grain is neither
    // empty nor solid.
    EXPECT_GT (grains, 800 * 800 / 20);
    EXPECT_LT (grains, 800 * 800 / 4);
}

TEST (EmbeddedImages, PanelBackgroundsAreOpaqueWithOneHuePerModel)
{
    // The colour words take their hues from modelHues in suffix order, so each panel is held to
    // the same hue as that model's buttons.
    const struct
    {
        const char* colour;
        float hue;
    } models[] = {
        { "blue", modelHues[0] }, { "red", modelHues[1] }, { "gold", modelHues[2] }, { "violet", modelHues[3] }
    };

    for (const auto* scale : scaleMarks)
        for (const auto& model : models)
        {
            const auto name = juce::String ("background") + scale + "_" + model.colour + "_png";
            const auto image = decode (name);
            ASSERT_TRUE (image.isValid()) << name;
            // Panels must be opaque everywhere, with no border left out as there is for the
            // buttons.
            EXPECT_EQ (countPixels (image, image.getBounds(), [] (juce::Colour c) { return c.getAlpha() < 255; }), 0)
                << name;
            EXPECT_LT (hueDistance (accentHue (image), model.hue), 0.06f) << name;
        }
}
