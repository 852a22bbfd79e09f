#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** What lustre-resgen draws: every image of the user interface, by its resource name. */
struct NamedImage
{
    juce::String name;   // resource name, for example "bell_up_125_s3_png"
    juce::Image image;
};

/** The colours of one EQ model's panel and buttons. */
struct ModelPalette
{
    juce::String suffix;   // button image variant: "", "_s2", "_s3" or "_s4"
    juce::String colourName;   // panel background name: "blue", "red", "gold" or "violet"
    juce::Colour accent;
    juce::Colour panel;
};

/** German blue, Soviet red, British gold, American violet. */
const std::vector<ModelPalette>& modelPalettes();

/** The 264 button images: 11 kinds, up and down, three scales, four models. */
void drawButtonImages (const juce::Typeface::Ptr& face, std::vector<NamedImage>& out);

/** The twelve panel backgrounds, one per model and scale, fitted to the editor's layout. */
void drawPanelBackgrounds (const juce::Typeface::Ptr& face, std::vector<NamedImage>& out);

/** LED strips, display backgrounds, the combo box glow and the knob textures. */
void drawSmallImages (std::vector<NamedImage>& out);

/** An empty ARGB image that the software renderer draws into identically on every machine. */
juce::Image makeCanvas (int width, int height);
