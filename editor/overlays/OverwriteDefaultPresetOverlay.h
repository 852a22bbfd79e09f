#pragma once

#include "editor/overlays/ConfirmationOverlay.h"

// Asks before the current values become the Default preset.
class OverwriteDefaultPresetOverlay : public ConfirmationOverlay
{
public:
    explicit OverwriteDefaultPresetOverlay (const juce::String& windowTitle);

protected:
    juce::String getMessage() const override;
};
