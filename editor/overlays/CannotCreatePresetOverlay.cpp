/*
 * A single-button notice whose Ok has an empty result, so pressing it only asks the owner to close
 * the overlay.
 */
#include "editor/overlays/CannotCreatePresetOverlay.h"

CannotCreatePresetOverlay::CannotCreatePresetOverlay (const juce::String& windowTitle)
    : ConfirmationOverlay (windowTitle, { 320.5f, 110.5f, ButtonLayout::single, "Ok", "" })
{
}

juce::String CannotCreatePresetOverlay::getMessage() const
{
    return "All available preset slots are already in use. You'll have to delete at least one preset before creating a new one.";
}
