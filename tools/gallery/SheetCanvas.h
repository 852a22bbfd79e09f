#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Drawing helpers the look sheets share: sizes in unscaled units, captions, and
    components painted in place with a given look. */
struct SheetCanvas
{
    juce::Graphics& g;
    float scale;
    juce::Colour captionColour;

    int px (float unscaled) const { return juce::roundToInt (unscaled * scale); }

    void caption (const juce::String& text, int x, int y) const;

    /** Paints the component with the look at (x, y), sized w x h. */
    void place (juce::Component& component, juce::LookAndFeel& look, int x, int y, int w, int h) const;

    /** Runs the painter with the origin at (x, y) and the drawing clipped to w x h. */
    void paintAt (int x, int y, int w, int h, const std::function<void (juce::Graphics&)>& painter) const;
};

/** The text of a button that shows one icon glyph. */
inline juce::String glyphText (int codePoint) { return juce::String::charToString ((juce::juce_wchar) codePoint); }

/** One row of a popup menu as the sheets show it. */
struct SheetMenuItem
{
    juce::String text;
    juce::String shortcut;
    bool separator = false, active = true, highlighted = false, ticked = false, subMenu = false, header = false;
};

/** A popup menu drawn with the look: background, then each item at its ideal height. */
void drawSheetMenu (const SheetCanvas& canvas, juce::LookAndFeel& look, int x, int y, int width,
                    std::initializer_list<SheetMenuItem> items);
