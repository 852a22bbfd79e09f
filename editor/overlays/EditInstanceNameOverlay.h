#pragma once

#include "editor/overlays/NameEntryOverlay.h"

class VennbrookAudioProcessor;

// Renames this plug-in instance to the typed name without its surrounding blanks.
// The button waits for such a name that is not blank and that no live instance of the
// process bears (this one included); Return renames to any name that is not blank,
// and the processor settles a taken one.
class EditInstanceNameOverlay : public NameEntryOverlay
{
public:
    EditInstanceNameOverlay (const juce::String& windowTitle, VennbrookAudioProcessor& processorToRename);

    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;

protected:
    juce::String getMessage() const override { return "Rename this specific plugin instance."; }
    juce::String getCaption() const override { return "Instance name:"; }
    bool isAcceptable (const juce::String& text) const override;
    void confirm() override;

private:
    VennbrookAudioProcessor* processor;
};
