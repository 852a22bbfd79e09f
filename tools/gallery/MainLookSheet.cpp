/*
 * Draws the main panel's look-and-feel classes onto one image per scale and registers it as the
 * main_looks gallery sheet. renderMainLookSheet scales four looks, makes one the default while
 * drawing, then hands a Sheet (graphics plus scale) to four row functions, each given its top
 * already in sheet pixels. Each row builds throwaway components, attaches a look only for the
 * paint through Sheet::place, and moves an x cursor rightwards. Popup items and the display-button
 * states are drawn by calling the look's drawing methods directly rather than by painting
 * components.
 */
#include "gui/looks/LookAndFeelCustom3.h"
#include "gui/looks/LookAndFeelNakedButton.h"
#include "gui/looks/LookAndFeelSmallSlider.h"
#include "gui/text/SharedTypefaces.h"
#include "tools/gallery/GallerySheet.h"

using namespace juce;

namespace
{
// Fills the whole sheet before any row, so it shows wherever a control paints nothing.
constexpr uint32 panelColour = 0xff24272d;

// Bundles the graphics context and scale so every row converts unscaled layout units into sheet
// pixels the same way.
struct Sheet
{
    Graphics& g;
    float scale;

    // Rounds each value on its own, so callers add rounded parts; at scale 1.5, px (50) is 75 and
    // px (4) is 6, so a 50-unit knob moves x by 81 pixels.
    int px (float unscaled) const { return roundToInt (unscaled * scale); }

    // The caption box is 700 by 16 units, while x and y are taken as sheet pixels, which is why
    // callers pass s.px values.
    void caption (const String& text, int x, int y) const
    {
        g.setColour (Colour (0xff9aa3ad));
        g.setFont (getSemiBoldFont (12.0f * scale));
        g.drawText (text, x, y, px (700), px (16), Justification::centredLeft);
    }

    // Paints a component with the look at (x, y) in sheet coordinates.
    void place (Component& c, LookAndFeel& look, int x, int y, int w, int h) const
    {
        // The look is attached only for this paint and detached at the end, so no component is
        // left pointing at a look when either is destroyed.
        c.setLookAndFeel (&look);
        // Bounds sit at the origin because the position comes from setOrigin; the component paints
        // in its own coordinates.
        c.setBounds (0, 0, w, h);
        // The saved state undoes the origin shift when place returns, so the next call starts from
        // sheet coordinates again.
        Graphics::ScopedSaveState state (g);
        g.setOrigin (x, y);
        c.paintEntireComponent (g, false);
        c.setLookAndFeel (nullptr);
    }
};

// Twelve knobs (four widths times three values) in one line, then the small look's knob 8 units
// past the last; x moves by each width plus 4 units. At scale 1 the twelve end at 16 + 3 × (50 +
// 70 + 80 + 100) + 12 × 4 = 964, so the small knob spans 972 to 1008, inside the 1040-wide sheet.
void drawKnobRow (const Sheet& s, LookAndFeel& look, LookAndFeel& small, int top)
{
    s.caption ("Knobs: size classes 0-3 at minimum, middle, maximum; small knob", s.px (16), top);
    int x = s.px (16);
    const auto y = top + s.px (22);

    for (const auto width : { 50.0f, 70.0f, 80.0f, 100.0f })
        for (const auto value : { 0.0, 0.5, 1.0 })
        {
            // A fresh slider for each knob; dontSendNotification suits it since no listener is
            // attached and only the drawn position matters.
            Slider knob (Slider::RotaryHorizontalVerticalDrag, Slider::NoTextBox);
            knob.setRange (0.0, 1.0);
            knob.setValue (value, dontSendNotification);
            s.place (knob, look, x, y, s.px (width), s.px (width));
            x += s.px (width) + s.px (4);
        }

    Slider knob (Slider::RotaryHorizontalVerticalDrag, Slider::NoTextBox);
    knob.setRange (0.0, 1.0);
    knob.setValue (0.3, dontSendNotification);
    s.place (knob, small, x + s.px (8), y, s.px (36), s.px (36));
}

// Two lines: buttons and toggles at y, then labels, combo box and linear slider 40 units lower
// with x back at the left margin; advance steps by a control's width plus a 12-unit gap.
void drawControlRow (const Sheet& s, LookAndFeelCustom& look, int top)
{
    s.caption ("Main panel: buttons, toggles, labels, display label, combo box, linear slider", s.px (16), top);
    const auto y = top + s.px (22);
    auto x = s.px (16);
    const auto advance = [&] (float w) { x += s.px (w) + s.px (12); };

    for (const auto colour : { 0xff808080u, 0xff7f7f7fu, 0xff3a6ea5u })
    {
        TextButton button ("Apply");
        button.setColour (TextButton::buttonColourId, Colour (colour));
        s.place (button, look, x, y, s.px (80), s.px (28));
        advance (80);
    }

    for (const auto on : { true, false })
    {
        ToggleButton toggle (on ? "Linear phase" : "Auto gain");
        toggle.setToggleState (on, dontSendNotification);
        s.place (toggle, look, x, y, s.px (110), s.px (24));
        advance (110);
    }

    ToggleButton disabledToggle ("Disabled");
    disabledToggle.setEnabled (false);
    s.place (disabledToggle, look, x, y, s.px (90), s.px (24));
    advance (90);

    const auto row2 = y + s.px (40);
    x = s.px (16);

    Label label ({}, "LOW FREQ");
    label.setJustificationType (Justification::centred);
    s.place (label, look, x, row2, s.px (90), s.px (24));
    advance (90);

    Label disabled ({}, "DISABLED");
    disabled.setJustificationType (Justification::centred);
    disabled.setEnabled (false);
    s.place (disabled, look, x, row2, s.px (90), s.px (24));
    advance (90);

    Label editable ({}, "1.25 kHz");
    editable.setJustificationType (Justification::centred);
    // Editable on double-click only, so it paints as an idle label that could be edited.
    editable.setEditable (false, true);
    s.place (editable, look, x, row2, s.px (100), s.px (24));
    advance (100);

    ComboBox box;
    box.addItem ("Silky", 1);
    box.addItem ("Punchy", 2);
    box.setSelectedId (1, dontSendNotification);
    box.setJustificationType (Justification::centred);
    s.place (box, look, x, row2, s.px (110), s.px (24));
    advance (110);

    Slider linear (Slider::LinearHorizontal, Slider::TextBoxRight);
    linear.setRange (0.0, 10.0, 0.1);
    linear.setValue (6.0, dontSendNotification);
    // The text box size is given in sheet pixels, so it scales with the rest of the slider.
    linear.setTextBoxStyle (Slider::TextBoxRight, false, s.px (50), s.px (20));
    s.place (linear, look, x, row2, s.px (200), s.px (24));
}

// Draws a menu without a menu window: the look paints the background, then each item into its own
// rectangle stacked downwards. Items are 1.5 times the height of the 14-unit regular font and
// separators 10 units.
void drawPopupRow (const Sheet& s, LookAndFeelCustom& look, int top)
{
    s.caption ("Popup menu: normal, highlighted, ticked, inactive, separator, sub-menu, shortcut", s.px (16), top);
    const auto x = s.px (16);
    const auto y = top + s.px (22);
    const auto w = s.px (220);
    const auto itemHeight = roundToInt (getRegularFont (14.0f * s.scale).getHeight() * 1.5f);

    struct Item
    {
        const char* text;
        bool separator, active, highlighted, ticked, subMenu;
        const char* shortcut;
    };

    const Item items[] = { { "Default", false, true, false, false, false, "" },
                           { "Vocals bright", false, true, true, false, false, "" },
                           { "Mastering gentle", false, true, false, true, false, "" },
                           { "Unavailable", false, false, false, false, false, "" },
                           { "", true, true, false, false, false, "" },
                           { "Factory", false, true, false, false, true, "" },
                           { "Copy state", false, true, false, false, false, "Ctrl+C" } };

    const auto separatorHeight = s.px (10);
    int height = 0;
    // The height is summed before drawing because the background is painted first; with six items
    // and one separator it is 6 × itemHeight + px (10).
    for (const auto& item : items)
        height += item.separator ? separatorHeight : itemHeight;

    Graphics::ScopedSaveState state (s.g);
    s.g.setOrigin (x, y);
    s.g.reduceClipRegion (0, 0, w, height + 2);   // the background fills its whole clip, as in a menu window
    look.drawPopupMenuBackground (s.g, w, height + 2);

    // Starting at 1 and adding 2 to the height leaves one pixel of background above the first item
    // and one below the last.
    int itemTop = 1;
    for (const auto& item : items)
    {
        const auto h = item.separator ? separatorHeight : itemHeight;
        // Each item's own saved state keeps clip or colour changes made by drawPopupMenuItem from
        // reaching the next item.
        Graphics::ScopedSaveState itemState (s.g);
        // The two nullptr arguments are the icon and the text colour, leaving both to the look.
        look.drawPopupMenuItem (s.g, { 0, itemTop, w, h }, item.separator, item.active, item.highlighted, item.ticked,
                                item.subMenu, item.text, item.shortcut, nullptr, nullptr);
        itemTop += h;
    }
}

// One line with the naked button and label, three states of a display button, a display label and
// a bare rotary slider, each followed by a 12-unit gap.
void drawVariantRow (const Sheet& s, LookAndFeelNakedButton& naked, LookAndFeelCustom3& custom3, int top)
{
    s.caption ("Naked button and label; display buttons idle, hover, pressed; display label; knob-less slider",
               s.px (16), top);
    const auto y = top + s.px (22);
    auto x = s.px (16);
    const auto advance = [&] (float w) { x += s.px (w) + s.px (12); };

    TextButton nakedButton ("12.5 ms");
    s.place (nakedButton, naked, x, y, s.px (80), s.px (28));
    advance (80);

    Label nakedLabel ({}, "OUT STAGE");
    nakedLabel.setBorderSize ({ 1, 5, 1, 5 });
    nakedLabel.setFont (getSemiBoldFont (13.0f * s.scale));
    s.place (nakedLabel, naked, x, y, s.px (100), s.px (24));
    advance (100);

    // State 0, 1 and 2 stand for idle, hover and pressed: highlighted from 1 up, down only at 2.
    // The states come from these arguments alone, since the look's methods are called directly
    // instead of painting the component.
    for (int state = 0; state < 3; ++state)
    {
        TextButton display ("Eco");
        // The look is attached only for these two calls and detached at the end of each pass.
        display.setLookAndFeel (&custom3);
        display.setBounds (0, 0, s.px (70), s.px (24));
        Graphics::ScopedSaveState saved (s.g);
        s.g.setOrigin (x, y);
        custom3.drawButtonBackground (s.g, display, {}, state >= 1, state == 2);
        custom3.drawButtonText (s.g, display, state >= 1, state == 2);
        display.setLookAndFeel (nullptr);
        advance (70);
    }

    Label displayLabel ({}, "Stereo");
    displayLabel.setJustificationType (Justification::centred);
    s.place (displayLabel, custom3, x, y, s.px (90), s.px (24));
    advance (90);

    Slider bare (Slider::RotaryHorizontalVerticalDrag, Slider::NoTextBox);
    s.place (bare, custom3, x, y, s.px (40), s.px (40));
    // A translucent outline marks the slider's 40-unit bounds, so its place shows on the sheet
    // however little the look draws.
    s.g.setColour (Colour (0x40ffffff));
    s.g.drawRect (x, y, s.px (40), s.px (40));
}

/** The main panel looks at one scale: the knob in every size class at its minimum,
    middle and maximum, and the buttons, toggles, labels, combo box, slider and popup
    items of LookAndFeelCustom and its variants. */
Image renderMainLookSheet (float scale)
{
    // All four looks live until the function returns, past every component painted with them.
    LookAndFeelCustom custom;
    LookAndFeelSmallSlider small;
    LookAndFeelNakedButton naked;
    LookAndFeelCustom3 custom3;

    for (auto* look : std::initializer_list<ScalableLookAndFeel*> { &custom, &small, &naked, &custom3 })
        look->setScale (scale);

    // Fonts named after other faces resolve through the default look.
    LookAndFeel::setDefaultLookAndFeel (&custom);

    // 1040 by 520 units; the true flag clears it before the panel colour fills it.
    Image sheet (Image::ARGB, roundToInt (1040 * scale), roundToInt (520 * scale), true);
    {
        // The Graphics has its own scope so it is gone before the default look is reset and the
        // image returned.
        Graphics g (sheet);
        g.fillAll (Colour (panelColour));
        const Sheet s { g, scale };
        // Row tops are 10, 150, 250 and 440 units; the popup row gets the tallest band.
        drawKnobRow (s, custom, small, s.px (10));
        drawControlRow (s, custom, s.px (150));
        drawPopupRow (s, custom, s.px (250));
        drawVariantRow (s, naked, custom3, s.px (440));
    }

    // Resetting the default before custom goes out of scope keeps JUCE from holding a pointer to
    // it.
    LookAndFeel::setDefaultLookAndFeel (nullptr);
    return sheet;
}

// Registers the sheet as main_looks, the name its PNG files are formed from.
const GallerySheet::Registration registration ("main_looks", renderMainLookSheet);
}   // namespace
