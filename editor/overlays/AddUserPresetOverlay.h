#pragma once

#include "editor/overlays/NameEntryOverlay.h"

class ParamController;

// Asks for the name of a new user preset. The name must not be empty and no preset
// of the bank may bear it (regardless of case); the editor saves the preset when the
// result arrives and reads the name from `enteredName`.
class AddUserPresetOverlay : public NameEntryOverlay
{
public:
    AddUserPresetOverlay (const juce::String& windowTitle, ParamController& controller);

    // Prefills the field without a change notification, and checks it.
    void setNameText (const juce::String& name);

    const juce::String& getEnteredName() const noexcept { return enteredName; }

protected:
    AddUserPresetOverlay (const juce::String& windowTitle, ParamController& controller, const juce::String& confirmText,
                          const juce::String& prefix);

    juce::String getMessage() const override;
    juce::String getCaption() const override { return "New preset name:"; }
    bool isAcceptable (const juce::String& text) const override;
    void confirm() override;

    juce::String enteredName;
    juce::String actionPrefix;
    ParamController* paramController;
};
