/*
 * Holds the machinery every overlay shares: results handed straight to action listeners, scale
 * changes that lay the overlay out again and repaint it, and two text helpers that draw a light
 * copy one pixel below the main text. setScale calls the virtual resized, so a subclass's layout
 * runs with the new scale already stored.
 */
#include "editor/overlays/AbstractOverlay.h"

#include "gui/text/SharedTypefaces.h"

AbstractOverlay::AbstractOverlay()
{
    // Overlays are mostly static; repaint them from a cached image until
    // something in them changes.
    setBufferedToImage (true);
}

AbstractOverlay::~AbstractOverlay() = default;

void AbstractOverlay::addActionListener (juce::ActionListener* listener) { resultListeners.add (listener); }

void AbstractOverlay::removeActionListener (juce::ActionListener* listener) { resultListeners.remove (listener); }

bool AbstractOverlay::sendResult (const juce::String& result)
{
    // callChecked stops calling listeners once this component is deleted, and the same checker
    // tells the caller not to touch the overlay afterwards.
    const juce::Component::BailOutChecker checker (this);
    resultListeners.callChecked (checker, [&result] (juce::ActionListener& l) { l.actionListenerCallback (result); });
    return ! checker.shouldBailOut();
}

void AbstractOverlay::setScale (float newScale)
{
    // An unchanged scale skips the layout and the repaint.
    if (newScale == scale)
        return;

    // Stored before resized, which reads it.
    scale = newScale;
    resized();
    repaint();
}

// At scale 1.5, v = 10 gives 10.5 × 1.5 = 15.75, truncated to 15.
int AbstractOverlay::scaleCoordinate (int v) const noexcept { return (int) (((float) v + 0.5f) * scale); }

void AbstractOverlay::drawShadowedBoxText (juce::Graphics& g, const juce::String& text, int x, int y, int width,
                                           int height, bool semiBold, juce::Justification justification, bool useColour,
                                           juce::Colour colour, float fontHeight)
{
    g.setFont (semiBold ? getSemiBoldFont (fontHeight) : getRegularFont (fontHeight));
    // The light copy goes first so the main text covers it.
    g.setColour (juce::Colour (0x7fffffffu));
    g.drawText (text, x, y + 1, width, height, justification, true);
    g.setColour (useColour ? colour : juce::Colour (0x55000000u));
    g.drawText (text, x, y, width, height, justification, true);
}

void AbstractOverlay::drawShadowedText (juce::Graphics& g, const juce::String& text, int x, int baselineY,
                                        int maximumLineWidth, juce::Colour colour)
{
    // The font follows the scale: 14 at 1.0, 21 at 1.5.
    g.setFont (getRegularFont (14.0f * scale));
    g.setColour (juce::Colour (0x99ffffffu));
    g.drawMultiLineText (text, x, baselineY + 1, maximumLineWidth, juce::Justification::left, 0.0f);
    g.setColour (colour);
    g.drawMultiLineText (text, x, baselineY, maximumLineWidth, juce::Justification::left, 0.0f);
}
