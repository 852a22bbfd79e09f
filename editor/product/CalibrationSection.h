#pragma once

#include "editor/product/ProductLooks.h"

#include <juce_gui_basics/juce_gui_basics.h>

class BetterSlider;

// The calibration read-out: hovering the clip lamp swaps the OUT GAIN slider for a
// button that shows how far the held peak is from 0 dBFS; clicking it sets OUT GAIN
// to close that gap.
class CalibrationSection
{
public:
    struct ReadOut
    {
        juce::String text;
        juce::Colour colour;
    };

    // The text and colour of the read-out for a held peak (linear), the gap clamped
    // to the OUT GAIN range.
    static ReadOut readOutFor (double heldPeak, double gainMin, double gainMax);
    // The OUT GAIN that brings the held peak just below 0 dBFS.
    static double calibratedGain (double currentGain, double heldPeak, double gainMin, double gainMax);

    // The peak below which the read-out says there is no audio.
    static constexpr double silentPeak = 0.001;

    void build (ProductLooks& looks, juce::Button::Listener& listener);
    void showReadOut (double heldPeak, double gainMin, double gainMax);

    // One frame of hovering logic: hovering shows the button from the fourth frame on,
    // unless it was just clicked and the pointer has not left since.
    void followHover (juce::Component& editor, BetterSlider& outGainSlider, juce::Rectangle<int> clipLampBounds,
                      bool allowed);
    // Puts the button in place of the OUT GAIN slider, or the slider back.
    void show (bool shouldShow, juce::Component& editor, BetterSlider& outGainSlider);
    bool isShowing() const { return calibrateButton.getParentComponent() != nullptr; }
    void dismiss() noexcept { calibrateDismissed = true; }

    juce::TextButton calibrateButton;
    int calibrateHoverCountdown = 3;
    bool calibrateDismissed = false;
};
