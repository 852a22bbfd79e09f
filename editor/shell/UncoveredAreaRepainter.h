#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <map>

// Repaints what the plug-in's own desktop windows (popup menus, alerts, tooltips, file
// choosers, the dialog) uncover of the editor's windows when they close, shrink or move.
//
// On X11 without a compositor the server keeps nothing of a covered window: it leaves
// the covering window's picture in place and sends the window below an Expose event
// for the area. JUCE 7's X11 peer destroys a window with a round trip (XSync) that, when
// it runs outside the display connection's own callback (as the deferred deletion of a
// menu, an alert or a tooltip does), reads that Expose into Xlib's queue without waking
// the callback: the event waits there, and the old picture stays on the screen, until
// the next input arrives on the connection (the pointer moving). So each frame this
// compares the desktop windows with those of the last frame and repaints, in the
// editor's windows, the areas that any of them no longer covers.
class UncoveredAreaRepainter
{
public:
    // Message thread, once per frame. Windows that are null or not showing are skipped.
    void update (std::initializer_list<juce::Component*> windowsToRepaint);

private:
    // Screen bounds of the desktop windows seen last frame, by address (never
    // dereferenced: a window may be gone by the next frame).
    std::map<const juce::Component*, juce::Rectangle<int>> lastCovers;
};
