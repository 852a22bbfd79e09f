/*
 * Builds resource names for the panel's embedded images from the UI scale and the EQ model, then
 * loads them. A button's up and down images share one name tail, so both change together or
 * neither does.
 */
#include "editor/product/PanelImages.h"

#include "gui/painters/ResourceImagePainter.h"

namespace PanelImages
{
juce::String scaleSuffix (float scale)
{
    if (scale == 1.5f)
        return "_150";
    if (scale == 1.25f)
        return "_125";
    return "_100";
}

juce::String modelVariant (int model)
{
    switch (model)
    {
        case 0:
            return "_s4";
        case 1:
            return "_s3";
        case 3:
            return "_s2";
        default:
            return {};
    }
}

juce::String backgroundName (int model, float scale)
{
    static const char* const colours[] = { "violet", "gold", "blue", "red" };

    if (model < 0 || model >= (int) std::size (colours))
        return {};

    // Model 2 at scale 1.5 gives "background_150_blue_png".
    return "background" + scaleSuffix (scale) + "_" + colours[model] + "_png";
}

juce::Image load (const juce::String& name) { return getResourceImage (name.toRawUTF8()); }

void applyButtonImages (juce::ImageButton& button, const juce::String& baseName, float scale, int model)
{
    // For model 1 at scale 1.0 the tail is "_100_s3_png", so the images loaded are baseName +
    // "_up_100_s3_png" and baseName + "_down_100_s3_png". Model 2 has no tint, so its tail is just
    // "_100_png".
    const auto tail = scaleSuffix (scale) + modelVariant (model) + "_png";
    const auto up = load (baseName + "_up" + tail);
    const auto down = load (baseName + "_down" + tail);

    if (! up.isValid() || ! down.isValid())
        return;

    const juce::Colour none;
    // Drawn centred at their own size: the images are made for each scale.
    button.setImages (false, false, false, up, 1.0f, none, up, 1.0f, none, down, 1.0f, none, 0.5f);
    button.repaint();
}
}   // namespace PanelImages
