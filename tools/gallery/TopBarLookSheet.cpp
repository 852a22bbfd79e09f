/*
 * Draws the top-bar looks at one scale. renderTopBarLookSheet fills a bar-coloured image and
 * builds TopBarLooks, which holds five looks set to the same scale. drawBarRow paints throwaway
 * buttons and a combo box through SheetCanvas::place, and drawMenuRow paints two popup menus and
 * two tooltips. Each component is a local that is created, painted and destroyed within one step.
 * The looks live in the caller's TopBarLooks, so they outlive both rows.
 */
#include "gui/looks/LookAndFeelContextMenu.h"
#include "gui/looks/LookAndFeelToolbar.h"
#include "gui/looks/LookAndFeelToolbarAB.h"
#include "gui/looks/LookAndFeelToolbarBA.h"
#include "gui/looks/LookAndFeelToolbarSymbol.h"
#include "gui/text/IconGlyphs.h"
#include "tools/gallery/GallerySheet.h"
#include "tools/gallery/SheetCanvas.h"

namespace
{
constexpr juce::uint32 barColour = 0xff2b2e33;

struct TopBarLooks
{
    LookAndFeelToolbar bar;
    LookAndFeelToolbarAB ab;
    LookAndFeelToolbarBA ba;
    LookAndFeelToolbarSymbol symbol;
    LookAndFeelContextMenu contextMenu;

    explicit TopBarLooks (float scale)
    {
        // The list is typed explicitly so that the five different look types convert to one base
        // pointer type.
        for (ScalableLookAndFeel* look :
             std::initializer_list<ScalableLookAndFeel*> { &bar, &ab, &ba, &symbol, &contextMenu })
            look->setScale (scale);
    }
};

void drawBarRow (const SheetCanvas& s, TopBarLooks& looks, int top)
{
    s.caption ("Top bar: glyph buttons, copy buttons, A/B state buttons, preset box, toggle (off, on), disabled",
               s.px (16), top);
    // x is a running cursor. Each control advances it by its width plus 2 units, and groups are
    // set apart by an extra 8 units.
    auto x = s.px (16);
    const auto y = top + s.px (22);
    const auto h = s.px (24);

    for (const auto codePoint : { IconGlyphs::arrowLeft, IconGlyphs::arrowRight })
    {
        juce::ToggleButton button (glyphText (codePoint));
        s.place (button, looks.symbol, x, y, s.px (26), h);
        x += s.px (28);
    }

    x += s.px (8);

    for (const auto* text : { "A > B", "A < B" })
    {
        juce::TextButton copy (text);
        s.place (copy, looks.bar, x, y, s.px (46), h);
        x += s.px (48);
    }

    // The casts give the brace list a single element type.
    for (auto* look : { (juce::LookAndFeel*) &looks.ab, (juce::LookAndFeel*) &looks.ba })
    {
        juce::ToggleButton state;
        s.place (state, *look, x, y, s.px (40), h);
        x += s.px (42);
    }

    x += s.px (8);

    for (const auto codePoint : { IconGlyphs::caretUp, IconGlyphs::caretDown })
    {
        juce::ToggleButton arrow (glyphText (codePoint));
        s.place (arrow, looks.symbol, x, y, s.px (20), h);
        x += s.px (22);
    }

    juce::ComboBox presets;
    presets.addItem ("Warm Vocals", 1);
    presets.setSelectedId (1, juce::dontSendNotification);
    presets.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff4a4e55));
    presets.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff323232));
    s.place (presets, looks.bar, x, y, s.px (170), h);
    x += s.px (174);

    for (const auto codePoint : { IconGlyphs::heart, IconGlyphs::question, IconGlyphs::cog })
    {
        juce::ToggleButton button (glyphText (codePoint));
        // Only the question glyph is toggled on, so the on-state text colour set next shows on
        // that one.
        button.setToggleState (codePoint == IconGlyphs::question, juce::dontSendNotification);
        button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffc24a));
        s.place (button, looks.symbol, x, y, s.px (26), h);
        x += s.px (28);
    }

    x += s.px (8);

    // State 0 is off, 1 is on, and 2 is disabled.
    for (const auto state : { 0, 1, 2 })
    {
        juce::ToggleButton toggle ("Mono");
        toggle.setToggleState (state == 1, juce::dontSendNotification);
        toggle.setEnabled (state != 2);
        s.place (toggle, looks.bar, x, y, s.px (46), h);
        x += s.px (48);
    }
}

void drawMenuRow (const SheetCanvas& s, TopBarLooks& looks, int top)
{
    s.caption ("Preset list (top-bar look), right-click menu, and the tooltips of both looks", s.px (16), top);
    const auto y = top + s.px (22);

    // The list takes the preset box's popup colour once the box has painted.
    juce::ComboBox presets;
    presets.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff323232));
    // This throwaway paint, at most one pixel in the sheet's top-left corner, is drawn only for
    // its effect on looks.bar. It must run before the preset list below is drawn.
    s.paintAt (0, 0, 1, 1, [&] (juce::Graphics& g) { looks.bar.drawComboBox (g, 1, 1, false, 0, 0, 1, 1, presets); });

    // Fields in order are text, shortcut, separator, active, highlighted, ticked, subMenu and
    // header. In this list "Default" is ticked, "Warm Vocals" highlighted, "Factory" a submenu and
    // "Revert" inactive.
    drawSheetMenu (s, looks.bar, s.px (16), y, s.px (200),
                   { { "Default", {}, false, true, false, true },
                     { "Warm Vocals", {}, false, true, true },
                     { "Bright Drums", {} },
                     { {}, {}, true },
                     { "Factory", {}, false, true, false, false, true },
                     { "Save preset", "Ctrl+S" },
                     { "Revert", {}, false, false } });

    // "State" is a header, "Interface scale" is highlighted with a submenu, "Show tooltips" is
    // ticked, and the last item is both inactive and highlighted.
    drawSheetMenu (s, looks.contextMenu, s.px (240), y, s.px (210),
                   { { "State", {}, false, true, false, false, false, true },
                     { "Copy state code", "Ctrl+C" },
                     { "Paste state code", {}, false, false },
                     { {}, {}, true },
                     { "Interface scale", {}, false, true, true, false, true },
                     { "Show tooltips", {}, false, true, false, true },
                     { "Inactive highlighted", {}, false, false, true } });

    const juce::String tip = "Copies state A to state B";
    // Bounds are asked for with an empty position and area; only the width and height are used.
    const auto barTip = looks.bar.getTooltipBounds (tip, {}, {});
    s.paintAt (s.px (480), y, barTip.getWidth(), barTip.getHeight(),
               [&] (juce::Graphics& g) { looks.bar.drawTooltip (g, tip, barTip.getWidth(), barTip.getHeight()); });

    const auto menuTip = looks.contextMenu.getTooltipBounds (tip, {}, {});
    // The context-menu tooltip sits 50 units below the top-bar one.
    s.paintAt (s.px (480), y + s.px (50), menuTip.getWidth(), menuTip.getHeight(),
               [&] (juce::Graphics& g)
               { looks.contextMenu.drawTooltip (g, tip, menuTip.getWidth(), menuTip.getHeight()); });
}

juce::Image renderTopBarLookSheet (float scale)
{
    // The sheet is 820 by 250 units.
    juce::Image sheet (juce::Image::ARGB, juce::roundToInt (820.0f * scale), juce::roundToInt (250.0f * scale), true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (barColour));

    TopBarLooks looks (scale);
    const SheetCanvas canvas { g, scale, juce::Colour (0xff9aa3ad) };

    // The bar row starts at 10 units and the menu row at 70.
    drawBarRow (canvas, looks, canvas.px (10));
    drawMenuRow (canvas, looks, canvas.px (70));
    return sheet;
}

const GallerySheet::Registration sheet ("top_bar_looks", renderTopBarLookSheet);
}   // namespace
