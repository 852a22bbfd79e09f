// Sheets of the embedded images: every button in every model colour, the panel
// backgrounds, LED strips, display backgrounds, the glow and the knob textures.

#include "tools/gallery/GallerySheet.h"

#include "gui/painters/ResourceImagePainter.h"

namespace
{
juce::Image resourceImage (const juce::String& name) { return getResourceImage (name.toRawUTF8()); }

juce::String scaleMark (float scale) { return scale == 1.5f ? "_150" : (scale == 1.25f ? "_125" : "_100"); }

const char* const modelSuffixes[] = { "", "_s2", "_s3", "_s4" };
const char* const buttonBases[] = { "auto", "bell",     "bypass", "down",  "eqsat", "highshelf",
                                    "left", "lowshelf", "on",     "right", "up" };

/** Lays images out in rows on a dark ground, magnified for a close look. */
class SheetBuilder
{
public:
    explicit SheetBuilder (int magnify) : zoom (magnify) {}

    // Places the image at the cursor, then moves x by its magnified width plus the gap. Row height
    // tracks the tallest magnified image, and width tracks the furthest cursor, trailing gap
    // included.
    void add (const juce::Image& image)
    {
        items.push_back ({ image, x, y });
        x += image.getWidth() * zoom + gap;
        rowHeight = juce::jmax (rowHeight, image.getHeight() * zoom);
        width = juce::jmax (width, x);
    }

    // Moves down by the row's tallest image. Calling it after the last image leaves rowHeight at
    // 0, so build adds only the final gap.
    void newRow()
    {
        x = gap;
        y += rowHeight + gap;
        rowHeight = 0;
    }

    juce::Image build() const
    {
        // jmax keeps the image at least 1 by 1 when nothing has been added.
        juce::Image sheet (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, y + rowHeight + gap), true);
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xff101113));
        // Low-quality resampling keeps magnified pixels blocky instead of smoothed.
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

        for (const auto& item : items)
            g.drawImage (item.image, juce::Rectangle<int> (item.x, item.y, item.image.getWidth() * zoom,
                                                           item.image.getHeight() * zoom)
                                         .toFloat());

        return sheet;
    }

private:
    struct Item
    {
        juce::Image image;
        int x, y;
    };

    static constexpr int gap = 8;
    int zoom, x = gap, y = gap, rowHeight = 0, width = 0;
    std::vector<Item> items;
};

juce::Image buttonSheet (float scale)
{
    // One row per base name, each with 2 states times 4 model suffixes, which is 8 images at three
    // times size.
    SheetBuilder sheet (3);

    for (const auto* base : buttonBases)
    {
        for (const auto* state : { "_up", "_down" })
            for (const auto* model : modelSuffixes)
                sheet.add (resourceImage (juce::String (base) + state + scaleMark (scale) + model + "_png"));

        sheet.newRow();
    }

    return sheet.build();
}

juce::Image panelSheet (float scale)
{
    SheetBuilder sheet (1);

    for (const auto* colour : { "blue", "red", "gold", "violet" })
    {
        sheet.add (resourceImage ("background" + scaleMark (scale) + "_" + colour + "_png"));
        sheet.newRow();
    }

    return sheet.build();
}

juce::Image smallImageSheet (float scale)
{
    SheetBuilder sheet (4);
    const auto led = scale == 1.5f ? "led150_png" : (scale == 1.25f ? "led125_png" : "led100_png");
    const auto display = scale == 1.5f
                             ? "touch_display_background_150_png"
                             : (scale == 1.25f ? "touch_display_background_125_png" : "touch_display_background_png");
    sheet.add (resourceImage (led));
    sheet.add (resourceImage (display));
    sheet.add (resourceImage ("glow_png"));
    sheet.newRow();

    SheetBuilder textures (1);
    textures.add (resourceImage ("Knob_Metallic_Highlight_png"));
    // Only the top-left 200 by 200 pixels of the noise texture are shown.
    textures.add (resourceImage ("Knob_Noise_png").getClippedImage ({ 0, 0, 200, 200 }));
    // The texture sheet is built at 1x and then added to a 4x builder, so it appears magnified
    // four times.
    sheet.add (textures.build());
    return sheet.build();
}

const GallerySheet::Registration buttons ("resources_buttons", buttonSheet);
const GallerySheet::Registration panels ("resources_panels", panelSheet);
const GallerySheet::Registration smallImages ("resources_small", smallImageSheet);
}
