#pragma once

#include "editor/settings/SettingsSection.h"

/** The buttons around the maker's local-data folder: export, import, delete and
    show it. What they do is the page's business. */
class LocalDataSection : public SettingsSection
{
public:
    LocalDataSection (const SettingsLooks& looks, juce::Button::Listener& listener);

    void resized() override;

    juce::TextButton exportButton, importButton, deleteButton, openFolderButton;

private:
    juce::Label managementHeading, exportHeading, importHeading;
    juce::TextEditor descriptionText, exportText, importText;
};
