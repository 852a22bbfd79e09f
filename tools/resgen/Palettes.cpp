/*
 * Builds the model palettes once on first call, each with a name suffix (empty for blue), a colour
 * name, an accent and a panel colour, and makes the cleared ARGB software canvases the drawing
 * code starts from.
 */
#include "tools/resgen/Artwork.h"

const std::vector<ModelPalette>& modelPalettes()
{
    static const std::vector<ModelPalette> palettes {
        { "", "blue", juce::Colour (0xff4a9bea), juce::Colour (0xff1a2431) },
        { "_s2", "red", juce::Colour (0xffe2503f), juce::Colour (0xff2b1a1a) },
        { "_s3", "gold", juce::Colour (0xffdcac3c), juce::Colour (0xff29231a) },
        { "_s4", "violet", juce::Colour (0xffa679e8), juce::Colour (0xff221b2e) },
    };
    return palettes;
}

juce::Image makeCanvas (int width, int height)
{
    return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}
