/*
 * Turns a held peak into a calibration read-out and a corrective OUT GAIN, and swaps the read-out
 * button with the OUT GAIN slider while the pointer hovers the clip lamp. A swap takes one
 * component off the editor and adds the other, so isShowing is just whether the button has a
 * parent. followHover counts the hovering calls before it shows the button.
 */
#include "editor/product/CalibrationSection.h"

#include "gui/widgets/BetterSlider.h"

namespace
{
const juce::Colour readOutColour (0xff40e0d0);
const juce::Colour overColour (0xffff0000);

// How far the peak is from 0 dBFS, in dB, within the gain range.
double gapToFullScale (double heldPeak, double gainMin, double gainMax)
{
    return juce::jlimit (gainMin, gainMax, 20.0 * std::log10 (heldPeak));
}
}   // namespace

CalibrationSection::ReadOut CalibrationSection::readOutFor (double heldPeak, double gainMin, double gainMax)
{
    if (heldPeak < silentPeak)
        return { "no audio", readOutColour };

    // A peak of 0.5 is about −6.02 dB and shows "+6.0 dB" of room; a peak of 2.0 shows "-6.0 dB"
    // in the over colour.
    const auto number = juce::String (-gapToFullScale (heldPeak, gainMin, gainMax), 1);

    if (heldPeak > 1.0)
        return { number + " dB", overColour };
    if (heldPeak == 1.0)
        return { "0.0 dB", readOutColour };
    return { "+" + number + " dB", readOutColour };
}

// With a gain of 0 and a held peak of 0.5 this gives 0 + 6.02 − 0.05 ≈ 5.97 dB, before the range
// clamp applies.
double CalibrationSection::calibratedGain (double currentGain, double heldPeak, double gainMin, double gainMax)
{
    // 0.05 dB of headroom so the calibrated peak stays just under full scale.
    return juce::jlimit (gainMin, gainMax, currentGain - 20.0 * std::log10 (heldPeak) - 0.05);
}

void CalibrationSection::build (ProductLooks& looks, juce::Button::Listener& listener)
{
    calibrateButton.setLookAndFeel (&looks.calibrateLook);
    calibrateButton.setMouseClickGrabsKeyboardFocus (false);
    calibrateButton.setWantsKeyboardFocus (false);
    calibrateButton.setButtonText ("no audio");
    calibrateButton.setBufferedToImage (true);
    calibrateButton.addListener (&listener);
}

void CalibrationSection::showReadOut (double heldPeak, double gainMin, double gainMax)
{
    const auto readOut = readOutFor (heldPeak, gainMin, gainMax);

    // Only what changed is set, which spares the image-buffered button a redraw on repeated calls
    // with the same read-out.
    if (calibrateButton.findColour (juce::TextButton::textColourOnId) != readOut.colour)
        calibrateButton.setColour (juce::TextButton::textColourOnId, readOut.colour);
    if (calibrateButton.getButtonText() != readOut.text)
        calibrateButton.setButtonText (readOut.text);
}

void CalibrationSection::followHover (juce::Component& editor, BetterSlider& outGainSlider,
                                      juce::Rectangle<int> clipLampBounds, bool allowed)
{
    // While the button shows, the span covering lamp and button counts as hovered, so moving from
    // the lamp onto the button keeps it up.
    const auto hotArea = clipLampBounds.translated (3, 0);
    const auto mouse = editor.getMouseXYRelative();
    const bool overHotArea =
        hotArea.contains (mouse) || (isShowing() && hotArea.getUnion (calibrateButton.getBounds()).contains (mouse));

    if (allowed && overHotArea)
    {
        // Counting down from 3, the fourth hovering call is the first to show the button; after
        // dismiss it stays unshown until the pointer leaves and the flag clears.
        if (calibrateHoverCountdown-- <= 0 && ! calibrateDismissed)
            show (true, editor, outGainSlider);
        return;
    }

    show (false, editor, outGainSlider);
    calibrateDismissed = false;
}

void CalibrationSection::show (bool shouldShow, juce::Component& editor, BetterSlider& outGainSlider)
{
    if (shouldShow)
    {
        if (! isShowing())
        {
            calibrateButton.setVisible (true);
            editor.addChildComponent (calibrateButton);
        }
        if (outGainSlider.getParentComponent() != nullptr)
            editor.removeChildComponent (&outGainSlider);
        return;
    }

    if (isShowing())
        editor.removeChildComponent (&calibrateButton);
    if (outGainSlider.getParentComponent() == nullptr)
        editor.addAndMakeVisible (outGainSlider);
    calibrateHoverCountdown = 3;
}
