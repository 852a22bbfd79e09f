#pragma once

#include "editor/settings/SettingsSection.h"

/** Options that only matter inside Pro Tools: the legacy plug-in id. The page shows
    this tab only when the plug-in runs as AAX. */
class AaxConfigSection : public SettingsSection
{
public:
    AaxConfigSection (const SettingsLooks& looks, juce::Button::Listener& listener);

    void resized() override;

    juce::ToggleButton legacyIdToggle;

private:
    juce::Label heading;
    juce::TextEditor noteText, fixText;
};
