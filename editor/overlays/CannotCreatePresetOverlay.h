#pragma once

#include "editor/overlays/ConfirmationOverlay.h"

// Tells that every user preset slot is taken; its only button closes it.
class CannotCreatePresetOverlay : public ConfirmationOverlay
{
public:
    explicit CannotCreatePresetOverlay (const juce::String& windowTitle);

protected:
    juce::String getMessage() const override;
};
