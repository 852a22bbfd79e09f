#pragma once

#include "editor/overlays/ConfirmationOverlay.h"

// Asks before the current user preset is deleted, naming it.
class DeleteUserPresetOverlay : public ConfirmationOverlay
{
public:
    explicit DeleteUserPresetOverlay (const juce::String& windowTitle);

    void setPresetName (const juce::String& name);
    const juce::String& getPresetName() const noexcept { return presetName; }

protected:
    juce::String getMessage() const override;
    // Stays 30 units under the content top at every scale.
    int getMessageBaseline() const override { return 30; }

private:
    juce::String presetName;
};
