#include "editor/settings/SettingsOverlay.h"

#include "editor/desktop/ExternalOpener.h"
#include "processor/VennbrookAudioProcessor.h"

// The local-data buttons around LocalDataManager. Choosers and questions answer
// later, when the page may already be closed: every answer first checks that the
// page still exists, and Cancel does nothing at all.

namespace
{
juce::File desktop() { return juce::File::getSpecialLocation (juce::File::userDesktopDirectory); }
}   // namespace

void SettingsOverlay::tell (const LocalDataManager::Result& result)
{
    alertSink->showMessage ({ AlertSink::Icon::none, result.title, result.message, { "Ok" }, this });
}

void SettingsOverlay::exportLocalData()
{
    if (! LocalDataManager::getDataFolder().getChildFile ("global.conf").existsAsFile())
        return tell ({ false, "Can't find local data", "Error: Invalid local data structure." });

    juce::Component::SafePointer<SettingsOverlay> page (this);
    filePicker->chooseFileToSave ("File to be exported", desktop(), "*.zip",
                                  [page] (const juce::File& chosen)
                                  {
                                      if (page == nullptr || chosen == juce::File())
                                          return;
                                      page->tell (LocalDataManager::exportLocalData (chosen));
                                  });
}

void SettingsOverlay::importLocalData()
{
    juce::Component::SafePointer<SettingsOverlay> page (this);
    filePicker->chooseFileToOpen ("Select local data package to be imported", desktop(), "*.zip",
                                  [page] (const juce::File& chosen)
                                  {
                                      if (page == nullptr || chosen == juce::File())
                                          return;
                                      page->tell (LocalDataManager::importLocalData (chosen));
                                  });
}

void SettingsOverlay::askToDeleteLocalData()
{
    const auto message =
        "All settings and presets of the user \"" + juce::SystemStats::getLogonName()
        + "\" will be deleted, for every Vennbrook Works plug-in on this computer, together with the folders \""
        + LocalDataManager::getPreviousDataFolder().getFileName() + "\" and \""
        + LocalDataManager::getTemporaryFolder().getFileName() + "\".\n\nDo you really want to proceed?";

    juce::Component::SafePointer<SettingsOverlay> page (this);
    alertSink->askQuestion ({ AlertSink::Icon::question, "Deletion of local data", message, { "Yes", "Cancel" }, this },
                            [page] (bool confirmed)
                            {
                                if (page != nullptr && confirmed)
                                    page->confirmDeleteLocalData();
                            });
}

void SettingsOverlay::confirmDeleteLocalData()
{
    juce::Component::SafePointer<SettingsOverlay> page (this);
    alertSink->askQuestion (
        { AlertSink::Icon::question,
          "Confirm deletion of local data",
          "You are absolutely sure?",
          { "Yes, totally!", "Cancel" },
          this },
        [page] (bool confirmed)
        {
            if (page == nullptr || ! confirmed)
                return;

            const auto result = LocalDataManager::deleteLocalData();
            page->alertSink->showMessage ({ AlertSink::Icon::none, result.title, result.message, {}, nullptr });
        });
}

void SettingsOverlay::openLocalDataFolder() { openExternalFolder (LocalDataManager::getDataFolder()); }

void SettingsOverlay::checkWriteAccess()
{
    const auto result = LocalDataManager::ensureWritable();
    if (result.succeeded)
        return;

    alertSink->showMessage ({ AlertSink::Icon::warning, result.title, result.message, { "OK" }, nullptr });

    // Show the user where to look: the folder that holds the data folder.
    openExternalFolder (LocalDataManager::getDataFolder().getParentDirectory());
}
