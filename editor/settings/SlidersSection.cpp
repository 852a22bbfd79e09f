/*
 * Builds the section's controls once in the constructor and lays them out in rows in resized().
 * The rows are the drag-mode heading and its two toggles, the sensitivity heading and value bar,
 * and the mouse heading with its two toggles. Each control is added through the base section's
 * helpers with the listener passed in.
 */
#include "editor/settings/SlidersSection.h"

namespace
{
// JUCE turns off every other button of the same radio group when one turns on, so linear and
// velocity exclude each other.
constexpr int dragModeGroup = 1;
}

SlidersSection::SlidersSection (const SettingsLooks& pageLooks, juce::Button::Listener& buttonListener)
    : SettingsSection (pageLooks, buttonListener)
{
    addHeading (dragHeading, "Continuous Drag");
    addButton (linearToggle, looks.overlay, "Linear", "Linear: Control movement proportional to mouse movement.");
    addButton (velocityToggle, looks.overlay, "Velocity", "Velocity: Control movement depends on mouse speed.");
    // Both toggles need the same group id, or both could be on at once.
    linearToggle.setRadioGroupId (dragModeGroup);
    velocityToggle.setRadioGroupId (dragModeGroup);

    addHeading (sensitivityHeading, "Drag Sensitivity");
    addValueBar (sensitivitySlider, 1.0, 200.0, 100.0, "%");
    sensitivitySlider.setTooltip ("Linear mode mouse sensivity.");

    addHeading (mouseHeading, "Mouse Configuration");
    addButton (invertToggle, looks.checkbox, "Invert Left/Right Buttons");
    addButton (mouseButtonsToggle, looks.overlay, {});
    invertToggle.setClickingTogglesState (true);
    mouseButtonsToggle.setClickingTogglesState (true);
}

void SlidersSection::resized()
{
    const auto w = getWidth();
    // Each row sits a whole multiple of this step from the top: heading rows at 0, 2 and 4 steps,
    // their controls at 1, 3, 5 and 6.
    const auto r = rowStep();
    dragHeading.setBounds (0, 0, w, rowHeight());
    // Velocity takes the left slot and linear sits right after it, although linear is added first.
    velocityToggle.setBounds (0, r, s (110), rowHeight());
    linearToggle.setBounds (velocityToggle.getRight(), r, s (64), rowHeight());
    sensitivityHeading.setBounds (0, 2 * r, w, rowHeight());
    sensitivitySlider.setBounds (0, 3 * r, s (60), s (18));
    mouseHeading.setBounds (0, 4 * r, w, rowHeight());
    invertToggle.setBounds (0, 5 * r, w, rowHeight());
    // The last row is taller than the others and wider than half the section, unlike the
    // full-width rows above.
    mouseButtonsToggle.setBounds (0, 6 * r, w / 2 + s (30), s (56));
}
