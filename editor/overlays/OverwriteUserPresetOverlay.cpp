/*
 * Reuses the add-preset dialog to store the current user preset again: the field is preset to the
 * current name, and the confirm rule accepts that name or any unused one.
 */
#include "editor/overlays/OverwriteUserPresetOverlay.h"

#include "params/control/ParamController.h"

OverwriteUserPresetOverlay::OverwriteUserPresetOverlay (const juce::String& windowTitle, ParamController& controller)
    : AddUserPresetOverlay (windowTitle, controller, "Overwrite preset", "overwriteUserPresetOverlay_")
{
}

void OverwriteUserPresetOverlay::setPresetName (const juce::String& name)
{
    // setText below sends no change message, so updateConfirmButton is called explicitly to set
    // the button for the preset name.
    confirmButton.setEnabled (false);
    enteredName = name;
    nameEditor.setText (name, false);
    updateConfirmButton();
}

juce::String OverwriteUserPresetOverlay::getMessage() const { return "You are about to overwrite the user preset."; }

bool OverwriteUserPresetOverlay::isAcceptable (const juce::String& text) const
{
    // Surrounding spaces are ignored, and a name that is blank after trimming is never accepted.
    const auto name = text.trim();
    if (name.isEmpty())
        return false;

    // Both reads happen under one lock, so the current name and the list of names come from the
    // same state. For example, with a current preset named "Warm", "Warm" is accepted even though
    // it exists, while the name of any other existing preset is not.
    const juce::ScopedLock lock (paramController->getLock());
    return name == paramController->getCurrentPresetName() || ! paramController->presetNameExists (name);
}
