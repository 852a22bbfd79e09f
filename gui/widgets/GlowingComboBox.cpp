#include "gui/widgets/GlowingComboBox.h"

#include "gui/painters/ResourceImagePainter.h"

void GlowingComboBox::setGlow (float opacity)
{
    if (opacity == glow)
        return;

    glow = opacity;
    repaint();
}

void GlowingComboBox::paint (juce::Graphics& g)
{
    juce::ComboBox::paint (g);

    if (glow <= 0.0f)
        return;

    const auto image = getResourceImage ("glow_png");

    if (! image.isValid())
        return;

    // The middle of the glow's top part shows through a frame of 2 pixels left, top
    // and bottom and 4 on the right, unscaled.
    const auto width = juce::jmax (0, getWidth() - 6);
    const auto height = juce::jmax (0, getHeight() - 4);

    if (width == 0 || height == 0)
        return;

    g.setOpacity (glow);
    g.drawImage (image, 2, 2, width, height, (image.getWidth() - width) / 2, 0, width, height);
}
