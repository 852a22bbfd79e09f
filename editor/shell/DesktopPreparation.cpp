#include "editor/shell/DesktopPreparation.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

void prepareDesktopAheadOfEditor()
{
    const auto* display = std::getenv ("DISPLAY");

    if (display == nullptr || *display == '\0' || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    // Posted, not done here: the host creates plug-ins on its own thread, and the
    // Desktop belongs to JUCE's message thread. Once made, asking again costs nothing.
    juce::MessageManager::callAsync ([] { juce::Desktop::getInstance(); });
}
