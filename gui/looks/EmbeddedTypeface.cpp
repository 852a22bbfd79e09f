/*
 * Returns the shared regular typeface for any font, or JUCE's default until the holder exists.
 */
#include "gui/looks/EmbeddedTypeface.h"

#include "gui/text/SharedTypefaces.h"

juce::Typeface::Ptr embeddedRegularTypeface (const juce::Font& font)
{
    if (auto* typefaces = SharedTypefaces::getInstance())
        return typefaces->regular;

    return juce::Font::getDefaultTypefaceForFont (font);
}
