#pragma once

#include "editor/settings/SettingsSection.h"

/** The result of the last update check, the buttons to check and download, and the
    daily automatic check. */
class UpdatesSection : public SettingsSection
{
public:
    UpdatesSection (const SettingsLooks& looks, juce::Button::Listener& listener);

    void resized() override;

    juce::TextEditor statusText;
    juce::TextButton checkButton, downloadButton;
    juce::ToggleButton automaticCheckToggle;

private:
    juce::Label heading, automaticHeading;
};
