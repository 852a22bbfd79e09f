/*
 * Tests the overlay, overlay button, big label, context menu, toolbar, symbol, checkbox and text
 * field looks by measuring fonts, sizes and painted pixels at interface scales 1, 1.25 and 1.5.
 * Styled attaches a look to any component for as long as the component lives. DefaultLook makes a
 * look the global default for a scope, which the alert windows draw with. Looks holds one instance
 * each of five scalable looks and sets all their scales at once. The scale table runs each
 * measuring lambda after setScale, so every lambda reads the looks at call time.
 */
#include "gui/looks/LfBubbleTextEditor.h"
#include "gui/looks/LfTextEditor.h"
#include "gui/looks/LookAndFeelBigLabel.h"
#include "gui/looks/LookAndFeelContextMenu.h"
#include "gui/looks/LookAndFeelOverlay.h"
#include "gui/looks/LookAndFeelOverlayButton.h"
#include "gui/looks/LookAndFeelOverlayCheckbox.h"
#include "gui/looks/LookAndFeelOverlaySymbol.h"
#include "gui/looks/LookAndFeelToolbar.h"
#include "gui/text/IconGlyphs.h"
#include "gui/text/SharedTypefaces.h"
#include "tests/gui/looks/LookProbes.h"

#include <gtest/gtest.h>

using namespace GuiTestSupport;

namespace
{
// Wraps a single code point as a one-character string to use as button text.
juce::String glyph (int codePoint) { return juce::String::charToString ((juce::juce_wchar) codePoint); }

/** A component that uses the look until the test ends. */
template <typename ComponentType>
struct Styled : ComponentType
{
    // Any extra arguments go to the wrapped component's constructor, so Styled<juce::Label> (look,
    // 200, 40, "name", "text") builds a label named name.
    template <typename... Args>
    Styled (juce::LookAndFeel& look, int width, int height, Args&&... args)
        : ComponentType (std::forward<Args> (args)...)
    {
        this->setLookAndFeel (&look);
        this->setSize (width, height);
    }

    ~Styled() override { this->setLookAndFeel (nullptr); }
};

/** The editor makes the overlay look the default one, which alert windows draw with. */
struct DefaultLook
{
    explicit DefaultLook (juce::LookAndFeel& look) { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
    ~DefaultLook() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
};

struct Looks
{
    LookAndFeelOverlay overlay;
    LookAndFeelOverlayButton overlayButton;
    LookAndFeelBigLabel bigLabel;
    LookAndFeelContextMenu contextMenu;
    LookAndFeelToolbar toolbar;

    void setScale (float scale)
    {
        // Each cast selects the look's ScalableLookAndFeel base, so one loop covers all five.
        for (ScalableLookAndFeel* look :
             { (ScalableLookAndFeel*) &overlay, (ScalableLookAndFeel*) &overlayButton, (ScalableLookAndFeel*) &bigLabel,
               (ScalableLookAndFeel*) &contextMenu, (ScalableLookAndFeel*) &toolbar })
            look->setScale (scale);
    }
};

juce::Button* findButton (juce::Component& parent, const juce::String& text)
{
    // Only direct children are searched. The first button whose text matches exactly wins, and no
    // match returns nullptr.
    for (auto* child : parent.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;

    return nullptr;
}

int idealHeight (juce::LookAndFeel& look, bool separator, int standardHeight, bool wantWidth = false)
{
    int width = 0, height = 0;
    look.getIdealPopupMenuItemSize ("Item", separator, standardHeight, width, height);
    // With wantWidth set, the width is returned instead, which is how the table measures separator
    // widths.
    return wantWidth ? width : height;
}

int separatorInk (juce::LookAndFeel& look)
{
    const auto image = paintImage (
        200, 10,
        [&] (juce::Graphics& g) {
            look.drawPopupMenuItem (g, { 0, 0, 200, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
        });
    // Returns the left edge of ink with alpha 16 or more, which is the separator's inset from x 0.
    return inkBoundsByAlpha (image, 16).getX();
}
}   // namespace

//==============================================================================
TEST (LookScaledValues, SizesFollowTheInterfaceScaleAsTruncatedOrRoundedPixels)
{
    Looks looks;
    Styled<juce::ComboBox> box (looks.overlay, 100, 20);
    // A plain label that positionComboBoxText places; the rows read its bounds after each call.
    juce::Label label;

    struct Row
    {
        const char* what;
        std::function<float()> measure;
        float at100, at125, at150;
    };

    // Expected values are a base times the scale, rounded to whole pixels or left as floats. Alert
    // buttons go 22, then 27.5 to 28, then 33; separator width goes 62.5 to 63; a text item goes
    // 18, then 22.5 to 23, then 27. Context menu items go 26.25 to 26 and 31.5 to 32, while the
    // context menu inset stays 4.
    const Row rows[] = {
        { "overlay alert button height", [&] { return (float) looks.overlay.getAlertWindowButtonHeight(); }, 22, 28,
          33 },
        { "overlay separator width", [&] { return (float) idealHeight (looks.overlay, true, 0, true); }, 50, 63, 75 },
        { "overlay text item height", [&] { return (float) idealHeight (looks.overlay, false, 0); }, 18, 23, 27 },
        { "overlay combo text margin",
          [&]
          {
              looks.overlay.positionComboBoxText (box, label);
              // The margin is the box width minus the label width: 2 at scale 1, and 2.5 becomes 3
              // at 1.25.
              return (float) (box.getWidth() - label.getWidth());
          },
          2, 3, 3 },
        { "overlay menu font", [&] { return looks.overlay.getPopupMenuFont().getHeight(); }, 14, 17.5f, 21 },
        { "overlay button text font",
          [&]
          {
              // The button lives only inside the lambda, so a fresh one is drawn at each scale.
              Styled<juce::TextButton> button (looks.overlayButton, 100, 30, "Ok");
              return lastFontHeight ([&] (juce::Graphics& g)
                                     { looks.overlayButton.drawButtonText (g, button, false, false); });
          },
          14, 17.5f, 21 },
        { "big label font",
          [&]
          {
              Styled<juce::Label> title (looks.bigLabel, 200, 40, "title", "Title");
              return lastFontHeight ([&] (juce::Graphics& g) { looks.bigLabel.drawLabel (g, title); });
          },
          24, 30, 36 },
        { "context menu font", [&] { return looks.contextMenu.getPopupMenuFont().getHeight(); }, 14, 17.5f, 21 },
        { "context menu item height", [&] { return (float) idealHeight (looks.contextMenu, false, 0); }, 21, 26, 32 },
        { "context menu separator inset", [&] { return (float) separatorInk (looks.contextMenu); }, 4, 4, 4 },
        { "top-bar separator inset", [&] { return (float) separatorInk (looks.toolbar); }, 15, 19, 23 },
        { "top-bar item height", [&] { return (float) idealHeight (looks.toolbar, false, 13); }, 21, 26, 32 },
        { "top-bar preset text x",
          [&]
          {
              looks.toolbar.positionComboBoxText (box, label);
              // The preset text starts 8 in at scale 1, 10 at 1.25 and 12 at 1.5.
              return (float) label.getX();
          },
          8, 10, 12 },
        { "top-bar preset text margin",
          [&]
          {
              looks.toolbar.positionComboBoxText (box, label);
              return (float) (box.getWidth() - label.getWidth());
          },
          16, 20, 24 },
        { "top-bar tooltip offset",
          [&] {
              // The parent area is empty. The box's x minus the mouse's 100 gives the offset: at
              // 1.25 the 12.5 comes out as 13.
              return (float) looks.toolbar.getTooltipBounds ("Undo", { 100, 100 }, {}).getX() - 100.0f;
          },
          10, 13, 15 },
        { "top-bar tooltip extra width",
          [&]
          {
              const auto layout = looks.toolbar.layoutTooltipText ("Undo", juce::Colours::black);
              // The extra width is the tooltip bounds' width minus the laid-out text width
              // truncated to int: 16 at scale 1.
              return (float) (looks.toolbar.getTooltipBounds ("Undo", {}, {}).getWidth() - (int) layout.getWidth());
          },
          16, 20, 24 },
        { "top-bar tooltip extra height",
          [&]
          {
              const auto layout = looks.toolbar.layoutTooltipText ("Undo", juce::Colours::black);
              // The extra height is measured the same way: 8 at scale 1, half the extra width.
              return (float) (looks.toolbar.getTooltipBounds ("Undo", {}, {}).getHeight() - (int) layout.getHeight());
          },
          8, 10, 12 },
    };

    for (const auto& row : rows)
    {
        // Each row is checked at all three scales in turn, and setScale reaches every look before
        // the measure runs.
        for (const auto& [scale, expected] :
             { std::pair { 1.0f, row.at100 }, { 1.25f, row.at125 }, { 1.5f, row.at150 } })
        {
            looks.setScale (scale);
            EXPECT_FLOAT_EQ (row.measure(), expected) << row.what << " at scale " << scale;
        }
    }
}

//==============================================================================
TEST (LookAndFeelOverlay, ToggleShowsARoundTickBoxAndTextFromItsScaledColumn)
{
    LookAndFeelOverlay look;
    look.setScale (1.25f);
    // The toggle is switched on so that the box draws its dot.
    Styled<juce::ToggleButton> toggle (look, 200, 26, "Check for updates");
    toggle.setToggleState (true, juce::dontSendNotification);

    const auto image = paintComponent (toggle);
    // Box ink is any alpha in the first 24 columns. Text ink is alpha 64 or more from column 22,
    // shifted back by 22 into image coordinates.
    const auto box = inkBoundsByAlpha (image.getClippedImage ({ 0, 0, 24, 26 }), 1);
    const auto text = inkBoundsByAlpha (image.getClippedImage ({ 22, 0, 178, 26 }), 64).translated (22, 0);

    // Tick box (0, 2, 18.75, 18.75) grown by the scale on every side, its shadow reaching x 21.
    EXPECT_EQ (box.getX(), 1);
    EXPECT_EQ (box.getY(), 5);
    EXPECT_NEAR (box.getRight(), 21, 1);
    // At this scale, the text starts between x 27 and 29.
    EXPECT_GE (text.getX(), 27);
    EXPECT_LE (text.getX(), 29);

    // The black dot of the ticked box sits in its middle.
    EXPECT_TRUE (darkerThan (40) (pixelAt (image, 11, 14)));
}

TEST (LookAndFeelOverlay, TextButtonEmbossesItsTextAndPressesItDownOnePixel)
{
    LookAndFeelOverlay look;
    Styled<juce::TextButton> button (look, 120, 30, "Save");
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::red);

    // Strong red marks the text itself, and near-white pixels mark its emboss.
    const auto isRed = [] (juce::Colour c) { return c.getRed() > 180 && c.getGreen() < 90; };
    const auto isWhite = [] (juce::Colour c) { return c.getRed() > 0xf8 && c.getGreen() > 0xf8 && c.getBlue() > 0xf8; };
    // The probe area is four pixels in from each side, so the button's own rim lies outside it.
    const juce::Rectangle<int> inside (4, 4, 112, 21);

    const auto up = paintComponent (button);
    // setState gives the button its pressed look without any mouse event.
    button.setState (juce::Button::buttonDown);
    const auto down = paintComponent (button);

    const auto redUp = inkBounds (up.getClippedImage (inside), isRed);
    const auto whiteUp = inkBounds (up.getClippedImage (inside), isWhite);
    const auto redDown = inkBounds (down.getClippedImage (inside), isRed);

    ASSERT_FALSE (redUp.isEmpty());
    // The white emboss reaches exactly one row below the red text.
    EXPECT_EQ (whiteUp.getBottom(), redUp.getBottom() + 1);
    // When pressed, the red text moves down one pixel at both its top and its bottom.
    EXPECT_EQ (redDown.getY(), redUp.getY() + 1);
    EXPECT_EQ (redDown.getBottom(), redUp.getBottom() + 1);
}

TEST (LookAndFeelOverlay, ComboBodyStartsAtTheLabelsRightEdge)
{
    LookAndFeelOverlay look;
    Styled<juce::ComboBox> box (look, 100, 20);
    // Calling resized lays out the combo's label with the look before the label is read.
    box.resized();

    const auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    // The label fills the box less one pixel on each side, so its right edge is x 99.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (1, 1, 98, 18));

    const auto image = paintComponent (box);
    // Column 99, at the label's right edge, is painted, while column 0 stays clear.
    EXPECT_GT (pixelAt (image, 99, 10).getAlpha(), 0);
    EXPECT_EQ (pixelAt (image, 0, 10).getAlpha(), 0);
}

TEST (LookAndFeelOverlay, AlertHasAGradientBandAWhiteLineAndFadingShadowRows)
{
    struct Case
    {
        float scale;
        int whiteRow;
        std::vector<int> greysBelow;   // red channel of the rows under the white line, down to the plain body
        int buttonHeight;
    };

    // At scale 1 the white line is row 34 and buttons are 22 high. At 1.5 it is row 50 and buttons
    // are 33 high, with one more grey row before the body.
    const Case cases[] = { { 1.0f, 34, { 159, 206, 222, 238 }, 22 },
                           // At 1.5 the first shadow row lies half on the band's darker end.
                           { 1.5f, 50, { 149, 206, 218, 223, 238 }, 33 } };

    for (const auto& c : cases)
    {
        LookAndFeelOverlay look;
        look.setScale (c.scale);
        // Declared before the alert, so it outlives it: locals are destroyed in reverse order, and
        // the window is gone before the default is cleared.
        const DefaultLook asDefault (look);
        // Creates two buttons, Yes then No, with a question icon and no associated component.
        std::unique_ptr<juce::AlertWindow> alert (
            look.createAlertWindow ("Delete preset", "Delete the preset \"Warm\"?", "Yes", "No", {},
                                    juce::MessageBoxIconType::QuestionIcon, 2, nullptr));

        EXPECT_FALSE (alert->isOpaque());
        const auto image = paintComponent (*alert);
        // All row checks sample column 8.
        const int x = 8;

        EXPECT_EQ (pixelAt (image, x, c.whiteRow), juce::Colours::white) << c.scale;
        // Four rows above the white line, the band is more than 15 darker in red than at row 12,
        // so it darkens towards the line.
        EXPECT_LT (pixelAt (image, x, c.whiteRow - 4).getRed(), pixelAt (image, x, 12).getRed() - 15)
            << "band gradient at " << c.scale;

        for (size_t i = 0; i < c.greysBelow.size(); ++i)
            EXPECT_NEAR (pixelAt (image, x, c.whiteRow + 1 + (int) i).getRed(), c.greysBelow[i], 3)
                << "row " << i << " at " << c.scale;

        // No frame around the message (the window's hidden label for screen readers).
        for (auto* child : alert->getChildren())
        {
            if (dynamic_cast<juce::Label*> (child) != nullptr)
            {
                // Twenty rows below each label's top-left corner, the pixel must not be black.
                EXPECT_NE (pixelAt (image, child->getX(), child->getY() + 20), juce::Colours::black) << c.scale;
            }
        }

        ASSERT_EQ (alert->getNumButtons(), 2);
        ASSERT_NE (findButton (*alert, "Yes"), nullptr);
        // The button height matches the overlay alert button height in the scale table: 22 at
        // scale 1 and 33 at 1.5.
        EXPECT_EQ (findButton (*alert, "Yes")->getHeight(), c.buttonHeight);
    }
}

// The headline of a question grows with the scale as its message does: it kept JUCE's
// fixed size, so at 150 % it stood smaller than the message, at the top of the band.
TEST (LookAndFeelOverlay, AlertHeadlineGrowsWithTheScaleInsideItsBand)
{
    const std::pair<float, int> cases[] = { { 1.0f, 34 }, { 1.5f, 50 } };   // scale, the band's white line
    std::vector<int> heights;

    for (const auto& [scale, whiteRow] : cases)
    {
        LookAndFeelOverlay look;
        look.setScale (scale);
        const DefaultLook asDefault (look);
        std::unique_ptr<juce::AlertWindow> alert (look.createAlertWindow (
            "Deletion of local data", "Proceed?", "Yes", "No", {}, juce::MessageBoxIconType::QuestionIcon, 2, nullptr));

        const auto band = paintComponent (*alert).getClippedImage ({ 0, 0, alert->getWidth(), whiteRow });
        // Headline ink is opaque (alpha over 200) and dark (brightness under 0.3), and is searched
        // for only above the white line.
        const auto headline =
            inkBounds (band, [] (juce::Colour c) { return c.getAlpha() > 200 && c.getBrightness() < 0.3f; });
        ASSERT_FALSE (headline.isEmpty()) << scale;
        // At least two rows must separate the headline's bottom from the white line.
        EXPECT_LT (headline.getBottom(), whiteRow - 2) << scale;
        heights.push_back (headline.getHeight());
    }

    // From scale 1 to 1.5, the headline height must grow by a factor of 1.5, within 0.2.
    EXPECT_NEAR ((float) heights[1] / (float) heights[0], 1.5f, 0.2f) << heights[0] << " " << heights[1];
}

TEST (LookAndFeelOverlay, AlertButtonsAnswerToReturnAndEscapeAndTheirFirstLetters)
{
    LookAndFeelOverlay look;
    const DefaultLook asDefault (look);
    std::unique_ptr<juce::AlertWindow> alert (look.createAlertWindow (
        "Question", "Overwrite?", "Yes", "No", {}, juce::MessageBoxIconType::QuestionIcon, 2, nullptr));
    auto* yes = findButton (*alert, "Yes");
    auto* no = findButton (*alert, "No");
    ASSERT_NE (yes, nullptr);
    ASSERT_NE (no, nullptr);

    // Return and y trigger Yes, Escape and n trigger No, and No must not take Return.
    EXPECT_TRUE (yes->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (yes->isRegisteredForShortcut (juce::KeyPress ('y')));
    EXPECT_TRUE (no->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (no->isRegisteredForShortcut (juce::KeyPress ('n')));
    EXPECT_FALSE (no->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));

    // The answers the alert returns: 1 for the first button, 0 for the one that cancels.
    EXPECT_EQ (yes->getCommandID(), 1);
    EXPECT_EQ (no->getCommandID(), 0);
}

TEST (LookAndFeelOverlay, DialogTitleBarHasOnlyACloseButtonAtTheRightEnd)
{
    for (const auto scale : { 1.0f, 1.5f })
    {
        LookAndFeelOverlay look;
        look.setScale (scale);
        // All buttons are requested, yet the look leaves only the close button.
        juce::DocumentWindow window ("Settings", juce::Colours::grey, juce::DocumentWindow::allButtons, false);
        window.setLookAndFeel (&look);
        window.setTitleBarHeight (40);
        window.setSize (400, 300);

        auto* close = window.getCloseButton();
        ASSERT_NE (close, nullptr);
        EXPECT_EQ (close->getName(), "close");
        EXPECT_EQ (window.getMinimiseButton(), nullptr);
        EXPECT_EQ (window.getMaximiseButton(), nullptr);

        // 35 wide (the bar less an eighth) and 15 high (the bar / 2.6), a quarter of its
        // width plus trunc(3.5 x scale) in from the right, just above the bar's middle.
        const auto bar = window.getTitleBarArea();
        // The right gap is 8 plus trunc(3.5 x scale): 3 at scale 1, and trunc(5.25) = 5 at 1.5, so
        // at 1.5 the button's x is the bar's right edge minus 48.
        const auto rightGap = 8 + (scale == 1.0f ? 3 : 5);
        EXPECT_EQ (close->getBounds(), juce::Rectangle<int> (bar.getRight() - 35 - rightGap, bar.getY() + 14, 35, 15))
            << scale;
        // Detaches the look while both the window and the look still exist.
        window.setLookAndFeel (nullptr);
    }
}

//==============================================================================
TEST (LookAndFeelOverlaySymbol, GlyphHeightsAtScaleOneAndAQuarter)
{
    LookAndFeelOverlaySymbol look;
    look.setScale (1.25f);

    struct Case
    {
        bool toggle;
        int codePoint;
        float height;
    };

    // Toggles draw the caret and the arrow at 12.5 = 10 x 1.25 and the cog at 13.75 = 11 x 1.25.
    // Text buttons draw every glyph at 13.75.
    const Case cases[] = { { true, IconGlyphs::caretUp, 12.5f },
                           { true, IconGlyphs::arrowRight, 12.5f },
                           { true, IconGlyphs::cog, 13.75f },
                           { false, IconGlyphs::caretUp, 13.75f },
                           { false, IconGlyphs::trash, 13.75f } };

    for (const auto& c : cases)
    {
        // Both components are built for each case, and c.toggle chooses which one is drawn.
        Styled<juce::ToggleButton> toggle (look, 30, 30, glyph (c.codePoint));
        Styled<juce::TextButton> button (look, 30, 30, glyph (c.codePoint));
        const auto height = lastFontHeight (
            [&] (juce::Graphics& g)
            {
                if (c.toggle)
                    look.drawToggleButton (g, toggle, false, false);
                else
                    look.drawButtonText (g, button, false, false);
            });
        EXPECT_FLOAT_EQ (height, c.height) << std::hex << c.codePoint << (c.toggle ? " toggle" : " button");
    }
}

TEST (LookAndFeelOverlayCheckbox, TickedBoxShowsABlackCheckWithAShadowOnePixelRightAndDown)
{
    LookAndFeelOverlayCheckbox look;
    Styled<juce::ToggleButton> toggle (look, 200, 24, "");

    const auto unticked = paintImage (
        60, 40, [&] (juce::Graphics& g) { look.drawToggleButton (g, toggle, false, false); }, juce::Colours::white);
    toggle.setToggleState (true, juce::dontSendNotification);
    const auto ticked = paintImage (
        60, 40, [&] (juce::Graphics& g) { look.drawToggleButton (g, toggle, false, false); }, juce::Colours::white);

    // The body (0, 5, 15, 15) is the overlay control body: a white edge inside a grey rim.
    EXPECT_EQ (pixelAt (unticked, 7, 6), juce::Colours::white);
    // Row 6 near the top is pure white, while row 12 further inside is greyer.
    EXPECT_LT (pixelAt (unticked, 7, 12).getRed(), 0xf0);

    // The check drawn where it belongs (centred in (-9, -7, 35, 35) at height 13), alone
    // and with a faint copy one pixel right and down under it.
    const auto withCheck = [&] (bool shadow)
    {
        // Each call copies the unticked image, so every expected image shares its box.
        auto image = unticked.createCopy();
        juce::Graphics g (image);

        if (shadow)
        {
            // The shadow is drawn first, so the black check lies on top of it.
            g.setColour (juce::Colour (0x22000000));
            drawIconGlyph (g, IconGlyphs::check, 13.0f, { -8.0f, -6.0f, 35.0f, 35.0f });
        }

        g.setColour (juce::Colours::black);
        drawIconGlyph (g, IconGlyphs::check, 13.0f, { -9.0f, -7.0f, 35.0f, 35.0f });
        return image;
    };

    const auto differing = [] (const juce::Image& a, const juce::Image& b)
    {
        return countPixels (a, a.getBounds(),
                            [&, index = 0] (juce::Colour c) mutable
                            {
                                const auto x = index % a.getWidth();
                                const auto y = index++ / a.getWidth();
                                // Two pixels match when coloursMatch accepts them with a tolerance
                                // of 2.
                                return ! coloursMatch (c, b.getPixelAt (x, y), 2);
                            });
    };

    // Ticking changes more than 20 pixels. The result must match the check drawn with its shadow,
    // and differ in more than 5 pixels from the check alone, which shows the shadow is drawn.
    EXPECT_GT (differing (ticked, unticked), 20);
    EXPECT_EQ (differing (ticked, withCheck (true)), 0);
    EXPECT_GT (differing (ticked, withCheck (false)), 5);
}

TEST (TextFieldLooks, FieldsAreFlatWithNoOutlineOrBevel)
{
    LfTextEditor field;
    LfBubbleTextEditor bubble;
    // The plain field must be filled with 0xffeeeeee, and the bubble with white.
    const std::pair<juce::LookAndFeel*, juce::Colour> cases[] = { { &field, juce::Colour (0xffeeeeee) },
                                                                  { &bubble, juce::Colours::white } };

    for (const auto& [look, background] : cases)
    {
        Styled<juce::TextEditor> editor (*look, 120, 24);
        const auto image = paintComponent (editor);

        // Every pixel must equal the background, so any outline, bevel or text would fail the
        // test.
        EXPECT_EQ (countPixels (image, image.getBounds(), [&] (juce::Colour c) { return c != background; }), 0)
            << background.toDisplayString (true);
    }
}

TEST (LfBubbleTextEditor, LabelIsBlackWhateverItsColour)
{
    LfBubbleTextEditor look;
    Styled<juce::Label> label (look, 200, 24, "tip", "Drag to change the gain");
    // The label's text colour is set to white, but the look does not draw with it.
    label.setColour (juce::Label::textColourId, juce::Colours::white);

    const auto image = paintComponent (label);
    EXPECT_EQ (pixelAt (image, 0, 0), juce::Colours::black);
    // More than 20 dark pixels inside the two-pixel margin show the text.
    EXPECT_GT (countPixels (image, image.getBounds().reduced (2), darkerThan (40)), 20);
    // No visible pixel has red above 128, so nothing white is drawn.
    EXPECT_EQ (
        countPixels (image, image.getBounds(), [] (juce::Colour c) { return c.getAlpha() > 64 && c.getRed() > 128; }),
        0);
}

//==============================================================================
TEST (LookAndFeelOverlayButton, ToggleTextDarkensWhenOnOrUnderTheMouse)
{
    LookAndFeelOverlayButton look;

    struct Case
    {
        bool on, hovered;
        int darkest;
    };

    // Off and not hovered, the darkest red is 0x99 (153); hovered or on, the text reaches pure
    // black, 0.
    for (const auto& c : { Case { false, false, 0x99 }, Case { false, true, 0 }, Case { true, false, 0 } })
    {
        Styled<juce::ToggleButton> toggle (look, 160, 24, "Presets");
        toggle.setToggleState (c.on, juce::dontSendNotification);
        // Drawn with the case's hover flag, never pressed, over white.
        const auto image = paintImage (
            160, 24, [&] (juce::Graphics& g) { look.drawToggleButton (g, toggle, c.hovered, false); },
            juce::Colours::white);

        int darkest = 255;
        // The predicate returns false, so countPixels only walks the pixels while darkest tracks
        // the lowest red.
        countPixels (image, image.getBounds(),
                     [&] (juce::Colour p)
                     {
                         darkest = juce::jmin (darkest, (int) p.getRed());
                         return false;
                     });
        EXPECT_NEAR (darkest, c.darkest, 4) << c.on << c.hovered;
    }
}

TEST (LookAndFeelOverlayButton, DisabledLabelFadesButABigLabelDoesNot)
{
    LookAndFeelOverlayButton buttonLook;
    LookAndFeelBigLabel bigLook;

    // Both looks draw the same label over grey, first enabled and then disabled.
    for (auto* look : { (juce::LookAndFeel*) &buttonLook, (juce::LookAndFeel*) &bigLook })
    {
        Styled<juce::Label> label (*look, 200, 40, "name", "Instance name");
        const auto enabled = paintImage (
            200, 40, [&] (juce::Graphics& g) { look->drawLabel (g, label); }, juce::Colours::grey);
        label.setEnabled (false);
        const auto disabled = paintImage (
            200, 40, [&] (juce::Graphics& g) { look->drawLabel (g, label); }, juce::Colours::grey);

        const auto darkEnabled = countPixels (enabled, enabled.getBounds(), darkerThan (40));
        const auto darkDisabled = countPixels (disabled, disabled.getBounds(), darkerThan (40));
        // Enabled text must leave more than 20 pixels darker than 40.
        EXPECT_GT (darkEnabled, 20);

        // The big label keeps every dark pixel when disabled, while the button look's disabled
        // text has none.
        if (look == &bigLook)
            EXPECT_EQ (darkDisabled, darkEnabled);
        else
            EXPECT_EQ (darkDisabled, 0);
    }
}
