#include "editor/overlays/EditInstanceNameOverlay.h"

#include "processor/InstanceRegistry.h"
#include "processor/VennbrookAudioProcessor.h"

EditInstanceNameOverlay::EditInstanceNameOverlay (const juce::String& windowTitle,
                                                  VennbrookAudioProcessor& processorToRename)
    : NameEntryOverlay (windowTitle, "Rename Instance"), processor (&processorToRename)
{
    nameEditor.setText (processor->getInstanceName(), true);
    // The notification arrives later; the button is right from the start.
    updateConfirmButton();
}

void EditInstanceNameOverlay::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (&editor == &nameEditor && nameEditor.getText().trim().isNotEmpty())
        confirmOnce();
}

bool EditInstanceNameOverlay::isAcceptable (const juce::String& text) const
{
    // The rename takes the text without its surrounding blanks: that is the name that
    // must be neither blank nor another instance's.
    const auto name = text.trim();
    if (name.isEmpty())
        return false;

    const juce::ScopedLock lock (InstanceRegistry::getLock());
    return ! InstanceRegistry::isNameTaken (name, nullptr);
}

void EditInstanceNameOverlay::confirm()
{
    processor->setInstanceName (nameEditor.getText().trim(), false);
    if (sendResult ("editInstanceNamerOverlay_rename"))
        sendChangeMessage();
}
