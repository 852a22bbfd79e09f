#pragma once

#include "editor/settings/SettingsSection.h"

/** The latency the plug-in reports and the highest-quality rendering switch. */
class ProcessingSection : public SettingsSection
{
public:
    ProcessingSection (const SettingsLooks& looks, juce::Button::Listener& listener);

    void resized() override;

    juce::TextEditor latencyText;
    juce::ToggleButton highestQualityToggle;

private:
    juce::Label heading;
};
