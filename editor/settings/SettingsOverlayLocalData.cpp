#include "editor/settings/SettingsOverlay.h"

#include "editor/desktop/ExternalOpener.h"
#include "processor/VennbrookAudioProcessor.h"

// The local-data buttons around LocalDataManager. Choosers and questions answer
// later, when the page may already be closed: every answer first checks that the
// page still exists, and Cancel does nothing at all.

namespace
{
// What the export proposes: the package of the maker's folder, named after it.
juce::String exportFileName() { return LocalDataManager::getDataFolder().getFileName() + " Local Data.zip"; }

// The desktop, where the user has one: many Linux homes have none, and a chooser
// started in a missing folder proposes that folder's name as the file name.
juce::File chooserFolder()
{
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    return desktop.isDirectory() ? desktop : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

// A name the user typed without an extension still gets a package that says what it is.
juce::File withPackageExtension (const juce::File& chosen)
{
    return chosen.getFileExtension().isEmpty() ? chosen.withFileExtension ("zip") : chosen;
}
}   // namespace

void SettingsOverlay::tell (const LocalDataManager::Result& result)
{
    alertSink->showMessage ({ AlertSink::Icon::none, result.title, result.message, { "Ok" }, this });
}

void SettingsOverlay::exportLocalData()
{
    if (! LocalDataManager::hasLocalData())
        return tell ({ false, "Can't find local data", "Error: Invalid local data structure." });

    juce::Component::SafePointer<SettingsOverlay> page (this);
    filePicker->chooseFileToSave ("File to be exported", chooserFolder().getChildFile (exportFileName()), "*.zip",
                                  [page] (const juce::File& chosen)
                                  {
                                      if (page == nullptr || chosen == juce::File())
                                          return;
                                      page->exportLocalDataTo (withPackageExtension (chosen), chosen);
                                  });
}

void SettingsOverlay::exportLocalDataTo (const juce::File& target, const juce::File& chosen)
{
    // The chooser warned only about the name it was given: a file that the added
    // extension names is replaced only when the user agrees.
    if (target == chosen || ! target.exists())
        return tell (LocalDataManager::exportLocalData (target));

    juce::Component::SafePointer<SettingsOverlay> page (this);
    alertSink->askQuestion (
        { AlertSink::Icon::warning,
          "File already exists",
          "There's already a file called: " + target.getFullPathName() + "\n\nAre you sure you want to overwrite it?",
          { "Overwrite", "Cancel" },
          this },
        [page, target] (bool confirmed)
        {
            if (page != nullptr && confirmed)
                page->tell (LocalDataManager::exportLocalData (target));
        });
}

void SettingsOverlay::importLocalData()
{
    juce::Component::SafePointer<SettingsOverlay> page (this);
    filePicker->chooseFileToOpen ("Select local data package to be imported", chooserFolder(), "*.zip",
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
