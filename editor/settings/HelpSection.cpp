/*
 * Builds the help section's heading and four link buttons and stacks them in one column.
 */
#include "editor/settings/HelpSection.h"

HelpSection::HelpSection (const SettingsLooks& pageLooks, juce::Button::Listener& buttonListener)
    : SettingsSection (pageLooks, buttonListener)
{
    addHeading (heading, "Documentation and Support");
    addButton (manualButton, looks.checkbox, "User manual");
    addButton (videoButton, looks.checkbox, "Official video tutorial");
    addButton (bugReportButton, looks.checkbox, "Report a bug");
    addButton (supportButton, looks.checkbox, "Support");
}

void HelpSection::resized()
{
    const auto w = getWidth();
    const auto r = rowStep();
    const auto g = gap();
    heading.setBounds (0, 0, w, rowHeight());
    // The tops advance by g, then r, then g, so the buttons sit in pairs. With r = 30 and g = 24,
    // the tops are 30, 54, 84 and 108.
    manualButton.setBounds (0, r, w, rowHeight());
    videoButton.setBounds (0, r + g, w, rowHeight());
    bugReportButton.setBounds (0, 2 * r + g, w, rowHeight());
    supportButton.setBounds (0, 2 * r + 2 * g, w, rowHeight());
}
