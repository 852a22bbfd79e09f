/*
 * Tests the shared typeface holder and the icon font. Fonts from getRegularFont and
 * getSemiBoldFont point at the holder's embedded typefaces. They stay drawable after the holder is
 * released, and later fonts come from a new holder. Setting the default look clears cached
 * typefaces. Every icon code point has an outline of its own, drawn centred in its area. Text and
 * glyphs are judged by painting them white into an image and measuring the ink by alpha.
 */
#include "gui/text/IconGlyphs.h"
#include "gui/text/SharedTypefaces.h"
#include "tests/gui/support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace GuiTestSupport;

namespace
{
/** A look that names the embedded Regular face for every font, as the product's looks do. */
struct RegularEverywhereLook final : juce::LookAndFeel_V4
{
    // Ignores the font it is asked about, so any family, height or style, even a bold Arial,
    // resolves to the holder's Regular typeface.
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override
    {
        return getRegularFont (14.0f).getTypefacePtr();
    }
};

// Paints the text centred in white on a transparent 120 by 40 image and returns the bounds of its
// ink, so an empty result means the font drew nothing.
juce::Rectangle<int> inkOfText (const juce::Font& font, const juce::String& text)
{
    const auto image = paintImage (120, 40,
                                   [&] (juce::Graphics& g)
                                   {
                                       g.setColour (juce::Colours::white);
                                       g.setFont (font);
                                       g.drawText (text, 0, 0, 120, 40, juce::Justification::centred, false);
                                   });
    return inkBoundsByAlpha (image);
}
}

// Compared by typeface pointer, never by family name: a system-wide Open Sans would
// otherwise hide a missing embed.
TEST (SharedTypefaces, FontsUseTheHoldersEmbeddedTypefacesAtTheAskedHeight)
{
    auto* holder = SharedTypefaces::getInstance();
    ASSERT_NE (holder, nullptr);
    EXPECT_EQ (SharedTypefaces::getInstance(), holder);
    ASSERT_NE (holder->regular, nullptr);
    ASSERT_NE (holder->semiBold, nullptr);
    EXPECT_NE (holder->regular, holder->semiBold);

    const auto semiBold = getSemiBoldFont (22.5f);
    EXPECT_EQ (semiBold.getTypefacePtr(), holder->semiBold);
    EXPECT_FLOAT_EQ (semiBold.getHeight(), 22.5f);

    const auto regular = getRegularFont (0.0f);
    EXPECT_EQ (regular.getTypefacePtr(), holder->regular);
    // A height of 0 comes back as 0.1: the font's height is held at that floor instead of zero.
    EXPECT_FLOAT_EQ (regular.getHeight(), 0.1f);

    EXPECT_FALSE (inkOfText (getSemiBoldFont (18.0f), "LOW").isEmpty());
    SharedTypefaces::release();
}

TEST (SharedTypefaces, FontsMadeBeforeAReleaseStayDrawableAndANewHolderServesNewFonts)
{
    const auto before = getRegularFont (16.0f);
    const auto inkBefore = inkOfText (before, "Gain");
    ASSERT_FALSE (inkBefore.isEmpty());

    SharedTypefaces::release();
    EXPECT_FALSE (SharedTypefaces::exists());
    // The font made before the release paints the same ink after it, so it still holds a typeface
    // the released holder no longer serves.
    EXPECT_EQ (inkOfText (before, "Gain"), inkBefore);

    auto* renewed = SharedTypefaces::getInstance();
    ASSERT_NE (renewed, nullptr);
    EXPECT_EQ (getRegularFont (16.0f).getTypefacePtr(), renewed->regular);
    EXPECT_EQ (inkOfText (before, "Gain"), inkBefore);
    SharedTypefaces::release();
}

TEST (SharedTypefaces, ChangingTheDefaultLookForgetsTypefacesCachedForTheOldOne)
{
    auto* holder = SharedTypefaces::getInstance();
    ASSERT_NE (holder, nullptr);

    // Under JUCE's own look a plain font resolves to a system face and is cached by name.
    const auto systemFace = juce::Font (14.0f).getTypefacePtr();
    EXPECT_NE (systemFace, holder->regular);

    RegularEverywhereLook look;
    // Setting the default look must drop typefaces cached under the old one, or the plain font
    // would still resolve to the cached system face.
    setDefaultLookAndFeelAndClearFontCache (&look);
    EXPECT_EQ (juce::Font (14.0f).getTypefacePtr(), holder->regular);
    EXPECT_EQ (juce::Font ("Arial", 11.0f, juce::Font::bold).getTypefacePtr(), holder->regular);

    setDefaultLookAndFeelAndClearFontCache (nullptr);
    EXPECT_NE (juce::Font (14.0f).getTypefacePtr(), holder->regular);
    SharedTypefaces::release();
}

TEST (IconGlyphs, EveryUsedCodePointHasAnOutlineOfItsOwnInTheEmbeddedIconFont)
{
    const auto icons = getIconTypeface();
    ASSERT_NE (icons, nullptr);
    EXPECT_EQ (getIconTypeface(), icons);

    // A code point the font lacks gets its placeholder glyph, so every outline must
    // differ from that one and from each other.
    juce::Path placeholder;
    icons->getOutlineForGlyph ('A', placeholder);
    // Seeding the set with the placeholder's outline makes the insert below fail for any icon that
    // falls back to it.
    std::set<juce::String> outlines { placeholder.toString() };

    for (const auto codePoint : IconGlyphs::all)
    {
        juce::Path outline;
        icons->getOutlineForGlyph (codePoint, outline);
        EXPECT_FALSE (outline.getBounds().isEmpty()) << std::hex << codePoint;
        // The insert's second is false when an equal outline string is already in the set, so this
        // catches duplicate icons as well as placeholders.
        EXPECT_TRUE (outlines.insert (outline.toString()).second) << std::hex << codePoint;
    }
}

TEST (IconGlyphs, DrawnGlyphInkIsCentredInItsArea)
{
    struct Case
    {
        float height;
        juce::Rectangle<float> area;
    };
    // Three glyph heights in areas of different sizes and offsets; the last area fills the whole
    // 64 by 48 image.
    const Case cases[] = { { 13.0f, { 4.0f, 6.0f, 20.0f, 18.0f } },
                           { 20.0f, { 10.0f, 3.0f, 44.0f, 30.0f } },
                           { 30.0f, { 0.0f, 0.0f, 64.0f, 48.0f } } };

    for (const auto& c : cases)
    {
        for (const auto codePoint : IconGlyphs::all)
        {
            const auto image = paintImage (64, 48,
                                           [&] (juce::Graphics& g)
                                           {
                                               g.setColour (juce::Colours::white);
                                               drawIconGlyph (g, codePoint, c.height, c.area);
                                           });
            const auto ink = inkBoundsByAlpha (image, 32);
            ASSERT_FALSE (ink.isEmpty()) << std::hex << codePoint;
            // The ink may spill at most one pixel past the area, and its centre must lie within
            // two pixels of the area's centre on each axis.
            EXPECT_TRUE (c.area.expanded (1.0f).contains (ink.toFloat())) << std::hex << codePoint;
            EXPECT_NEAR (inkCentre (ink).x, c.area.getCentreX(), 2.0f) << std::hex << codePoint << " at " << c.height;
            EXPECT_NEAR (inkCentre (ink).y, c.area.getCentreY(), 2.0f) << std::hex << codePoint << " at " << c.height;
        }
    }
}
