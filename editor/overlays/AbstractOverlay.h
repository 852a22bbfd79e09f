#pragma once

#include "gui/looks/LookAndFeelBigLabel.h"
#include "gui/looks/LookAndFeelOverlay.h"
#include "gui/looks/LookAndFeelOverlayButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The base of every panel the editor puts in front of the user.

    An overlay reports a result as an action string ("<overlayName>_<verb>") and
    asks its owner to close it with a change message, the result first. The result
    reaches the listeners before the click or key that chose it returns; the close
    request is posted. It never deletes itself: the owner reads its fields while
    handling the result and deletes it when the close request arrives.
*/
class AbstractOverlay : public juce::Component, public juce::Button::Listener, public juce::ChangeBroadcaster
{
public:
    AbstractOverlay();
    ~AbstractOverlay() override;

    /** The listener hears each result the overlay reports. */
    void addActionListener (juce::ActionListener* listener);
    void removeActionListener (juce::ActionListener* listener);

    /** Lays out and repaints when the scale changes (a NaN counts as a change).
        The base sets the scale of none of the looks; subclasses do. */
    virtual void setScale (float newScale);

    /** One line in a box, with a light copy one pixel lower. Without the colour
        flag the main text is a translucent black. */
    virtual void drawShadowedBoxText (juce::Graphics& g, const juce::String& text, int x, int y, int width, int height,
                                      bool semiBold, juce::Justification justification, bool useColour,
                                      juce::Colour colour, float fontHeight);

    /** Wrapped text whose first baseline is at baselineY, with a light copy one
        pixel lower. */
    virtual void drawShadowedText (juce::Graphics& g, const juce::String& text, int x, int baselineY,
                                   int maximumLineWidth, juce::Colour colour);

    float getScale() const noexcept { return scale; }

    /** (v + 0.5) x scale, truncated. */
    int scaleCoordinate (int v) const noexcept;

    void mouseDown (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override {}
    void resized() override {}
    void buttonClicked (juce::Button*) override {}

protected:
    /** Hands the result to every listener before returning. A posted result went with
        an overlay deleted before the message loop turned again, as when the host closes
        the editor right after the user's click, and the choice was never carried out.
        False when a listener deleted the overlay. */
    bool sendResult (const juce::String& result);

    /** v x scale in single precision, truncated toward zero. */
    int scaled (float v) const noexcept { return (int) (v * scale); }

    LookAndFeelOverlay overlayLook;
    LookAndFeelOverlayButton buttonLook;
    LookAndFeelBigLabel bigLabelLook;
    float scale = 1.0f;

private:
    juce::ListenerList<juce::ActionListener> resultListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AbstractOverlay)
};
