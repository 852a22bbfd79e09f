#include "editor/help/DynamicHelpOverlay.h"
#include "editor/shell/VennbrookEditor.h"

// Help areas of the top bar, handed to the help overlay while it is open.

void VennbrookEditor::addHelpItems (DynamicHelpOverlay& helpOverlay)
{
    helpOverlay.clearHelpItems();

    // The B twins share the places of State A and A>B, so one area covers both.
    const std::pair<juce::Rectangle<int>, const char*> rows[] = {
        { undoButton.getBounds().getUnion (redoButton.getBounds()), "undoRedo" },
        { previousButton.getBounds().getUnion (nextButton.getBounds()).getUnion (presetBox.getBounds()),
          "presetManagement" },
        { stateAButton.getBounds().getUnion (copyAToBButton.getBounds()), "abStates" },
        { settingsButton.getBounds(), "settings" },
        { patronButton.getBounds(), "patronEdition" },
        { helpButton.getBounds(), "help" },
    };

    for (const auto& [area, helpId] : rows)
        helpOverlay.addHelpItem (area, helpId, 0);
}

void VennbrookEditor::refreshHelpAreas()
{
    // Controls move with the scale and the layout: the areas follow every frame.
    if (auto* helpOverlay = dynamic_cast<DynamicHelpOverlay*> (overlay.get()))
        addHelpItems (*helpOverlay);
}

void VennbrookEditor::toggleHelpMode (bool shouldShow)
{
    if (! shouldShow)
    {
        closeOverlay();
        return;
    }

    auto helpOverlay = std::make_unique<DynamicHelpOverlay>();
    addHelpItems (*helpOverlay);
    helpOverlay->setScale (scale);
    showOverlay (helpOverlay.release());
}
