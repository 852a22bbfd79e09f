#pragma once

#include "editor/settings/SettingsSection.h"
#include "gui/widgets/MouseToggleButton.h"

/** How the knobs follow the mouse: the continuous drag mode, the drag sensitivity
    and which mouse button drags in steps. */
class SlidersSection : public SettingsSection
{
public:
    SlidersSection (const SettingsLooks& looks, juce::Button::Listener& listener);

    void resized() override;

    juce::ToggleButton linearToggle, velocityToggle;
    juce::Slider sensitivitySlider;
    juce::ToggleButton invertToggle;
    MouseToggleButton mouseButtonsToggle;

private:
    juce::Label dragHeading, sensitivityHeading, mouseHeading;
};
