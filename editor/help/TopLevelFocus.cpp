#include "editor/help/TopLevelFocus.h"

#if JUCE_LINUX
#include <X11/Xlib.h>

// The X library is loaded at run time, as JUCE loads it, so the plug-in still loads in
// a host without one.
struct TopLevelFocus::Connection
{
    Connection()
    {
        if (! library.open ("libX11.so.6"))
            return;

        openDisplay = reinterpret_cast<decltype (&XOpenDisplay)> (library.getFunction ("XOpenDisplay"));
        closeDisplay = reinterpret_cast<decltype (&XCloseDisplay)> (library.getFunction ("XCloseDisplay"));
        getInputFocus = reinterpret_cast<decltype (&XGetInputFocus)> (library.getFunction ("XGetInputFocus"));
        queryTree = reinterpret_cast<decltype (&XQueryTree)> (library.getFunction ("XQueryTree"));
        freeData = reinterpret_cast<decltype (&XFree)> (library.getFunction ("XFree"));

        if (openDisplay != nullptr && closeDisplay != nullptr && getInputFocus != nullptr && queryTree != nullptr
            && freeData != nullptr)
            display = openDisplay (nullptr);
    }

    ~Connection()
    {
        if (display != nullptr)
            closeDisplay (display);
    }

    bool holdsFocus (::Window window) const
    {
        if (display == nullptr)
            return false;

        ::Window focus = 0;
        int revertTo = 0;
        getInputFocus (display, &focus, &revertTo);

        // PointerRoot: no window holds the focus, the keys go where the pointer is.
        if (focus == None || focus == PointerRoot)
            return false;

        const auto topLevel = topLevelOf (window);
        return topLevel != 0 && topLevel == topLevelOf (focus);
    }

    // The ancestor just below the root window: the window a window manager frames. The
    // root window is its own top level.
    ::Window topLevelOf (::Window window) const
    {
        for (;;)
        {
            ::Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;

            if (queryTree (display, window, &root, &parent, &children, &count) == 0)
                return 0;

            if (children != nullptr)
                freeData (children);

            if (parent == 0 || parent == root)
                return window;

            window = parent;
        }
    }

    juce::DynamicLibrary library;
    decltype (&XOpenDisplay) openDisplay = nullptr;
    decltype (&XCloseDisplay) closeDisplay = nullptr;
    decltype (&XGetInputFocus) getInputFocus = nullptr;
    decltype (&XQueryTree) queryTree = nullptr;
    decltype (&XFree) freeData = nullptr;
    Display* display = nullptr;
};
#else
struct TopLevelFocus::Connection
{
};
#endif

TopLevelFocus::TopLevelFocus() = default;

TopLevelFocus::~TopLevelFocus() = default;

bool TopLevelFocus::isHeldBy (juce::ComponentPeer& peer)
{
#if JUCE_LINUX
    if (connection == nullptr)
        connection = std::make_unique<Connection>();

    return connection->holdsFocus ((::Window) peer.getNativeHandle());
#else
    juce::ignoreUnused (peer);
    return false;
#endif
}
