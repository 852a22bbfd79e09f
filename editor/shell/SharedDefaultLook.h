#pragma once

#include "gui/looks/LookAndFeelOverlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

// One LookAndFeelOverlay for the whole process, JUCE's default look while any editor
// is open: dialogs, alerts and menus of every open editor draw with it. Each editor
// holds one reference; the last one to go makes JUCE's stock look the default again
// before the look is destroyed (JUCE must never keep a default look that died), and
// releases the decoded images the editors drew, so a plug-in without an open editor
// holds none of them. Message thread only, like every editor.
class SharedDefaultLook
{
public:
    SharedDefaultLook();
    ~SharedDefaultLook();

    LookAndFeelOverlay& get() const noexcept { return *look; }
    LookAndFeelOverlay* operator->() const noexcept { return look; }

    static int getReferenceCount() noexcept;

private:
    LookAndFeelOverlay* look = nullptr;

    JUCE_DECLARE_NON_COPYABLE (SharedDefaultLook)
};
