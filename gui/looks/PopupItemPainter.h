#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** How one light or dark popup-menu look lays out an item; the painter below does
    the drawing that those looks share. */
struct PopupItemStyle
{
    juce::Font font;   // item text, already limited to the item height where the look does so
    juce::Font shortcutFont;   // key shortcut text on the right
    float iconInset = 0.0f;   // the icon column is this much smaller than the item on every side
    float arrowSize = 0.0f;   // height of the sub-menu triangle
    int textEndGap = 3;   // space between the text and the right end (or the triangle)
    juce::Colour textColour;   // for an item that is not highlighted
    juce::Colour highlightedBackground;
    juce::Colour highlightedText;
};

/** Two one-pixel rows (dark over light) across the middle of a separator item,
    with sideInset pixels left free at both ends. */
void drawPopupSeparator (juce::Graphics& g, juce::Rectangle<int> area, int sideInset, juce::Colour dark,
                         juce::Colour light);

/** A text item: highlight, tick or icon in a left column, sub-menu triangle,
    text and shortcut. An inactive item keeps its highlight and draws at 0.3 alpha. */
void drawPopupItem (juce::Graphics& g, juce::Rectangle<int> area, const PopupItemStyle& style, bool isActive,
                    bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                    const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Path& tickShape);
