/*
 * Draws the overlay look-and-feel classes in five rows onto one image per scale and registers it
 * as the overlay_looks gallery sheet. renderOverlayLookSheet creates OverlayLooks, which holds
 * seven looks all set to the scale, and a SheetCanvas over the image's graphics. Each row function
 * takes its top in sheet pixels, builds temporary components and paints them through the canvas,
 * moving an x cursor rightwards. What is not a single component placed with a look, such as the
 * tip's white backing, the alert box, the title bar and the tooltip, goes through the canvas's
 * paintAt with a drawing callback.
 */
#include "gui/looks/LfBubbleTextEditor.h"
#include "gui/looks/LfTextEditor.h"
#include "gui/looks/LookAndFeelBigLabel.h"
#include "gui/looks/LookAndFeelOverlay.h"
#include "gui/looks/LookAndFeelOverlayButton.h"
#include "gui/looks/LookAndFeelOverlayCheckbox.h"
#include "gui/looks/LookAndFeelOverlaySymbol.h"
#include "gui/text/IconGlyphs.h"
#include "gui/text/SharedTypefaces.h"
#include "tools/gallery/GallerySheet.h"
#include "tools/gallery/SheetCanvas.h"

namespace
{
// Fills the sheet and the painted window's background, so the window blends into the page.
constexpr juce::uint32 pageColour = 0xffeeeeee;

// Holds the looks for one render, so they outlive every component drawn with them inside
// renderOverlayLookSheet.
struct OverlayLooks
{
    LookAndFeelOverlay overlay;
    LookAndFeelOverlaySymbol symbol;
    LookAndFeelOverlayCheckbox checkbox;
    LfTextEditor textField;
    LfBubbleTextEditor bubble;
    LookAndFeelOverlayButton overlayText;
    LookAndFeelBigLabel headline;

    // Each look is scaled once here, before any row draws.
    explicit OverlayLooks (float scale)
    {
        for (ScalableLookAndFeel* look : std::initializer_list<ScalableLookAndFeel*> {
                 &overlay, &symbol, &checkbox, &textField, &bubble, &overlayText, &headline })
            look->setScale (scale);
    }
};

void drawButtonRow (const SheetCanvas& s, OverlayLooks& looks, int top)
{
    s.caption ("Overlay: text buttons (normal, hover, pressed, disabled), toggles (off, on, disabled), combo box",
               s.px (16), top);
    auto x = s.px (16);
    const auto y = top + s.px (22);

    // States 0 to 3 are normal, hover, pressed and disabled; setState forces hover and pressed
    // without a mouse, and only state 3 disables.
    for (const auto state : { 0, 1, 2, 3 })
    {
        juce::TextButton button ("Save");
        button.setState (state == 1   ? juce::Button::buttonOver
                         : state == 2 ? juce::Button::buttonDown
                                      : juce::Button::buttonNormal);
        button.setEnabled (state != 3);
        s.place (button, looks.overlay, x, y, s.px (72), s.px (24));
        // Buttons are 72 units wide and x steps 80, leaving an 8-unit gap.
        x += s.px (80);
    }

    // State 0 is off, 1 on, 2 on and disabled, since any state above 0 is on.
    for (const auto state : { 0, 1, 2 })
    {
        juce::ToggleButton toggle ("Auto update");
        toggle.setToggleState (state > 0, juce::dontSendNotification);
        toggle.setEnabled (state != 2);
        s.place (toggle, looks.overlay, x, y + s.px (2), s.px (110), s.px (22));
        // The toggles sit 2 units lower than the buttons because they are 22 units tall instead of
        // 24.
        x += s.px (112);
    }

    juce::ComboBox box;
    box.setColour (juce::ComboBox::textColourId, juce::Colour (0xff222222));
    box.addItem ("25 fps", 1);
    box.setSelectedId (1, juce::dontSendNotification);
    s.place (box, looks.overlay, x, y, s.px (100), s.px (22));
}

void drawFieldRow (const SheetCanvas& s, OverlayLooks& looks, int top)
{
    s.caption ("Overlay label, text field and slider; text-field look: field and label; help-tip bubble", s.px (16),
               top);
    auto x = s.px (16);
    const auto y = top + s.px (22);

    juce::Label label ("label", "Instance name");
    s.place (label, looks.overlay, x, y, s.px (120), s.px (22));
    x += s.px (130);

    // Text takes the editor's colour when it is set, so the look comes first.
    juce::TextEditor editor;
    editor.setLookAndFeel (&looks.overlay);
    editor.setText ("Drums bus");
    s.place (editor, looks.overlay, x, y, s.px (120), s.px (22));
    x += s.px (130);

    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
    slider.setRange (0.0, 100.0, 1.0);
    slider.setValue (40.0, juce::dontSendNotification);
    s.place (slider, looks.overlay, x, y, s.px (150), s.px (22));
    x += s.px (160);

    juce::Label fieldLabel ("fieldLabel", "E-mail");
    s.place (fieldLabel, looks.textField, x, y, s.px (50), s.px (22));
    x += s.px (54);

    juce::TextEditor field;
    field.setLookAndFeel (&looks.textField);
    field.setText ("someone@example.com");
    s.place (field, looks.textField, x, y, s.px (170), s.px (22));
    x += s.px (180);

    juce::Label tip ("tip", "Drag to change the gain.");
    // The white backing is 180 by 30 units, starting 4 above the row, and the 168-unit bubble
    // label is inset 6 units on each side of it.
    s.paintAt (x, y - s.px (4), s.px (180), s.px (30), [&] (juce::Graphics& g) { g.fillAll (juce::Colours::white); });
    s.place (tip, looks.bubble, x + s.px (6), y, s.px (168), s.px (22));
}

void drawVariantRow (const SheetCanvas& s, OverlayLooks& looks, int top)
{
    s.caption ("Symbol buttons and toggles (off, on, disabled); check boxes (off, on, disabled)", s.px (16), top);
    auto x = s.px (16);
    const auto y = top + s.px (22);

    // Buttons are 28 units wide and x steps 34, so the glyph buttons stand 6 units apart; an extra
    // 10 and then 20 units separate the groups.
    for (const auto codePoint : { IconGlyphs::trash, IconGlyphs::folderOpen, IconGlyphs::globe })
    {
        juce::TextButton button (glyphText (codePoint));
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff333333));
        s.place (button, looks.symbol, x, y, s.px (28), s.px (24));
        x += s.px (34);
    }

    x += s.px (10);

    // A structured binding over tuples gives each toggle its glyph, on state and enabled state:
    // off and enabled, on and enabled, off and disabled.
    for (const auto& [codePoint, on, enabled] : { std::tuple { IconGlyphs::arrowLeft, false, true },
                                                  { IconGlyphs::caretUp, true, true },
                                                  { IconGlyphs::cog, false, false } })
    {
        juce::ToggleButton toggle (glyphText (codePoint));
        toggle.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff555555));
        toggle.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff000000));
        toggle.setToggleState (on, juce::dontSendNotification);
        toggle.setEnabled (enabled);
        s.place (toggle, looks.symbol, x, y, s.px (28), s.px (24));
        x += s.px (34);
    }

    x += s.px (20);

    // As in the overlay toggles, state 0 is off, 1 on, 2 on and disabled.
    for (const auto state : { 0, 1, 2 })
    {
        juce::ToggleButton check ("Show tips");
        check.setToggleState (state > 0, juce::dontSendNotification);
        check.setEnabled (state != 2);
        s.place (check, looks.checkbox, x, y, s.px (110), s.px (26));
        x += s.px (116);
    }
}

void drawTextRow (const SheetCanvas& s, OverlayLooks& looks, int top)
{
    s.caption ("Overlay text: headline, text button, toggles (off, hover, on), label (enabled, disabled)", s.px (16),
               top);
    auto x = s.px (16);
    const auto y = top + s.px (22);

    juce::Label headline ("headline", "Save preset");
    s.place (headline, looks.headline, x, y, s.px (160), s.px (34));
    x += s.px (170);

    juce::TextButton button ("Delete");
    // Shifted 4 units down so the 26-unit controls are centred on the 34-unit headline: (34 − 26)
    // / 2 = 4.
    s.place (button, looks.overlayText, x, y + s.px (4), s.px (70), s.px (26));
    x += s.px (80);

    // State 1 is hover while off, forced through setState; only state 2 is on, and it alone is
    // named User.
    for (const auto state : { 0, 1, 2 })
    {
        juce::ToggleButton toggle (state == 2 ? "User" : "Factory");
        toggle.setToggleState (state == 2, juce::dontSendNotification);
        toggle.setState (state == 1 ? juce::Button::buttonOver : juce::Button::buttonNormal);
        s.place (toggle, looks.overlayText, x, y + s.px (4), s.px (74), s.px (26));
        x += s.px (80);
    }

    for (const auto enabled : { true, false })
    {
        juce::Label label ("text", "Preset name");
        label.setEnabled (enabled);
        s.place (label, looks.overlayText, x, y + s.px (4), s.px (110), s.px (26));
        x += s.px (116);
    }
}

void drawWindowRow (const SheetCanvas& s, OverlayLooks& looks, int top)
{
    s.caption ("Alert box, dialog title bar, popup menu and tooltip of the overlay look", s.px (16), top);
    const auto y = top + s.px (22);

    // The overlay look is the default only while the alert exists; the alert's scope closes before
    // the default is reset.
    juce::LookAndFeel::setDefaultLookAndFeel (&looks.overlay);
    {
        // The unique_ptr owns the created alert; its size is the look's choice, so paintAt takes
        // the alert's own width and height.
        std::unique_ptr<juce::AlertWindow> alert (looks.overlay.createAlertWindow (
            "Delete preset", "Do you really want to delete the preset \"Warm Vocals\"?", "Yes", "No", {},
            juce::MessageBoxIconType::QuestionIcon, 2, nullptr));
        s.paintAt (s.px (16), y, alert->getWidth(), alert->getHeight(),
                   [&] (juce::Graphics& g) { alert->paintEntireComponent (g, false); });
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    const auto titleX = s.px (400);
    // The false keeps the window off the desktop; only its title bar and close button are painted,
    // over a fill in the page colour.
    juce::DocumentWindow window ("Settings", juce::Colour (pageColour), juce::DocumentWindow::closeButton, false);
    window.setLookAndFeel (&looks.overlay);
    window.setTitleBarHeight (s.px (40));
    window.setSize (s.px (300), s.px (90));
    s.paintAt (titleX, y, window.getWidth(), window.getHeight(),
               [&] (juce::Graphics& g)
               {
                   g.fillAll (juce::Colour (pageColour));
                   // The bar is drawn at the callback's origin rather than at its place in the
                   // window, so the close button is offset by its position less the bar's to land
                   // on the same spot.
                   const auto bar = window.getTitleBarArea();
                   // The title space spans the whole bar from 0, with no icon, and the final true
                   // puts the title text on the left.
                   looks.overlay.drawDocumentWindowTitleBar (window, g, bar.getWidth(), bar.getHeight(), 0,
                                                             bar.getWidth(), nullptr, true);

                   if (auto* close = window.getCloseButton())
                   {
                       const juce::Graphics::ScopedSaveState state (g);
                       g.setOrigin (close->getPosition() - bar.getPosition());
                       close->paintEntireComponent (g, false);
                   }
               });
    window.setLookAndFeel (nullptr);

    // The menu sits under the title bar window, 100 units below the row's top and at the same x.
    drawSheetMenu (s, looks.overlay, titleX, y + s.px (100), s.px (160),
                   { { "Copy", {} },
                     { "Paste", {}, false, false },
                     { {}, {}, true },
                     { "Rename", {}, false, true, true },
                     { "Move to", {}, false, true, false, false, true } });

    const juce::String tip = "Shows the help tip for every control you point at.";
    // With empty screen position and parent area, only the size the look gives this text is used.
    const auto bounds = looks.overlay.getTooltipBounds (tip, {}, {});
    s.paintAt (s.px (580), y + s.px (100), bounds.getWidth(), bounds.getHeight(),
               [&] (juce::Graphics& g) { looks.overlay.drawTooltip (g, tip, bounds.getWidth(), bounds.getHeight()); });
}

juce::Image renderOverlayLookSheet (float scale)
{
    // 900 by 470 units, cleared to transparent by the true flag before the page fill.
    juce::Image sheet (juce::Image::ARGB, juce::roundToInt (900.0f * scale), juce::roundToInt (470.0f * scale), true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (pageColour));

    OverlayLooks looks (scale);
    const SheetCanvas canvas { g, scale, juce::Colour (0xff666a70) };

    // Row tops are 10, 70, 130, 190 and 255 units; the window row comes last since the alert, menu
    // and tooltip need the most height.
    drawButtonRow (canvas, looks, canvas.px (10));
    drawFieldRow (canvas, looks, canvas.px (70));
    drawVariantRow (canvas, looks, canvas.px (130));
    drawTextRow (canvas, looks, canvas.px (190));
    drawWindowRow (canvas, looks, canvas.px (255));
    return sheet;
}

// Registers the sheet as overlay_looks, the name its PNG files are formed from.
const GallerySheet::Registration sheet ("overlay_looks", renderOverlayLookSheet);
}   // namespace
