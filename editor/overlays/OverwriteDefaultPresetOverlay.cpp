/*
 * Builds a confirmation dialog that asks before the current values overwrite the default preset,
 * with a wide button layout and an "overwrite" confirm button.
 */
#include "editor/overlays/OverwriteDefaultPresetOverlay.h"

OverwriteDefaultPresetOverlay::OverwriteDefaultPresetOverlay (const juce::String& windowTitle)
    : ConfirmationOverlay (windowTitle, { 330.5f, 140.5f, ButtonLayout::wide, "Yes, overwrite",
                                          "overwriteDefaultPresetOverlay_overwrite" })
{
}

juce::String OverwriteDefaultPresetOverlay::getMessage() const
{
    return "You are about to overwrite the default preset. Are you sure?\n(the default present can be reset to factory any time).";
}
