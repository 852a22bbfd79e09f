#include "editor/shell/VennbrookEditor.h"

#include "editor/overlays/AddUserPresetOverlay.h"
#include "editor/state/PresetNameRules.h"
#include "editor/state/StateCode.h"
#include "params/control/ParamController.h"
#include "processor/VennbrookAudioProcessor.h"

// The whole state as one line of text: clipboard, paste and sharing. JUCE's X11
// clipboard reports no failure, so neither path can tell the user one.

void VennbrookEditor::copyStateToClipboard()
{
    juce::SystemClipboard::copyTextToClipboard (StateCode::makeStateCode (paramController));
}

void VennbrookEditor::pasteState (const juce::String& text)
{
    const auto element = StateCode::extractStateCodeElement (text);
    if (element == nullptr)
        return;

    paramController.importPresetXml (*element);
    vennbrookProcessor.notifyHostOfChangedParameters();
    vennbrookProcessor.applyValuesChangedTogether();

    if (! element->hasAttribute (StateCode::presetNameAttribute))
        return;

    // The name arrives from outside: it gets no more than typing could give it.
    openAddUserPresetDialog (PresetNameRules::restrict(element->getStringAttribute (StateCode::presetNameAttribute)));
}

void VennbrookEditor::pasteStateFromClipboard() { pasteState (juce::SystemClipboard::getTextFromClipboard()); }
