#pragma once

#include <juce_graphics/juce_graphics.h>

namespace juce
{
class LookAndFeel;
}

/** The process-wide holder of the two embedded text typefaces (Open Sans Regular
    and SemiBold). Created by the first caller that needs a text font; released by
    the last processor of the process, so a plug-in unloaded and loaded again in the
    same host starts afresh. Typefaces still referenced by live fonts outlive it. */
class SharedTypefaces
{
public:
    /** The holder, created on first use under the typeface lock. A call made from
        inside the creation itself gets null. */
    static SharedTypefaces* getInstance();

    /** Detaches and deletes the holder (the last processor calls this). The next
        getInstance creates a new one. */
    static void release();

    /** True while a holder exists (for the processor's shut-down checks and tests). */
    static bool exists();

    juce::Typeface::Ptr regular;
    juce::Typeface::Ptr semiBold;

private:
    SharedTypefaces() = default;
};

/** Open Sans Regular at the given height (JUCE clamps it to 0.1 .. 10000). Without a
    holder or typeface (only while the holder is being made) a plain font of that height. */
juce::Font getRegularFont (float height);

/** Open Sans SemiBold at the given height, with the same fall-back. */
juce::Font getSemiBoldFont (float height);

/** A new reference to the embedded icon font (FontAwesome), made once per process. */
juce::Typeface::Ptr getIconTypeface();

/** Draws the icon glyph of the code point (see IconGlyphs) in the context's current
    colour, at the given font height, centred in the area. */
void drawIconGlyph (juce::Graphics& g, int codePoint, float height, juce::Rectangle<float> area);

/** Makes the look JUCE's default look-and-feel (null restores JUCE's own). JUCE asks
    only the default look for the typeface of a font that names no typeface and caches
    the answer by name, so the cache is cleared: later fonts ask the new look. */
void setDefaultLookAndFeelAndClearFontCache (juce::LookAndFeel* look);
