#pragma once

#include "editor/overlays/AbstractOverlay.h"
#include "gui/looks/LookAndFeelOverlaySymbol.h"

/** A coloured notice across the top of the editor with a close button. It asks
    to be closed when its time runs out, when its close button is used, or when
    it is clicked and has no action string; a click on a banner with an action
    string reports that string instead. */
class InfoBanner : public AbstractOverlay, private juce::Timer
{
public:
    /** A duration of 0 never closes the banner by itself. */
    InfoBanner (juce::Colour colour, const juce::String& text, const juce::String& actionString, int durationMs);
    ~InfoBanner() override;

    void setScale (float newScale) override;
    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void buttonClicked (juce::Button* button) override;

    /** The body colour: the banner's colour two thirds of the way to white. */
    static juce::Colour lightenedColour (juce::Colour colour);

private:
    void timerCallback() override;

    LookAndFeelOverlaySymbol closeLook;
    juce::ToggleButton closeButton;
    juce::Colour bannerColour;
    juce::String actionString;
    juce::String bannerText;
};
