#pragma once

#include "tests/gui/support/GuiTestSupport.h"

#include <vector>

/** A software renderer that remembers every font set on it, so a test can see the
    heights and faces a look draws with. */
class FontRecordingContext : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit FontRecordingContext (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image) {}

    void setFont (const juce::Font& font) override
    {
        fonts.push_back (font);
        juce::LowLevelGraphicsSoftwareRenderer::setFont (font);
    }

    /** True when some font of the given height (within a hundredth) was set. */
    bool usedHeight (float height) const
    {
        for (const auto& font : fonts)
            if (std::abs (font.getHeight() - height) < 0.01f)
                return true;

        return false;
    }

    std::vector<juce::Font> fonts;
};

/** The fonts a painter sets while drawing into a scratch image. */
inline std::vector<juce::Font> fontsUsedBy (const std::function<void (juce::Graphics&)>& painter)
{
    juce::Image image (juce::Image::ARGB, 200, 60, true);
    FontRecordingContext context (image);
    juce::Graphics g (context);
    painter (g);
    return context.fonts;
}

/** The height of the last font a painter set (the one its text was drawn in). */
inline float lastFontHeight (const std::function<void (juce::Graphics&)>& painter)
{
    const auto fonts = fontsUsedBy (painter);
    return fonts.empty() ? 0.0f : fonts.back().getHeight();
}

/** Pixels darker than the threshold in every channel and mostly opaque. */
inline std::function<bool (juce::Colour)> darkerThan (juce::uint8 threshold)
{
    return [threshold] (juce::Colour c)
    { return c.getAlpha() > 128 && c.getRed() < threshold && c.getGreen() < threshold && c.getBlue() < threshold; };
}

/** The brightest red channel inside the area (for white text on a grey body). */
inline int brightestRed (const juce::Image& image, juce::Rectangle<int> area)
{
    int brightest = 0;
    GuiTestSupport::countPixels (image, area,
                                 [&] (juce::Colour c)
                                 {
                                     brightest = juce::jmax (brightest, (int) c.getRed());
                                     return false;
                                 });
    return brightest;
}
