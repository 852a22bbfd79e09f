/*
 * Draws a lightened colour bar with left-aligned text and a close button at the right, and turns
 * clicks and an optional timeout into requests to its owner. A close request is a change message,
 * sent by timerCallback; a click on the body with an action string sends that string through
 * sendResult instead. The close button, a click on the body with no action string, and the timer's
 * expiry all end in timerCallback, so the timer is stopped on every close path.
 */
#include "editor/overlays/InfoBanner.h"

#include "gui/text/IconGlyphs.h"

namespace
{
// Clicks this close to the right edge belong to the close button (not scaled).
constexpr int closeZoneWidth = 34;
}   // namespace

// The timer starts only for a non-zero duration, so a banner made with 0 stays until it is clicked
// or closed.
InfoBanner::InfoBanner (juce::Colour colour, const juce::String& text, const juce::String& action, int durationMs)
    : bannerColour (colour), actionString (action), bannerText (text)
{
    closeButton.setButtonText (juce::String::charToString ((juce::juce_wchar) IconGlyphs::close));
    closeButton.setLookAndFeel (&closeLook);
    closeButton.addListener (this);
    addAndMakeVisible (closeButton);
    setOpaque (true);

    if (durationMs != 0)
        startTimer (durationMs);
}

// Clears the button's pointer to closeLook, so the button never refers to a look that is being
// destroyed.
InfoBanner::~InfoBanner() { closeButton.setLookAndFeel (nullptr); }

// The close button's look gets the same scale, and repaint is needed because paint reads the scale
// for its text size.
void InfoBanner::setScale (float newScale)
{
    AbstractOverlay::setScale (newScale);
    closeLook.setScale (newScale);
    repaint();
}

void InfoBanner::resized()
{
    // The close button is a column scaled(20.5) wide, inset scaled(3.5) from the top and right
    // edges, and nearly as tall as the banner.
    const auto side = scaled (20.5f);
    closeButton.setBounds (getWidth() - scaled (3.5f) - side, scaled (3.5f), side, getHeight() - scaled (6.5f));
}

juce::Colour InfoBanner::lightenedColour (juce::Colour colour)
{
    // Single precision on purpose: 0 becomes 170 (0xAA) here, 169 in double.
    const auto lighten = [] (juce::uint8 c) { return (juce::uint8) (255.0f - (255.0f - (float) c) * 0.33333334f); };
    // Each channel moves two thirds of the way to 255, and alpha is kept; a channel already at 255
    // stays at 255.
    return juce::Colour (lighten (colour.getRed()), lighten (colour.getGreen()), lighten (colour.getBlue()),
                         colour.getAlpha());
}

void InfoBanner::paint (juce::Graphics& g)
{
    g.fillAll (lightenedColour (bannerColour));
    // The text box ends scaled(40.5) short of the right edge so the text never runs under the
    // close button.
    drawShadowedBoxText (g, bannerText, 6, 3, getWidth() - scaled (40.5f), getHeight() - scaled (6.5f), false,
                         juce::Justification::centredLeft, true, juce::Colour (0xff000000u), 15.5f * scale);
}

void InfoBanner::mouseUp (const juce::MouseEvent& e)
{
    // A press that began in the close zone is left to the close button, so it never also triggers
    // the action.
    if (e.getMouseDownX() >= getWidth() - closeZoneWidth)
        return;

    if (actionString.isNotEmpty())
        sendResult (actionString);
    else
        timerCallback();
}

void InfoBanner::buttonClicked (juce::Button* button)
{
    // While a component animation runs (another banner sliding, say) a click
    // is ignored.
    if (button == &closeButton && ! juce::Desktop::getInstance().getAnimator().isAnimating())
        timerCallback();
}

// Stopping the timer first means a banner closed early by a click does not send a second close
// request when its time runs out.
void InfoBanner::timerCallback()
{
    stopTimer();
    sendChangeMessage();
}
