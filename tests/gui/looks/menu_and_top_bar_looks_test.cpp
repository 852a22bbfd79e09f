/*
 * Tests the context-menu look and the toolbar looks, using pixel probes on painted images and the
 * sizes and fonts their methods return. paintItem, paintToggle and StyledToggle wrap the calls, so
 * each test sets only the flags it cares about; StyledToggle attaches its look on construction and
 * detaches it on destruction. maxAlpha and darkestRed give countPixels a predicate that always
 * returns false, using it only to walk the pixels. differingPixels counts the positions where two
 * images disagree. The toolbar tests change the scale with setScale and compare a toggle's on and
 * off paints.
 */
#include "gui/looks/LookAndFeelContextMenu.h"
#include "gui/looks/LookAndFeelToolbar.h"
#include "gui/looks/LookAndFeelToolbarAB.h"
#include "gui/looks/LookAndFeelToolbarBA.h"
#include "gui/looks/LookAndFeelToolbarSymbol.h"
#include "gui/text/IconGlyphs.h"
#include "gui/text/SharedTypefaces.h"
#include "tests/gui/looks/LookProbes.h"

#include <gtest/gtest.h>

using namespace GuiTestSupport;

namespace
{
// Draws one item that is not a separator and not ticked, with no shortcut text, icon or colour
// override, into an image the size of the area.
juce::Image paintItem (LookAndFeelContextMenu& look, juce::Rectangle<int> area, bool active, bool highlighted,
                       bool hasSubMenu, const juce::String& text)
{
    return paintImage (area.getWidth(), area.getHeight(),
                       [&] (juce::Graphics& g) {
                           look.drawPopupMenuItem (g, area, false, active, highlighted, false, hasSubMenu, text, {},
                                                   nullptr, nullptr);
                       });
}

int maxAlpha (const juce::Image& image)
{
    int most = 0;
    // Nothing is ever counted here; only the running maximum in most matters.
    countPixels (image, image.getBounds(),
                 [&] (juce::Colour c)
                 {
                     most = juce::jmax (most, (int) c.getAlpha());
                     return false;
                 });
    return most;
}

int darkestRed (const juce::Image& image, juce::Rectangle<int> area)
{
    int darkest = 255;
    countPixels (image, area,
                 [&] (juce::Colour c)
                 {
                     darkest = juce::jmin (darkest, (int) c.getRed());
                     return false;
                 });
    return darkest;
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    return countPixels (a, a.getBounds(),
                        [&, index = 0] (juce::Colour c) mutable
                        {
                            // The running index is split by a's width into column and row: with
                            // width 160, index 325 is x 5, y 2.
                            const auto x = index % a.getWidth();
                            const auto y = index++ / a.getWidth();
                            return c != pixelAt (b, x, y);
                        });
}

struct StyledToggle : juce::ToggleButton
{
    StyledToggle (juce::LookAndFeel& look, const juce::String& buttonText, int width = 80, int height = 26)
        : juce::ToggleButton (buttonText)
    {
        setLookAndFeel (&look);
        setSize (width, height);
    }

    // Detaches the look, so the look stays attached only while this toggle exists.
    ~StyledToggle() override { setLookAndFeel (nullptr); }
};

juce::Image paintToggle (juce::LookAndFeel& look, juce::ToggleButton& toggle)
{
    // Draws neither highlighted nor pressed, so only the toggle state and the text can change the
    // result.
    return paintImage (toggle.getWidth(), toggle.getHeight(),
                       [&] (juce::Graphics& g) { look.drawToggleButton (g, toggle, false, false); });
}
}   // namespace

//==============================================================================
TEST (LookAndFeelContextMenu, SeparatorIsTwoRowsAcrossTheMiddleInsetByFour)
{
    LookAndFeelContextMenu look;
    const auto image = paintImage (
        100, 10,
        [&] (juce::Graphics& g) {
            // The separator and active flags are set. The item is 10 high, so its middle rows are
            // 4 and 5.
            look.drawPopupMenuItem (g, { 0, 0, 100, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
        });

    EXPECT_EQ (pixelAt (image, 50, 4), juce::Colour (0x20000000));
    EXPECT_EQ (pixelAt (image, 50, 5), juce::Colour (0x10ffffff));
    // All ink of alpha 1 or more falls in a box 92 wide starting at x 4, which is four in from
    // both sides of 100, and two rows tall.
    EXPECT_EQ (inkBoundsByAlpha (image, 1), juce::Rectangle<int> (4, 4, 92, 2));
}

TEST (LookAndFeelContextMenu, StandardItemHeightThirteenGivesFifteenPixelItems)
{
    LookAndFeelContextMenu look;
    int width = 0, height = 0;
    look.getIdealPopupMenuItemSize ("Copy state", false, 13, width, height);
    EXPECT_EQ (height, 15);
    // The width is the string's width in the 10-point regular font plus 30.
    EXPECT_EQ (width, getRegularFont (10.0f).getStringWidth ("Copy state") + 30);
}

TEST (LookAndFeelContextMenu, InactiveItemsDrawAtThreeTenthsEvenWhenHighlighted)
{
    LookAndFeelContextMenu look;
    const juce::Rectangle<int> area (0, 0, 160, 21);

    const auto active = paintItem (look, area, true, false, false, "Paste state");
    const auto inactive = paintItem (look, area, false, false, false, "Paste state");
    // The strongest alpha of the inactive item divided by that of the active one must be about
    // 0.3, within 0.02.
    EXPECT_NEAR ((float) maxAlpha (inactive) / (float) maxAlpha (active), 0.3f, 0.02f);

    const auto highlighted = paintItem (look, area, false, true, false, "Paste state");
    // When highlighted, the item fills its inside with e0e0e0 but leaves the corner pixel clear.
    EXPECT_EQ (pixelAt (highlighted, 2, 2), juce::Colour (0xffe0e0e0));
    EXPECT_EQ (pixelAt (highlighted, 0, 0).getAlpha(), 0);
    // Reducing the area by one skips the edge. The text's darkest red must stay between 0x98 and
    // 0xd0, so it is faded but still visible on the highlight.
    const auto darkest = darkestRed (highlighted, area.reduced (1));
    EXPECT_LT (darkest, 0xd0);
    EXPECT_GE (darkest, 0x98);
}

TEST (LookAndFeelContextMenu, SectionHeaderIsSemiBoldAndSitsInTheTopFourFifths)
{
    LookAndFeelContextMenu look;
    const auto paint = [&] (juce::Graphics& g) { look.drawPopupMenuSectionHeader (g, { 0, 0, 200, 30 }, "Presets"); };

    const auto fonts = fontsUsedBy (paint);
    ASSERT_FALSE (fonts.empty());
    // The last font used while painting must share its typeface with the 14-point semi-bold font.
    EXPECT_EQ (fonts.back().getTypefacePtr(), getSemiBoldFont (14.0f).getTypefacePtr());

    const auto ink = inkBoundsByAlpha (paintImage (200, 30, paint), 64);
    // Ink of alpha 64 or more must end between rows 20 and 24, where 24 is four fifths of the
    // 30-pixel height, and start at least 4 in.
    EXPECT_LE (ink.getBottom(), 24);
    EXPECT_GE (ink.getBottom(), 20);
    EXPECT_GE (ink.getX(), 4);
}

TEST (LookAndFeelContextMenu, SubMenuItemEndsWithAFilledRightPointingTriangle)
{
    LookAndFeelContextMenu look;
    const auto image = paintItem (look, { 0, 0, 160, 21 }, true, false, true, {});
    // Only strong ink, at alpha 128 or more, is counted, so faint edges do not widen the
    // triangle's bounds.
    const auto triangle = inkBoundsByAlpha (image, 128);

    ASSERT_FALSE (triangle.isEmpty());
    EXPECT_GT (triangle.getX(), 140);
    EXPECT_LE (triangle.getRight(), 159);

    const auto columnHeight = [&] (int x) {
        return countPixels (image, { x, 0, 1, 21 }, [] (juce::Colour c) { return c.getAlpha() > 128; });
    };
    // The triangle's leftmost column must be taller than its rightmost, so it narrows to the
    // right, and its base must be at least 6 pixels tall.
    EXPECT_GT (columnHeight (triangle.getX()), columnHeight (triangle.getRight() - 1));
    EXPECT_GE (columnHeight (triangle.getX()), 6);
}

TEST (LookAndFeelContextMenu, ToggleShowsOnlyTextFromColumnTwentySixOnOrOff)
{
    LookAndFeelContextMenu look;
    StyledToggle toggle (look, "Show tooltips", 200, 20);
    toggle.setColour (juce::ToggleButton::textColourId, juce::Colours::black);

    const auto off = paintToggle (look, toggle);
    toggle.setToggleState (true, juce::dontSendNotification);
    const auto on = paintToggle (look, toggle);

    const auto text = inkBoundsByAlpha (off, 128);
    EXPECT_GE (text.getX(), 26);
    EXPECT_LE (text.getX(), 28);
    // No pixel changes when the toggle turns on, so this look draws no tick box.
    EXPECT_EQ (differingPixels (on, off), 0);
}

//==============================================================================
TEST (LookAndFeelToolbar, ToggleThatIsOnKeepsThePressedDarkerBody)
{
    LookAndFeelToolbar look;
    StyledToggle toggle (look, {});

    const auto off = paintToggle (look, toggle);
    toggle.setToggleState (true, juce::dontSendNotification);
    const auto on = paintToggle (look, toggle);

    // When on, the body at (40, 8) is more than 15 steps darker in red than when off.
    EXPECT_LT (pixelAt (on, 40, 8).getRed(), pixelAt (off, 40, 8).getRed() - 15);
}

TEST (LookAndFeelToolbar, StateAndGlyphTogglesIgnoreTheToggleStateInTheirBodies)
{
    LookAndFeelToolbarAB ab;
    LookAndFeelToolbarBA ba;
    LookAndFeelToolbarSymbol symbol;

    for (auto* look : { (LookAndFeelToolbar*) &ab, (LookAndFeelToolbar*) &ba, (LookAndFeelToolbar*) &symbol })
    {
        StyledToggle toggle (*look,
                             look == &symbol ? juce::String::charToString (IconGlyphs::question) : juce::String());
        toggle.setColour (juce::TextButton::textColourOnId, juce::Colours::white);

        const auto off = paintToggle (*look, toggle);
        toggle.setToggleState (true, juce::dontSendNotification);
        const auto on = paintToggle (*look, toggle);

        // Each look must paint exactly the same on and off.
        EXPECT_EQ (differingPixels (on, off), 0);
    }
}

TEST (LookAndFeelToolbar, DisabledBodyIsDimmerWithAHalfTransparentRim)
{
    LookAndFeelToolbar look;
    juce::TextButton button;
    button.setSize (80, 26);

    const auto paint = [&] {
        return paintImage (80, 26,
                           [&] (juce::Graphics& g) { look.drawButtonBackground (g, button, {}, false, false); });
    };

    const auto enabled = paint();
    button.setEnabled (false);
    const auto disabled = paint();

    // The base 0xff666666 at half brightness inside; the rim's top keeps its colour at half alpha.
    EXPECT_NEAR (pixelAt (disabled, 40, 8).getRed(), pixelAt (enabled, 40, 8).getRed() / 2, 3);
    EXPECT_NEAR (pixelAt (disabled, 78, 1).getAlpha(), pixelAt (enabled, 78, 1).getAlpha() / 2, 3);
    // The rim pixel at (78, 1) halves its alpha but keeps its red.
    EXPECT_EQ (pixelAt (disabled, 78, 1).getRed(), pixelAt (enabled, 78, 1).getRed());
}

TEST (LookAndFeelToolbarSymbol, GlyphHeightsAtScaleOneAndAQuarter)
{
    LookAndFeelToolbarSymbol look;
    look.setScale (1.25f);

    // Each expected height is the scale times a base size: carets, arrow and heart give 12.5 = 10
    // x 1.25, and the black tie gives 16.25 = 13 x 1.25.
    const std::pair<int, float> cases[] = { { IconGlyphs::caretUp, 12.5f },   { IconGlyphs::caretDown, 12.5f },
                                            { IconGlyphs::arrowLeft, 12.5f }, { IconGlyphs::heart, 12.5f },
                                            { IconGlyphs::question, 15.5f },  { IconGlyphs::cog, 15.5f },
                                            { IconGlyphs::blackTie, 16.25f } };

    for (const auto& [codePoint, height] : cases)
    {
        StyledToggle toggle (look, juce::String::charToString ((juce::juce_wchar) codePoint));
        // lastFontHeight reports the height of the last font used by the drawing call.
        EXPECT_FLOAT_EQ (lastFontHeight ([&] (juce::Graphics& g) { look.drawToggleButton (g, toggle, false, false); }),
                         height)
            << std::hex << codePoint;
    }
}

TEST (LookAndFeelToolbar, TooltipsStartBelowRightOfTheMouseAndStayInsideTheParent)
{
    LookAndFeelToolbar look;
    const juce::Rectangle<int> parent (0, 0, 800, 600);
    const juce::String tip = "Copies the current state to the other one";

    for (const auto& [scale, offset] : { std::pair { 1.0f, 10 }, { 1.5f, 15 } })
    {
        look.setScale (scale);
        const auto inMiddle = look.getTooltipBounds (tip, { 300, 200 }, parent);
        // The box's corner sits down and to the right of the mouse: (310, 210) for a mouse at
        // (300, 200) at scale 1, and an offset of 15 at scale 1.5.
        EXPECT_EQ (inMiddle.getPosition(), juce::Point<int> (300 + offset, 200 + offset)) << scale;

        // Near the parent's bottom-right corner, the box must move to stay inside the parent
        // without getting narrower.
        const auto nearCorner = look.getTooltipBounds (tip, { 795, 595 }, parent);
        EXPECT_TRUE (parent.contains (nearCorner)) << scale;
        EXPECT_EQ (nearCorner.getWidth(), inMiddle.getWidth());
    }
}

TEST (LookAndFeelToolbar, StateButtonShowsTheActiveLetterBrighter)
{
    LookAndFeelToolbarAB ab;
    LookAndFeelToolbarBA ba;

    for (const auto& [look, aBrighter] :
         { std::pair { (LookAndFeelToolbar*) &ab, true }, { (LookAndFeelToolbar*) &ba, false } })
    {
        StyledToggle toggle (*look, {}, 60, 26);
        const auto image = paintToggle (*look, toggle);
        // The left half from x 4 and the right half from x 30 each hold one letter, and the
        // brightest red in each shows which letter is lit.
        const auto a = brightestRed (image, { 4, 4, 26, 18 });
        const auto b = brightestRed (image, { 30, 4, 26, 18 });

        // AB lights the left letter above 240 and keeps the right one below 200; BA swaps them.
        EXPECT_GT (aBrighter ? a : b, 240);
        EXPECT_LT (aBrighter ? b : a, 200);
    }
}
