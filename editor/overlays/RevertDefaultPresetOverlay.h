#pragma once

#include "editor/overlays/ConfirmationOverlay.h"

// Asks before the Default preset returns to its factory values.
class RevertDefaultPresetOverlay : public ConfirmationOverlay
{
public:
    explicit RevertDefaultPresetOverlay (const juce::String& windowTitle);

protected:
    juce::String getMessage() const override;
};
