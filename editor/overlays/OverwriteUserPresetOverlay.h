#pragma once

#include "editor/overlays/AddUserPresetOverlay.h"

// Asks for the name under which the current user preset is stored again: its own
// name (exactly) or a name that no preset bears.
class OverwriteUserPresetOverlay : public AddUserPresetOverlay
{
public:
    OverwriteUserPresetOverlay (const juce::String& windowTitle, ParamController& controller);

    // The current preset's name, shown and taken as the entered name.
    void setPresetName (const juce::String& name);

protected:
    juce::String getMessage() const override;
    bool isAcceptable (const juce::String& text) const override;
};
