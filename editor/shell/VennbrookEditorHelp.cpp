#include "editor/shell/VennbrookEditor.h"

// Help areas of the top bar, handed to the help overlay while it is open.

void VennbrookEditor::addHelpItems (DynamicHelpOverlay&)
{
}

void VennbrookEditor::refreshHelpAreas()
{
}
