#pragma once

#include "editor/settings/SettingsSection.h"

/** Links to the manual, the video tutorial, the bug report and support. */
class HelpSection : public SettingsSection
{
public:
    HelpSection (const SettingsLooks& looks, juce::Button::Listener& listener);

    void resized() override;

    juce::TextButton manualButton, videoButton, bugReportButton, supportButton;

private:
    juce::Label heading;
};
