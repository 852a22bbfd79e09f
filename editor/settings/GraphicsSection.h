/*
 * Declares the graphics section: the scale toggles and the frame-rate slider are public for the
 * page to wire up, and the headings stay private.
 */
#pragma once

#include "editor/settings/SettingsSection.h"

/** The user-interface scale and the frame rate. */
class GraphicsSection : public SettingsSection
{
public:
    GraphicsSection (const SettingsLooks& looks, juce::Button::Listener& listener);

    void resized() override;

    juce::ToggleButton scale100Toggle, scale125Toggle, scale150Toggle;
    juce::Slider frameRateSlider;

private:
    juce::Label scaleHeading, frameRateHeading;
};
