/*
 * Builds the update section's heading, status field, two buttons, second heading and
 * automatic-check toggle. resized() stacks them from the top.
 */
#include "editor/settings/UpdatesSection.h"

UpdatesSection::UpdatesSection (const SettingsLooks& pageLooks, juce::Button::Listener& buttonListener)
    : SettingsSection (pageLooks, buttonListener)
{
    addHeading (heading, "Product Updates");
    addTextField (statusText, {});
    addButton (checkButton, looks.checkbox, "Check for updates");
    addButton (downloadButton, looks.checkbox, "Download latest version");
    addHeading (automaticHeading, "Automatic Lookups");
    addButton (automaticCheckToggle, looks.checkbox, "Check for updates (once per day)");
}

void UpdatesSection::resized()
{
    const auto w = getWidth();
    const auto r = rowStep();
    heading.setBounds (0, 0, w, rowHeight());
    statusText.setBounds (0, r, w, s (35));
    // The buttons start below the first row step plus room for the status field, which is s (35)
    // high here.
    const auto buttonsTop = r + s (45);
    checkButton.setBounds (0, buttonsTop, w, rowHeight());
    // The download button sits one gap() below the check button, so gap() spaces these rows.
    downloadButton.setBounds (0, buttonsTop + gap(), w, rowHeight());
    const auto automaticTop = buttonsTop + gap() + r;
    automaticHeading.setBounds (0, automaticTop, w, rowHeight());
    automaticCheckToggle.setBounds (0, automaticTop + gap(), w, rowHeight());
    // Runs on every layout, after all bounds are set.
    applyTextFieldFonts();
}
