/*
 * Builds a confirmation dialog that asks before the default preset goes back to its factory
 * values, with a narrow button layout.
 */
#include "editor/overlays/RevertDefaultPresetOverlay.h"

RevertDefaultPresetOverlay::RevertDefaultPresetOverlay (const juce::String& windowTitle)
    : ConfirmationOverlay (windowTitle,
                           { 360.5f, 140.5f, ButtonLayout::narrow, "Yes, Delete", "revertDefaultPresetOverlay_revert" })
{
}

juce::String RevertDefaultPresetOverlay::getMessage() const
{
    return "You are about to revert your default preset back to the factory setting, are you sure?";
}
