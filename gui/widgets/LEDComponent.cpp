#include "gui/widgets/LEDComponent.h"

#include "gui/painters/ResourceImagePainter.h"

namespace
{
// Brightness at or below this leaves the lamp unlit.
constexpr float litThreshold = 0.01f;

struct Strip
{
    const char* resourceName;
    int cellSize;
};

// The film strip for a scale: a column of square cells, cell 0 the unlit lamp and cell
// k + 1 the lamp lit in colour k. Scales are compared exactly.
bool findStrip (float scale, Strip& strip)
{
    if (scale == 1.0f)
        strip = { "led100_png", 26 };
    else if (scale == 1.25f)
        strip = { "led125_png", 32 };
    else if (scale == 1.5f)
        strip = { "led150_png", 39 };
    else
        return false;

    return true;
}
}   // namespace

void LEDComponent::setColourIndex (int index)
{
    if (index == colourIndex)
        return;

    colourIndex = index;
    repaint();
}

void LEDComponent::setBrightness (float newBrightness)
{
    if (newBrightness == brightness)
        return;

    brightness = newBrightness;
    repaint();
}

void LEDComponent::paintButton (juce::Graphics& g, bool, bool)
{
    Strip strip {};

    if (! findStrip (scale, strip))
        return;

    const auto image = getResourceImage (strip.resourceName);

    if (! image.isValid())
        return;

    const auto c = strip.cellSize;
    g.drawImage (image, 0, 0, c, c, 0, 0, c, c);

    if (brightness > litThreshold)
    {
        g.setOpacity (brightness);
        g.drawImage (image, 0, 0, c, c, 0, (colourIndex + 1) * c, c, c);
    }
}
