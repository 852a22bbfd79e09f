/*
 * Draws the top bar's controls. Buttons, toggles and the combo box share one three-layer gradient
 * body built by drawButtonBody, and their text is drawn twice by drawShadowedButtonText to give a
 * drop shadow. Popup menu items are measured here and painted through the shared popup-item
 * painter. Tooltips are sized and placed next to the pointer, inside the parent area. Colours
 * start from the top-bar family, and most text uses the regular font at 14 times scale.
 * drawComboBox copies the box's popup background colour into this look, so the list opened
 * afterwards is drawn in it.
 */
#include "gui/looks/LookAndFeelToolbar.h"

#include "gui/looks/ButtonText.h"
#include "gui/looks/ColourTables.h"
#include "gui/looks/EmbeddedTypeface.h"
#include "gui/looks/PopupItemPainter.h"
#include "gui/looks/TooltipText.h"
#include "gui/text/SharedTypefaces.h"

namespace
{
// The colour with its brightness multiplied by factor (at most full brightness).
juce::Colour shade (juce::Colour colour, float factor)
{
    // Only brightness changes; hue, saturation and alpha are kept. For example, brightness 0.8
    // with factor 0.7 gives 0.56, and factor 2 on 0.8 is capped at 1.
    float hue, saturation, brightness;
    colour.getHSB (hue, saturation, brightness);
    return juce::Colour (hue, saturation, juce::jmin (1.0f, brightness * factor), colour.getFloatAlpha());
}
}   // namespace

LookAndFeelToolbar::LookAndFeelToolbar() { ColourTables::apply (*this, ColourTables::Family::topBar); }

// Typefaces for fonts drawn with this look come from embeddedRegularTypeface.
juce::Typeface::Ptr LookAndFeelToolbar::getTypefaceForFont (const juce::Font& font)
{
    return embeddedRegularTypeface (font);
}

// Unlike the other fonts here, this one ignores scale.
juce::Font LookAndFeelToolbar::getDefaultFont() { return getRegularFont (14.0f); }

//==============================================================================
void LookAndFeelToolbar::drawButtonBody (juce::Graphics& g, float width, float height, bool isDown, bool isEnabled,
                                         juce::Colour base)
{
    // Six colours, all derived from base: an outer rim, a face and an inner layer, each with a top
    // and a bottom colour for a vertical gradient.
    juce::Colour rimTop = shade (base, 0.52f), rimBottom = shade (base, 0.34f);
    juce::Colour faceTop = base, faceBottom = shade (base, 0.70f);
    juce::Colour innerTop = shade (base, 0.64f), innerBottom = shade (base, 0.36f);

    // Pressing darkens all six by a further 0.7; for example, the face bottom drops from 0.70 to
    // 0.49 of base brightness.
    if (isDown)
        for (auto* colour : { &rimTop, &rimBottom, &faceTop, &faceBottom, &innerTop, &innerBottom })
            *colour = shade (*colour, 0.7f);

    // When disabled, the top rim only becomes half transparent, while the other five are halved in
    // brightness. If the button is also pressed, both reductions apply.
    if (! isEnabled)
    {
        rimTop = rimTop.withMultipliedAlpha (0.5f);

        for (auto* colour : { &rimBottom, &faceTop, &faceBottom, &innerTop, &innerBottom })
            *colour = shade (*colour, 0.5f);
    }

    const auto corner = 3.0f * scale;
    // Widths or heights that come out negative on tiny controls are clamped to zero before
    // filling.
    const auto layer =
        [&] (juce::Rectangle<float> area, juce::Colour top, float topY, juce::Colour bottom, float bottomY)
    {
        g.setGradientFill (juce::ColourGradient::vertical (top, topY, bottom, bottomY));
        g.fillRoundedRectangle (
            area.withWidth (juce::jmax (0.0f, area.getWidth())).withHeight (juce::jmax (0.0f, area.getHeight())),
            corner);
    };

    // Each layer is painted over the one before, so the rim shows only where the face and inner
    // layers leave it uncovered. Example at width 40 and height 20: the rim is 38x19 at (1,1), the
    // face 36x18 at (1,1), and the inner layer 36x17 at (2,2).
    layer ({ 1.0f, 1.0f, width - 2.0f, height - 1.0f }, rimTop, 1.0f, rimBottom, height - 1.0f);
    layer ({ 1.0f, 1.0f, width - 4.0f, height - 2.0f }, faceTop, 1.0f, faceBottom, height - 3.0f);
    layer ({ 2.0f, 2.0f, width - 4.0f, height - 3.0f }, innerTop, 2.0f, innerBottom, height - 3.0f);
}

void LookAndFeelToolbar::drawShadowedButtonText (juce::Graphics& g, const juce::String& text, int width, int height,
                                                 juce::Colour colour, int xOffset, juce::Colour shadow)
{
    // The shadow is drawn first, one pixel right and down, so the main text covers it. Both copies
    // use the font already set on the context and allow at most two lines.
    const auto inset = buttonTextInset (height);

    g.setColour (shadow);
    g.drawFittedText (text, 2 + xOffset, inset + 1, width - 2, height - 2 * inset, juce::Justification::centred, 2);
    g.setColour (colour);
    g.drawFittedText (text, 1 + xOffset, inset, width - 2, height - 2 * inset, juce::Justification::centred, 2);
}

// The background colour argument is ignored; the base colour comes from the button's
// buttonColourId.
void LookAndFeelToolbar::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool,
                                               bool shouldDrawButtonAsDown)
{
    // No hover look: the top bar only shows presses.
    drawButtonBody (g, (float) button.getWidth(), (float) button.getHeight(), shouldDrawButtonAsDown,
                    button.isEnabled(), button.findColour (juce::TextButton::buttonColourId));
}

void LookAndFeelToolbar::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // The font must be set before drawShadowedButtonText, which draws with whatever font the
    // context holds.
    g.setFont (getRegularFont (14.0f * scale));
    drawShadowedButtonText (g, button.getButtonText(), button.getWidth(), button.getHeight(),
                            buttonTextColour (button));
}

void LookAndFeelToolbar::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool,
                                           bool shouldDrawButtonAsDown)
{
    // A toggle that is on stays pressed in.
    drawButtonBody (g, (float) button.getWidth(), (float) button.getHeight(),
                    shouldDrawButtonAsDown || button.getToggleState(), button.isEnabled(),
                    button.findColour (juce::TextButton::buttonColourId));
    // Built from a plain size instead of getRegularFont, unlike drawButtonText.
    g.setFont (14.0f * scale);
    drawShadowedButtonText (g, button.getButtonText(), button.getWidth(), button.getHeight(),
                            buttonTextColour (button));
}

// Unlike drawToggleButton, the toggle state never presses the body in. The letters are moved left
// and right by spread: 5 px at scale 1 (5.5 truncated) and 11 at scale 2.
void LookAndFeelToolbar::drawStateToggle (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsDown,
                                          juce::Colour colourA, juce::Colour colourB)
{
    const auto width = button.getWidth();
    const auto height = button.getHeight();
    // Disabled letters get half alpha, on top of the body's own disabled dimming.
    const auto alpha = button.isEnabled() ? 1.0f : 0.5f;
    const auto spread = (int) (5.5f * scale);

    drawButtonBody (g, (float) width, (float) height, shouldDrawButtonAsDown, button.isEnabled(),
                    button.findColour (juce::TextButton::buttonColourId));
    g.setFont (14.0f * scale);
    drawShadowedButtonText (g, "A", width, height, colourA.withMultipliedAlpha (alpha), -spread);
    drawShadowedButtonText (g, "B", width, height, colourB.withMultipliedAlpha (alpha), spread);
}

// The width is the text width in a font capped at 13 (or 60% of the height), plus min(height, 24)
// and 8. Example: height 20 gives a font of 12 and a width of text width plus 28. Neither the font
// nor the margins are scaled.
void LookAndFeelToolbar::changeToggleButtonWidthToFitText (juce::ToggleButton& button)
{
    const auto height = button.getHeight();
    const juce::Font font (juce::jmin (13.0f, (float) height * 0.6f));
    button.setSize (font.getStringWidth (button.getButtonText()) + juce::jmin (height, 24) + 8, height);
}

// Left empty: this look draws no tick box.
void LookAndFeelToolbar::drawTickBox (juce::Graphics&, juce::Component&, float, float, float, float, bool, bool, bool,
                                      bool)
{
}

//==============================================================================
void LookAndFeelToolbar::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // The corner radius is a fixed 2 px at any scale; the outline is drawn separately by
    // drawTextEditorOutline.
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 2.0f);
}

void LookAndFeelToolbar::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // The older, bevelled outline: it matches the raised buttons beside it.
    juce::LookAndFeel_V2::drawTextEditorOutline (g, width, height, editor);
}

//==============================================================================
void LookAndFeelToolbar::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto w = (float) width;
    const auto h = (float) height;

    // The background is filled and a faint dark frame is drawn on all four edges. Lighter lines
    // then go over the top and left edges.
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    g.setColour (juce::Colour (0x33000000));
    g.drawRect (0, 0, width, height, 1);
    g.setColour (juce::Colour (0x33ffffff));
    g.drawLine (0.0f, 0.0f, w, 0.0f, 1.0f);
    g.drawLine (0.0f, 1.0f, 0.0f, h - 1.0f, 1.0f);
}

juce::Font LookAndFeelToolbar::getPopupMenuFont() { return getRegularFont (14.0f * scale); }

void LookAndFeelToolbar::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                    int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    // Separators are a fixed 50 wide and half the standard item height, or 10 when the standard
    // height is 0 or less.
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    // The preset list keeps its own item height whatever the menu asks for.
    const auto font = getRegularFont (14.0f * scale);
    // Example: if the font reports height 14, items are 21 tall and as wide as the text plus 42.
    idealHeight = juce::roundToInt (font.getHeight() * 1.5f);
    idealWidth = font.getStringWidth (text) + idealHeight * 2;
}

void LookAndFeelToolbar::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                            const juce::String& text, const juce::String& shortcutKeyText,
                                            const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        drawPopupSeparator (g, area, (int) (15.5f * scale), juce::Colour (0x33000000), juce::Colour (0x22ffffff));
        return;
    }

    PopupItemStyle style;
    style.font = getRegularFont (14.0f * scale);
    style.shortcutFont = getRegularFont (11.0f * scale);
    style.iconInset = (float) (int) (4.5f * scale);
    // The submenu arrow is sized from the font's ascent, so it follows the text size.
    style.arrowSize = 0.6f * style.font.getAscent();
    style.textEndGap = (int) (3.5f * scale);
    // A colour passed in for the item overrides the look's popup text colour.
    style.textColour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);
    style.highlightedBackground = findColour (juce::PopupMenu::highlightedBackgroundColourId);
    style.highlightedText = findColour (juce::PopupMenu::highlightedTextColourId);

    drawPopupItem (g, area, style, isActive, isHighlighted, isTicked, hasSubMenu, text, shortcutKeyText, icon,
                   getTickShape (1.0f));
}

//==============================================================================
void LookAndFeelToolbar::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                       juce::ComboBox& box)
{
    // The body is never drawn pressed, and the arrow-button position arguments are unused.
    drawButtonBody (g, (float) width, (float) height, false, box.isEnabled(),
                    box.findColour (juce::TextButton::buttonColourId));

    // The list this box opens is drawn by this look: it takes the box's popup colour.
    setColour (juce::PopupMenu::backgroundColourId, box.findColour (juce::PopupMenu::backgroundColourId));
}

juce::Font LookAndFeelToolbar::getComboBoxFont (juce::ComboBox&) { return getRegularFont (14.0f * scale); }

void LookAndFeelToolbar::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // At scale 1 the label is inset 8 px on the left and right (8.5 and 16.5 truncated) and one
    // pixel at top and bottom.
    label.setBounds ((int) (8.5f * scale), 1, box.getWidth() - (int) (16.5f * scale), box.getHeight() - 2);
    label.setFont (getRegularFont (14.0f * scale));
}

//==============================================================================
void LookAndFeelToolbar::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The background is filled even while the label is being edited; the text is skipped then.
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    if (label.isBeingEdited())
        return;

    const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
    const auto font = getRegularFont (14.0f * scale);
    // The line limit is the number of font heights that fit, at least one; for example, height 40
    // with font height 14 gives 2.
    const auto maxLines = juce::jmax (1, (int) ((float) label.getHeight() / font.getHeight()));
    const auto draw = [&] (juce::Colour colour)
    {
        g.setColour (colour.withMultipliedAlpha (alpha));
        g.drawFittedText (label.getText(), label.getLocalBounds(), label.getJustificationType(), maxLines,
                          label.getMinimumHorizontalScale());
    };

    g.setFont (font);
    // Both copies use the same bounds with no offset. The dark copy is painted first, beneath the
    // label's text colour.
    draw (juce::Colour (0x55000000));
    draw (label.findColour (juce::Label::textColourId));
}

juce::Font LookAndFeelToolbar::getLabelFont (juce::Label&) { return getRegularFont (14.0f * scale); }

//==============================================================================
juce::TextLayout LookAndFeelToolbar::layoutTooltipText (const juce::String& text, juce::Colour colour)
{
    // Tooltip text here is centred, 13 times scale, and wrapped at 360 px at scale 1.
    return layoutTooltip (text, getRegularFont (13.0f * scale), colour, juce::Justification::centred,
                          (float) (int) (360.5f * scale));
}

juce::Rectangle<int> LookAndFeelToolbar::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                           juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltipText (tipText, juce::Colours::black);
    // Example at scale 1: the tip is placed 10 px right of and below the pointer, and is 16 px
    // wider and 8 px taller than its text layout.
    const auto offset = (int) (10.5f * scale);
    const juce::Rectangle<int> tip (screenPos.x + offset, screenPos.y + offset,
                                    (int) layout.getWidth() + (int) (16.5f * scale),
                                    (int) layout.getHeight() + (int) (8.5f * scale));

    // A tip that would run off the edge is moved back inside, where it can be read.
    return parentArea.isEmpty() ? tip : tip.constrainedWithin (parentArea);
}

void LookAndFeelToolbar::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    // The layout is rebuilt on each paint with the tooltip text colour; getTooltipBounds lays it
    // out in black only to measure it.
    paintTooltip (g, layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId)), width, height,
                  findColour (juce::TooltipWindow::backgroundColourId),
                  findColour (juce::TooltipWindow::outlineColourId));
}
