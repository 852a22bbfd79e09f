/*
 * Holds the item and separator drawing that the popup-menu looks share, driven by a
 * PopupItemStyle. drawPopupItem carves the item rectangle from both ends in turn: the icon or tick
 * column on the left, then the optional sub-menu triangle and a text gap on the right, with text
 * and shortcut in what remains. The separator draws two one-pixel rows near the vertical middle.
 */
#include "gui/looks/PopupItemPainter.h"

void drawPopupSeparator (juce::Graphics& g, juce::Rectangle<int> area, int sideInset, juce::Colour dark,
                         juce::Colour light)
{
    auto r = area.withTrimmedLeft (sideInset);
    // withTrimmedLeft removes only the left inset, so the width is reset to leave sideInset on the
    // right as well; it is clamped at 0 when the insets exceed the area.
    r.setWidth (juce::jmax (0, area.getWidth() - 2 * sideInset));
    // Drops just under half the height so the two rows straddle the middle: a height of 10 removes
    // 4, putting the rows at 4 and 5. The limit stops heights of 0 or 1 from removing a negative
    // amount.
    r.removeFromTop (juce::jlimit (0, r.getHeight(), r.getHeight() / 2 - 1));

    g.setColour (dark);
    g.fillRect (r.removeFromTop (1));
    g.setColour (light);
    g.fillRect (r.removeFromTop (1));
}

namespace
{
void fillSubMenuTriangle (juce::Graphics& g, juce::Rectangle<int>& r, float arrowSize)
{
    // r is taken by reference, so the arrow's column (at most the width left) is also removed from
    // the caller's text area.
    const auto x = (float) r.removeFromRight (juce::jmin (r.getWidth(), (int) arrowSize)).getX();
    const auto centreY = (float) (r.getY() + r.getHeight() / 2);

    juce::Path triangle;
    // A right-pointing triangle, arrowSize tall and 0.6 × arrowSize wide, with its tip on the
    // vertical centre.
    triangle.addTriangle (x, centreY - arrowSize / 2.0f, x, centreY + arrowSize / 2.0f, x + 0.6f * arrowSize, centreY);
    g.fillPath (triangle);
}
}   // namespace

void drawPopupItem (juce::Graphics& g, juce::Rectangle<int> area, const PopupItemStyle& style, bool isActive,
                    bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                    const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Path& tickShape)
{
    auto r = area.reduced (1);

    if (isHighlighted)
    {
        g.setColour (style.highlightedBackground);
        g.fillRect (r);
        g.setColour (style.highlightedText);
    }
    else
    {
        g.setColour (style.textColour);
    }

    // The opacity scales the colour chosen just above, so inactive text and tick fade while the
    // highlight fill, already drawn, keeps full strength.
    if (! isActive)
        g.setOpacity (0.3f);

    g.setFont (style.font);

    // The column is five quarters of the item height, for example 25 pixels for a 20-pixel item,
    // capped at the available width.
    const auto iconColumn = r.removeFromLeft (juce::jmin (r.getWidth(), (5 * r.getHeight()) / 4));
    const auto iconArea = iconColumn.toFloat().reduced (style.iconInset);

    // An icon takes precedence; the tick shape is drawn only for a ticked item that has no icon.
    if (icon != nullptr)
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                          1.0f);
    else if (isTicked)
        g.fillPath (tickShape, tickShape.getTransformToScaleToFit (iconArea, true));

    if (hasSubMenu)
        fillSubMenuTriangle (g, r, style.arrowSize);

    r.removeFromRight (juce::jmin (r.getWidth(), style.textEndGap));
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        g.setFont (style.shortcutFont);
        // Drawn into the same rectangle as the text, right-aligned, so a long text and its
        // shortcut can overlap.
        g.drawText (shortcutKeyText, r.toFloat(), juce::Justification::centredRight, true);
    }
}
