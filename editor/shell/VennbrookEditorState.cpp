#include "editor/shell/VennbrookEditor.h"

// The whole state as one line of text: clipboard, paste and sharing.

void VennbrookEditor::copyStateToClipboard()
{
}

void VennbrookEditor::pasteState (const juce::String&)
{
}

void VennbrookEditor::pasteStateFromClipboard()
{
}
