/*
 * Builds a message dialog on WindowOverlay. The constructor wires one or two buttons, resized
 * places them from the bottom-right corner by layout, paint draws the frame and the message, and
 * buttonClicked turns a click into a result and a close request. The size is the look's unscaled
 * width and height times the scale, set again on each setScale.
 */
#include "editor/overlays/ConfirmationOverlay.h"

ConfirmationOverlay::ConfirmationOverlay (const juce::String& windowTitle, Look lookToUse)
    : WindowOverlay (windowTitle), look (std::move (lookToUse))
{
    confirmButton.setButtonText (look.confirmText);
    for (auto* button : { &confirmButton, &cancelButton })
    {
        // In the single layout the cancel button is never shown, listened to or given a look.
        if (button == &cancelButton && look.layout == ButtonLayout::single)
            continue;
        button->setLookAndFeel (&overlayLook);
        button->addListener (this);
        addAndMakeVisible (*button);
    }
    // A 320.5 × 110.5 look gives 320 × 110 at scale 1 and 641 × 221 at scale 2.
    setSize (scaled (look.width), scaled (look.height));
}

ConfirmationOverlay::~ConfirmationOverlay()
{
    confirmButton.setLookAndFeel (nullptr);
    cancelButton.setLookAndFeel (nullptr);
}

void ConfirmationOverlay::setScale (float newScale)
{
    WindowOverlay::setScale (newScale);
    setSize (scaled (look.width), scaled (look.height));
}

void ConfirmationOverlay::resized()
{
    WindowOverlay::resized();
    // Scaled here because the base sets the scale of no look.
    overlayLook.setScale (scale);

    const auto w = getWidth();
    const auto h = getHeight();

    switch (look.layout)
    {
        case ButtonLayout::wide:
            confirmButton.setBounds (w - margin - scaled (120.5f), h - scaled (25.5f) - scaled (13.5f), scaled (120.5f),
                                     scaled (26.5f));
            break;
        case ButtonLayout::narrow:
            // Reaches a little into the right margin: the button is wider than its offset.
            confirmButton.setBounds (w - scaled (105.5f) - margin, h - scaled (23.5f) - margin, scaled (110.5f),
                                     scaled (26.5f));
            break;
        case ButtonLayout::single:
            confirmButton.setBounds (w - scaled (80.5f) - margin, h - scaled (22.5f) - margin, scaled (80.5f),
                                     scaled (22.5f));
            // Returns before the cancel button is placed, since the single layout has none.
            return;
    }

    // The cancel button sits left of confirm with a gap of 2.5 units and shares its top: in the
    // wide layout at scale 1 it starts 82 pixels left of it.
    cancelButton.setBounds (confirmButton.getX() - scaled (80.5f) - scaled (2.5f), confirmButton.getY(), scaled (80.5f),
                            scaled (26.5f));
}

void ConfirmationOverlay::paint (juce::Graphics& g)
{
    paintWindowFrame (g, title);
    // The message wraps 30.5 scaled units short of the full width.
    drawShadowedText (g, getMessage(), contentX, contentY + getMessageBaseline(), getWidth() - scaled (30.5f),
                      juce::Colour (0xff000000u));
}

void ConfirmationOverlay::buttonClicked (juce::Button* button)
{
    if (button != &confirmButton && button != &cancelButton)
        return;

    // One yes: the close request is posted, and the second click of a double click comes
    // before it.
    if (button == &confirmButton)
    {
        if (confirmed)
            return;

        // Set before the result goes out, so a click that arrives while a listener runs is ignored
        // as well.
        confirmed = true;

        // The result's listener may have closed this overlay already.
        if (look.result.isNotEmpty() && ! sendResult (look.result))
            return;
    }

    // Cancel reaches only this close request, with no result.
    sendChangeMessage();
}
