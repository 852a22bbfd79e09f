/*
 * Asks before a user preset is deleted: the message quotes the name that was set, and confirming
 * reports "deleteUserPresetOverlay_delete".
 */
#include "editor/overlays/DeleteUserPresetOverlay.h"

DeleteUserPresetOverlay::DeleteUserPresetOverlay (const juce::String& windowTitle)
    : ConfirmationOverlay (windowTitle,
                           { 320.5f, 110.5f, ButtonLayout::narrow, "Yes, Delete", "deleteUserPresetOverlay_delete" })
{
}

void DeleteUserPresetOverlay::setPresetName (const juce::String& name)
{
    presetName = name;
    // paint builds the message from presetName, so a new name needs a repaint.
    repaint();
}

juce::String DeleteUserPresetOverlay::getMessage() const
{
    return "You are about to delete \"" + presetName + "\", are you sure?";
}
