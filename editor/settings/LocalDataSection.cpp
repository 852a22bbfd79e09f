/*
 * Builds the local-data page of the settings window. It holds a heading row with delete and
 * show-folder symbol buttons, then an export block and an import block, each with a heading, a
 * text and a button. The constructor only creates the controls and passes the listener on through
 * SettingsSection. resized then places them from top to bottom in scaled coordinates.
 */
#include "editor/settings/LocalDataSection.h"

#include "gui/text/IconGlyphs.h"
#include "processor/VennbrookAudioProcessor.h"

LocalDataSection::LocalDataSection (const SettingsLooks& pageLooks, juce::Button::Listener& buttonListener)
    : SettingsSection (pageLooks, buttonListener)
{
    // Appended at the end of the description, so the text names the plug-in it is shown in.
    const juce::String product (VennbrookAudioProcessor::productName);

    addHeading (managementHeading, "Local Data Management");
    // The two symbol buttons share the heading row; resized puts them at its right end.
    addSymbolButton (deleteButton, IconGlyphs::trash,
                     "Delete the local data of all Vennbrook Works plug-ins, preferences and user presets included.");
    addSymbolButton (openFolderButton, IconGlyphs::folderOpen, "View the local data directory in Finder/Explorer.");
    addTextField (descriptionText, "Your preferences and presets are kept on this computer as configuration files. "
                                   "The local data manager lets you browse, export and import them.\n\n"
                                   "These operations affect all Vennbrook Works plug-ins on this computer, not only "
                                       + product);

    addHeading (exportHeading, "Local Data Export");
    addTextField (
        exportText,
        "Creates a zip file holding your local data of all Vennbrook Works plug-ins (preferences and presets).");
    addButton (exportButton, looks.checkbox, "Export Zip");

    addHeading (importHeading, "Local Data Import");
    addTextField (importText,
                  "Imports a zipped local data package. This operation overwrites any previously present local data.");
    addButton (importButton, looks.checkbox, "Import Zip");
}

void LocalDataSection::resized()
{
    const auto w = getWidth();
    const auto r = rowStep();
    managementHeading.setBounds (0, 0, w, rowHeight());
    // At the row's right end, each button is s(26) wide. Delete spans w - s(56) to w - s(30), and
    // the folder button spans w - s(28) to w - s(2), leaving s(2) between them and at the edge.
    deleteButton.setBounds (w - s (56), 0, s (26), rowHeight());
    openFolderButton.setBounds (w - s (28), 0, s (26), rowHeight());
    descriptionText.setBounds (0, r, w, s (85));

    // The description starts at r and is s(85) tall, so the export heading starts s(13) below it.
    const auto exportTop = r + s (98);
    exportHeading.setBounds (0, exportTop, s (240), rowHeight());
    exportText.setBounds (0, exportTop + gap(), w, s (30));
    // The export text is s(30) tall, so the button starts s(5) below it.
    const auto exportButtonTop = exportTop + gap() + s (35);
    exportButton.setBounds (0, exportButtonTop, w - s (100), rowHeight());

    importHeading.setBounds (0, exportButtonTop + r, w, rowHeight());
    const auto importTextTop = exportButtonTop + r + gap();
    importText.setBounds (0, importTextTop, w, s (30));
    importButton.setBounds (0, importTextTop + s (35), w, rowHeight());
    // Runs after every layout, so the text fields' fonts are reapplied each time the section is
    // resized.
    applyTextFieldFonts();
}
