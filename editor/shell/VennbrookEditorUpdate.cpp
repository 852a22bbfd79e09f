#include "editor/shell/VennbrookEditor.h"

// The check for a newer version on the maker's server.

void VennbrookEditor::startUpdateCheck()
{
}

void VennbrookEditor::showUpdateNoticeIfDue()
{
}

void VennbrookEditor::urlLoaded (AsyncUrl*, const juce::String&)
{
}

void VennbrookEditor::urlFailed (AsyncUrl*, const juce::String&)
{
}
