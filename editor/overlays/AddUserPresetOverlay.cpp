/*
 * Asks for a new preset's name and keeps the confirm button off until the trimmed name is neither
 * empty nor, per the controller, already taken. The protected constructor lets a subclass change
 * the button text and the prefix of the result string.
 */
#include "editor/overlays/AddUserPresetOverlay.h"

#include "params/control/ParamController.h"

AddUserPresetOverlay::AddUserPresetOverlay (const juce::String& windowTitle, ParamController& controller)
    : AddUserPresetOverlay (windowTitle, controller, "Create preset", "addUserPresetOverlay_")
{
}

AddUserPresetOverlay::AddUserPresetOverlay (const juce::String& windowTitle, ParamController& controller,
                                            const juce::String& confirmText, const juce::String& prefix)
    : NameEntryOverlay (windowTitle, confirmText), actionPrefix (prefix), paramController (&controller)
{
    nameEditor.setComponentID ("presetNameEditor");
    nameEditor.setName ("presetNameEditor");
    // An empty field cannot be saved.
    updateConfirmButton();
}

void AddUserPresetOverlay::setNameText (const juce::String& name)
{
    nameEditor.setText (name, false);
    updateConfirmButton();
}

juce::String AddUserPresetOverlay::getMessage() const { return "You are about to create a new global user preset."; }

bool AddUserPresetOverlay::isAcceptable (const juce::String& text) const
{
    // Checks the same trimmed text that confirm stores, so " Bass " is judged as "Bass".
    const auto name = text.trim();
    return name.isNotEmpty() && ! paramController->presetNameExists (name);
}

void AddUserPresetOverlay::confirm()
{
    // The name is stored before the result goes out, because the listener reads it then; the close
    // request follows only if the overlay still exists.
    enteredName = nameEditor.getText().trim();
    if (sendResult (actionPrefix + "add"))
        sendChangeMessage();
}
