/*
 * Lays out the AAX troubleshooting tab: a heading, two wrapped notes and the legacy plug-in id
 * checkbox, stacked by the shared row step. The second note names the product from the processor's
 * productName.
 */
#include "editor/settings/AaxConfigSection.h"

#include "processor/VennbrookAudioProcessor.h"

AaxConfigSection::AaxConfigSection (const SettingsLooks& pageLooks, juce::Button::Listener& buttonListener)
    : SettingsSection (pageLooks, buttonListener)
{
    addHeading (heading, "AAX Configuration");
    addTextField (noteText,
                  "These settings are meant to troubleshoot AAX specific issues. Use only if advised to do so.");
    addTextField (fixText, "Fix an AAX Plugin ID issue preventing Protools from identifying "
                               + juce::String (VennbrookAudioProcessor::productName) + " on recall.");
    addButton (legacyIdToggle, looks.checkbox, "Force legacy plugin ID compatibility");
}

void AaxConfigSection::resized()
{
    const auto w = getWidth();
    const auto r = rowStep();
    heading.setBounds (0, 0, w, rowHeight());
    noteText.setBounds (0, r, w, s (35));
    // From the fix note down, rows are shifted by gap(), setting them apart from the heading and
    // first note.
    fixText.setBounds (0, gap() + 2 * r, w, s (35));
    legacyIdToggle.setBounds (0, gap() + 3 * r, w, rowHeight());
    applyTextFieldFonts();
}
