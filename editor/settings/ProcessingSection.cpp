/*
 * Builds the processing page of the settings window: a heading, a text field for the latency the
 * overlay fills in, and the highest-quality toggle.
 */
#include "editor/settings/ProcessingSection.h"

ProcessingSection::ProcessingSection (const SettingsLooks& pageLooks, juce::Button::Listener& buttonListener)
    : SettingsSection (pageLooks, buttonListener)
{
    addHeading (heading, "Processing");
    // Left empty here; SettingsOverlay sets the latency text through buildAboutText.
    addTextField (latencyText, {});
    addButton (highestQualityToggle, looks.checkbox, "Highest quality rendering");
}

void ProcessingSection::resized()
{
    const auto w = getWidth();
    heading.setBounds (0, 0, w, rowHeight());
    latencyText.setBounds (0, rowStep(), w, s (45));
    // The latency field is s(45) tall, so this leaves s(10) between it and the toggle.
    highestQualityToggle.setBounds (0, rowStep() + s (55), w, rowHeight());
    applyTextFieldFonts();
}
