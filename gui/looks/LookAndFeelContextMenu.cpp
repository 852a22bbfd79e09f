/*
 * Draws right-click menus. Each item's font, insets, arrow size and colours are collected into a
 * PopupItemStyle and handed to the shared drawPopupItem painter, while separators, section headers
 * and ideal item sizes are worked out here. Popup, header and item fonts grow with the interface
 * scale. The default, button and label fonts stay at an unscaled 14, and so does the tooltip
 * layout. Button and toggle text each draw a darker copy, offset by one pixel, before the real
 * text.
 */
#include "gui/looks/LookAndFeelContextMenu.h"

#include "gui/looks/ButtonText.h"
#include "gui/looks/ColourTables.h"
#include "gui/looks/EmbeddedTypeface.h"
#include "gui/looks/PopupItemPainter.h"
#include "gui/looks/TooltipText.h"
#include "gui/text/SharedTypefaces.h"

// The table's colours are set before any drawing happens, so findColour in every method below
// reads the context-menu values.
LookAndFeelContextMenu::LookAndFeelContextMenu() { ColourTables::apply (*this, ColourTables::Family::contextMenu); }

juce::Typeface::Ptr LookAndFeelContextMenu::getTypefaceForFont (const juce::Font& font)
{
    return embeddedRegularTypeface (font);
}

juce::Font LookAndFeelContextMenu::getDefaultFont() { return getRegularFont (14.0f); }

//==============================================================================
void LookAndFeelContextMenu::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    // Fills the whole menu with the table's popup background and draws no frame, unlike the
    // main-panel look.
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
}

juce::Font LookAndFeelContextMenu::getPopupMenuFont() { return getRegularFont (14.0f * scale); }

void LookAndFeelContextMenu::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                                bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                                const juce::String& text, const juce::String& shortcutKeyText,
                                                const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        // Separator rows get only the two-tone divider from the shared separator painter and
        // return before any text or colour set-up.
        drawPopupSeparator (g, area, 4, juce::Colour (0x20000000), juce::Colour (0x10ffffff));
        return;
    }

    // The font height is capped at the row height divided by 1.3. At scale 1, a 16-pixel row caps
    // 14 to about 12.3, while a 24-pixel row leaves 14 unchanged.
    auto font = getRegularFont (14.0f * scale);

    // Short items (the menu's standard height) shrink the text to fit.
    if (font.getHeight() > (float) area.getHeight() / 1.3f)
        font.setHeight ((float) area.getHeight() / 1.3f);

    PopupItemStyle style;
    style.font = font;
    // Shortcut text uses three quarters of the item font height, slightly narrowed: 14 becomes
    // 10.5.
    style.shortcutFont = font.withHeight (font.getHeight() * 0.75f).withHorizontalScale (0.95f);
    // The icon inset is truncated to whole pixels: scale 1 gives 4, and scale 1.5 gives 6.75,
    // truncated to 6.
    style.iconInset = (float) (int) (4.5f * scale);
    // The arrow is sized from the uncapped scaled font, so a short row keeps the full-size
    // triangle even when its text shrinks.
    style.arrowSize = 0.6f * getRegularFont (14.0f * scale).getAscent();
    style.textEndGap = 3;
    // A text colour passed in by the menu for this item takes precedence over the table's popup
    // text colour.
    style.textColour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);
    style.highlightedBackground = findColour (juce::PopupMenu::highlightedBackgroundColourId);
    style.highlightedText = findColour (juce::PopupMenu::highlightedTextColourId);

    drawPopupItem (g, area, style, isActive, isHighlighted, isTicked, hasSubMenu, text, shortcutKeyText, icon,
                   getTickShape (1.0f));
}

void LookAndFeelContextMenu::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                         const juce::String& sectionName)
{
    g.setFont (getSemiBoldFont (14.0f * scale));
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    // Header text is inset 4.5 times the scale on the left and made 8.5 times the scale narrower,
    // then placed bottom-left within the row's top 80%. At scale 1 in a 20-pixel row this gives x
    // + 4, width − 8 and height 16.
    g.drawFittedText (sectionName, area.getX() + (int) (4.5f * scale), area.getY(),
                      area.getWidth() - (int) (8.5f * scale), (int) ((float) area.getHeight() * 0.8f),
                      juce::Justification::bottomLeft, 1);
}

void LookAndFeelContextMenu::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                        int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        // A separator is half the standard height, or 10 when the menu passes no standard height
        // (0 or less).
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    auto font = getRegularFont (14.0f * scale);

    // Applies the same cap that drawing uses, but only when a standard height is given; with none,
    // the full scaled font sets the size.
    if (standardMenuItemHeight > 0 && font.getHeight() > (float) standardMenuItemHeight / 1.3f)
        font.setHeight ((float) standardMenuItemHeight / 1.3f);

    // For example, at scale 1 with no cap the height is 21 and the width is the text width plus
    // 42.
    idealHeight = juce::roundToInt (font.getHeight() * 1.5f);
    idealWidth = font.getStringWidth (text) + idealHeight * 2;
}

//==============================================================================
void LookAndFeelContextMenu::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) {}

void LookAndFeelContextMenu::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getRegularFont (14.0f);
    g.setFont (font);

    const auto width = button.getWidth();
    const auto height = button.getHeight();
    const auto yIndent = buttonTextInset (height);
    const auto cornerSize = juce::jmin (height, width) / 2;
    const auto fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    // Side indents shrink where the button joins a neighbour. The corner size is half the shorter
    // side, divided by 4 on a connected side and by 2 otherwise, and the indent never exceeds 60%
    // of the font height. For a 100×24 button at 14, the corner is 12 and each free side gets
    // min(8, 8) = 8, while a connected side gets 5.
    const auto leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const auto rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const auto textWidth = width - leftIndent - rightIndent;
    const auto text = button.getButtonText();

    // The shadow pass uses translucent black shifted one pixel right and down and is drawn first
    // so the real text covers it; both passes allow up to two lines.
    g.setColour (juce::Colour (0x55000000));
    g.drawFittedText (text, leftIndent + 1, yIndent + 1, textWidth, height - 2 * yIndent, juce::Justification::centred,
                      2);

    g.setColour (buttonTextColour (button));
    g.drawFittedText (text, leftIndent, yIndent, textWidth, height - 2 * yIndent, juce::Justification::centred, 2);
}

void LookAndFeelContextMenu::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto width = button.getWidth();
    const auto height = button.getHeight();
    const auto text = button.getButtonText();

    // Text is a fixed, unscaled 13 starting 26 pixels in, over a one-pixel-offset shadow, with up
    // to ten lines allowed.
    g.setFont (13.0f);
    g.setColour (juce::Colour (0x55000000));
    g.drawFittedText (text, 27, 1, width - 28, height, juce::Justification::centredLeft, 10);
    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.drawFittedText (text, 26, 0, width - 28, height, juce::Justification::centredLeft, 10);
}

void LookAndFeelContextMenu::changeToggleButtonWidthToFitText (juce::ToggleButton& button)
{
    const auto height = button.getHeight();
    const juce::Font font (juce::jmin (13.0f, (float) height * 0.6f));
    // Width is the text width at min(13, 60% of the height), plus min(height, 24), plus 8. A
    // 20-pixel-high button uses font 12, so its width is the text width plus 28.
    button.setSize (font.getStringWidth (button.getButtonText()) + juce::jmin (height, 24) + 8, height);
}

void LookAndFeelContextMenu::drawTickBox (juce::Graphics&, juce::Component&, float, float, float, float, bool, bool,
                                          bool, bool)
{
}

//==============================================================================
void LookAndFeelContextMenu::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) {}

juce::Font LookAndFeelContextMenu::getComboBoxFont (juce::ComboBox& box)
{
    // Uses at most 15, shrinking to 85% of the box height for short boxes: a 16-pixel box gives
    // 13.6.
    return getRegularFont (juce::jmin (15.0f, (float) box.getHeight() * 0.85f));
}

void LookAndFeelContextMenu::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The text label sits one pixel inside the box on every side.
    label.setBounds (1, 1, box.getWidth() - 2, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

void LookAndFeelContextMenu::drawLabel (juce::Graphics&, juce::Label&) {}

juce::Font LookAndFeelContextMenu::getLabelFont (juce::Label&) { return getRegularFont (14.0f); }

//==============================================================================
juce::TextLayout LookAndFeelContextMenu::layoutTooltipText (const juce::String& text, juce::Colour colour)
{
    return layoutTooltip (text, getRegularFont (14.0f), colour, juce::Justification::centred, 200.0f);
}

juce::Rectangle<int> LookAndFeelContextMenu::getTooltipBounds (const juce::String& tipText, juce::Point<int>,
                                                               juce::Rectangle<int>)
{
    // Only sized, not placed: no tooltip window uses this look.
    const auto layout = layoutTooltipText (tipText, juce::Colours::black);
    // The size is the laid-out text plus 6 pixels in each dimension, returned at the origin; the
    // position arguments are not used.
    return { (int) (layout.getWidth() + 6.0f), (int) (layout.getHeight() + 6.0f) };
}

void LookAndFeelContextMenu::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    // Lays the text out again in the tooltip text colour and paints it at the window's size with
    // the table's background and outline colours.
    paintTooltip (g, layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId)), width, height,
                  findColour (juce::TooltipWindow::backgroundColourId),
                  findColour (juce::TooltipWindow::outlineColourId));
}
