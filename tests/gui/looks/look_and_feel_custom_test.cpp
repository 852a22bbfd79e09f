/*
 * Checks LookAndFeelCustom by painting widgets, or calling its drawing and sizing methods, and
 * then reading pixels or returned sizes. The fixture makes the look the process-wide default for
 * each test and clears it at teardown, so fonts and components that fall back to the default use
 * it. Three helpers reduce a painted image to a number or a mask: the strongest red ink, the
 * strongest alpha, and which columns hold ink at or above an alpha threshold. Several tests call
 * setScale before painting, so each case's result depends on the scale set just before it.
 */
#include "gui/looks/LookAndFeelCustom.h"
#include "gui/resources/BinaryData.h"
#include "gui/text/SharedTypefaces.h"
#include "tests/gui/support/GuiTestSupport.h"

#include <gtest/gtest.h>

using namespace juce;

namespace
{
struct LookFixture : ::testing::Test
{
    LookAndFeelCustom look;

    // Fonts named after other faces resolve through the default look.
    LookFixture() { LookAndFeel::setDefaultLookAndFeel (&look); }
    // The default is cleared in the destructor body, which runs before the look member is
    // destroyed, so the global default never points at a destroyed look.
    ~LookFixture() override { LookAndFeel::setDefaultLookAndFeel (nullptr); }
};

// The alpha-weighted red of the brightest pixel: the ink of red text.
int maxPremultipliedRed (const Image& image)
{
    int best = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // Red is weighted by alpha, so faint edge pixels count less: a pixel with red 255 and
            // alpha 128 gives 255 * 128 / 255 = 128.
            best = jmax (best, p.getRed() * p.getAlpha() / 255);
        }
    return best;
}

int maxAlpha (const Image& image)
{
    int best = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            best = jmax (best, (int) image.getPixelAt (x, y).getAlpha());
    return best;
}

// Columns holding any pixel with at least that alpha.
std::vector<bool> inkedColumns (const Image& image, int minAlpha = 40)
{
    // There is one flag per column, and each stays false until a pixel in that column reaches
    // minAlpha. An image with no columns gives an empty vector.
    std::vector<bool> columns ((size_t) image.getWidth(), false);
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() >= minAlpha)
                columns[(size_t) x] = true;
    return columns;
}
}   // namespace

TEST_F (LookFixture, DisplayImageAndCapsFollowTheScaleExactly)
{
    struct Case
    {
        float scale;
        const char* image;
        int cap;
    };

    // The cap width is ten pixels times the scale, with 12.5 landing on 13. Scales 1.25 and 1.5
    // use their own images, while 1.1 reuses the plain one.
    const Case cases[] = { { 1.0f, "touch_display_background_png", 10 },
                           { 1.1f, "touch_display_background_png", 11 },
                           { 1.25f, "touch_display_background_125_png", 13 },
                           { 1.5f, "touch_display_background_150_png", 15 } };

    for (const auto& c : cases)
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource (c.image, size);
        ASSERT_NE (data, nullptr) << c.image;
        const auto source = ImageFileFormat::loadFrom (data, (size_t) size);
        ASSERT_TRUE (source.isValid());

        look.setScale (c.scale);
        ComboBox box;
        box.setLookAndFeel (&look);
        // The box is ten rows taller than the image, so the rows below the image can be checked
        // for emptiness.
        box.setBounds (0, 0, 200, source.getHeight() + 10);
        const auto drawn = GuiTestSupport::paintComponent (box);
        box.setLookAndFeel (nullptr);

        // Caps are copied pixel for pixel from the image's own edges; below it nothing is drawn.
        const auto iw = source.getWidth();
        for (int y = 0; y < source.getHeight(); ++y)
            for (int x = 0; x < c.cap; ++x)
            {
                EXPECT_EQ (drawn.getPixelAt (x, y), source.getPixelAt (x, y)) << c.scale << " left " << x << "," << y;
                // The right cap is mirrored: drawn column 199 - x must equal image column iw - 1 -
                // x, so x 0 compares the last column of both.
                EXPECT_EQ (drawn.getPixelAt (199 - x, y), source.getPixelAt (iw - 1 - x, y))
                    << c.scale << " right " << x << "," << y;
            }

        // Every seventh column, two rows below the image, must be fully transparent.
        for (int x = 0; x < 200; x += 7)
            EXPECT_EQ (drawn.getPixelAt (x, source.getHeight() + 2).getAlpha(), 0) << c.scale;
    }
}

TEST_F (LookFixture, ButtonOutlineContrastsWithItsPerceivedBrightness)
{
    struct Case
    {
        uint32 colour;
        bool darkOutline;
    };

    // 0x80 and 0x7f are neighbouring greys, 128 and 127 per channel, and the outline must flip
    // from dark to light between them.
    for (const auto& c : { Case { 0xff808080, true }, Case { 0xff7f7f7f, false } })
    {
        TextButton button;
        button.setBounds (0, 0, 80, 30);
        const auto image = GuiTestSupport::paintImage (
            80, 30, [&] (Graphics& g) { look.drawButtonBackground (g, button, Colour (c.colour), false, false); });

        // The 1.4-pixel stroke centred on x 2 covers 0.7 of column 1.
        const auto outline = image.getPixelAt (1, 15);
        EXPECT_NEAR (outline.getAlpha(), 0.4 * 0.7 * 255, 6);
        // A dark outline has red near 0 and a light one near 255.
        EXPECT_NEAR (outline.getRed(), c.darkOutline ? 0 : 255, 4);

        // The body keeps its grey: a grey has no saturation to lose.
        const auto body = image.getPixelAt (40, 15);
        EXPECT_EQ (body.getRed(), body.getBlue());
        // Masking with 0xff keeps the lowest byte, which is the blue channel of the ARGB value:
        // 128 or 127. The grey body must keep that value within one step.
        EXPECT_NEAR (body.getRed(), (int) (c.colour & 0xff), 1);
    }
}

TEST_F (LookFixture, PopupItemsSizeThemselvesFromTheScaledFont)
{
    struct Case
    {
        float scale;
        bool separator;
        int standardHeight, width, height;
    };

    // Measures the test string in the shared regular font and rounds it up to whole pixels, so the
    // expected widths follow the font actually used.
    const auto textWidth = [] (float height)
    { return (int) std::ceil (getRegularFont (height).getStringWidthFloat ("Preset name")); };

    // At scale 1, a text item is the string width plus 42 and is 21 high, whether the standard
    // height is 30 or 0. At 1.5 the font is 21, the padding 64 and the height 32. Separators are
    // 50 wide, and 10 high at scale 1 but 12 at 1.5.
    const Case cases[] = { { 1.0f, false, 30, textWidth (14.0f) + 42, 21 },
                           { 1.0f, false, 0, textWidth (14.0f) + 42, 21 },
                           { 1.5f, false, 30, textWidth (21.0f) + 64, 32 },
                           { 1.0f, true, 0, 50, 10 },
                           { 1.5f, true, 25, 50, 12 } };

    for (const auto& c : cases)
    {
        look.setScale (c.scale);
        // Starting at -1 makes an output the call never writes fail the comparison.
        int width = -1, height = -1;
        look.getIdealPopupMenuItemSize ("Preset name", c.separator, c.standardHeight, width, height);
        EXPECT_EQ (width, c.width) << c.scale << " " << c.separator;
        EXPECT_EQ (height, c.height) << c.scale << " " << c.separator;
    }
}

TEST_F (LookFixture, TenPixelToggleHasItsBoxAtFourAndTextFromEleven)
{
    ToggleButton toggle ("Mono");
    toggle.setLookAndFeel (&look);
    toggle.setBounds (0, 0, 80, 10);
    toggle.setToggleState (true, dontSendNotification);
    // The toggle is painted while on, so the ticked box adds ink.
    const auto columns = inkedColumns (GuiTestSupport::paintComponent (toggle));
    toggle.setLookAndFeel (nullptr);

    // The 6 x 6 box starts at x 4 (its outline reaches half a pixel further out)
    // and ends before x 10; the text starts at x 11 or a little after.
    int firstInk = -1, firstTextInk = -1;
    // One pass finds both the first inked column and the first inked column at or past x 10. If
    // ink starts at 3 and the text at 11, they come out as 3 and 11.
    for (int x = 0; x < 80; ++x)
    {
        if (columns[(size_t) x] && firstInk < 0)
            firstInk = x;
        if (columns[(size_t) x] && x >= 10 && firstTextInk < 0)
            firstTextInk = x;
    }

    EXPECT_GE (firstInk, 3);
    EXPECT_LE (firstInk, 4);
    // Column 10 must be blank, leaving a gap between the box and the text.
    EXPECT_FALSE (columns[10]);
    EXPECT_GE (firstTextInk, 11);
    EXPECT_LE (firstTextInk, 13);
}

TEST_F (LookFixture, OnlyTheHorizontalBarGetsASeeThroughTextBox)
{
    look.setScale (1.5f);

    for (const auto style : { Slider::LinearBar, Slider::LinearBarVertical, Slider::LinearHorizontal })
    {
        Slider slider (style, Slider::TextBoxBelow);
        slider.setColour (Slider::textBoxBackgroundColourId, Colour (0xff203040));
        // The unique_ptr owns the returned label, which is freed at the end of each iteration.
        std::unique_ptr<Label> box (look.createSliderTextBox (slider));

        const auto isBar = style == Slider::LinearBar;
        EXPECT_EQ (box->findColour (Label::backgroundColourId),
                   isBar ? Colours::transparentBlack : Colour (0xff203040));
        // 178.5 is 0.7 of 255: the bar's editor background is 70 % opaque, while the other styles
        // stay fully opaque.
        EXPECT_NEAR (box->findColour (TextEditor::backgroundColourId).getAlpha(), isBar ? 178.5 : 255, 1);
        EXPECT_EQ (box->findColour (TextEditor::textColourId), Colour (0xff000000));
        // At scale 1.5, every style gets a box 75 wide and 30 high.
        EXPECT_EQ (box->getWidth(), 75);
        EXPECT_EQ (box->getHeight(), 30);
    }
}

TEST_F (LookFixture, DisabledLabelsHalveTheirShadowAndTextAlpha)
{
    struct Case
    {
        bool enabled;
        int shadowAlpha, textRed;
    };

    // Disabling halves both values: shadow alpha 0x80 (128) drops to 0x40 (64), and red text ink
    // drops from 255 to 128.
    for (const auto& c : { Case { true, 0x80, 255 }, Case { false, 0x40, 128 } })
    {
        Label label ({}, "MMMM");
        label.setLookAndFeel (&look);
        label.setBounds (0, 0, 100, 30);
        label.setEnabled (c.enabled);

        // A see-through text colour leaves only the shadow.
        label.setColour (Label::textColourId, Colours::transparentWhite);
        EXPECT_NEAR (maxAlpha (GuiTestSupport::paintComponent (label)), c.shadowAlpha, 6) << c.enabled;

        label.setColour (Label::textColourId, Colours::red);
        EXPECT_NEAR (maxPremultipliedRed (GuiTestSupport::paintComponent (label)), c.textRed, 6) << c.enabled;
        label.setLookAndFeel (nullptr);
    }
}

TEST_F (LookFixture, AnyFontNameResolvesToTheEmbeddedRegularFace)
{
    for (const auto* name : { "Arial", "Times New Roman", "Open Sans" })
        for (const auto style : { Font::plain, Font::bold, Font::italic })
            EXPECT_EQ (look.getTypefaceForFont (Font (name, 14.0f, style))->getName(), "Open Sans") << name;

    Component window;
    // The look creates no drop shadower for a window.
    EXPECT_EQ (look.createDropShadowerForComponent (window), nullptr);
}
