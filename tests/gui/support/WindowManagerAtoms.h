#pragma once

#include <dlfcn.h>
#include <initializer_list>

/** The connection that keeps the atoms alive: held for the life of the process, and so
    not reported as a leak. */
inline void* keptWindowManagerDisplay = nullptr;

/** JUCE looks up the window manager's atoms (WM_STATE, _NET_WM_WINDOW_TYPE, ...) only
    if they exist and then uses them unchecked when it puts a window on the desktop.
    A bare virtual display without a window manager has none of them, and the X
    library ends the process as soon as a window (an alert box, a dialog) appears.
    This makes the atoms before JUCE connects. The connection stays open: an X server
    without clients resets and forgets its atoms. Returns false without a display. */
inline bool makeWindowManagerAtoms()
{
    auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

    if (x11 == nullptr)
        return false;

    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));
    auto* display = openDisplay != nullptr && internAtom != nullptr ? openDisplay (nullptr) : nullptr;

    if (display == nullptr)
        return false;

    keptWindowManagerDisplay = display;

    auto made = true;

    for (const auto* name : { "WM_PROTOCOLS",
                              "WM_TAKE_FOCUS",
                              "WM_DELETE_WINDOW",
                              "_NET_WM_PING",
                              "WM_CHANGE_STATE",
                              "WM_STATE",
                              "_NET_WM_WINDOW_TYPE",
                              "_NET_WM_STATE",
                              "_NET_WM_STATE_HIDDEN",
                              "_NET_WM_STATE_FULLSCREEN",
                              "_NET_FRAME_EXTENTS",
                              "_NET_WORKAREA",
                              "_MOTIF_WM_HINTS",
                              "_NET_WM_ALLOWED_ACTIONS",
                              "_NET_WM_WINDOW_TYPE_COMBO",
                              "_NET_WM_WINDOW_TYPE_NORMAL",
                              "_NET_WM_ACTION_RESIZE",
                              "_NET_WM_ACTION_FULLSCREEN",
                              "_NET_WM_ACTION_MINIMIZE",
                              "_NET_WM_ACTION_MAXIMIZE_HORZ",
                              "_NET_WM_ACTION_MAXIMIZE_VERT",
                              "_NET_WM_ACTION_CLOSE",
                              "_NET_WM_STATE_SKIP_TASKBAR",
                              "_NET_WM_STATE_ABOVE" })
        made = internAtom (display, name, 0) != 0 && made;

    return made;
}
