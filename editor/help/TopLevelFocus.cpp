#include "editor/help/TopLevelFocus.h"

#if JUCE_LINUX
#include <xcb/xcb.h>

#include <cstdlib>

// The server is asked over XCB, loaded at run time as JUCE loads the X library, so the
// plug-in still loads in a host without one. XCB hands a request's error back to the
// caller: the focus may sit in another program's window, which can vanish between two
// requests, and over Xlib that error went to the process's X error handler, which in a
// host without one of its own ends the host.
struct TopLevelFocus::Connection
{
    Connection()
    {
        if (! library.open ("libxcb.so.1"))
            return;

        connect = reinterpret_cast<decltype (&xcb_connect)> (library.getFunction ("xcb_connect"));
        disconnect = reinterpret_cast<decltype (&xcb_disconnect)> (library.getFunction ("xcb_disconnect"));
        hasError =
            reinterpret_cast<decltype (&xcb_connection_has_error)> (library.getFunction ("xcb_connection_has_error"));
        getInputFocus = reinterpret_cast<decltype (&xcb_get_input_focus)> (library.getFunction ("xcb_get_input_focus"));
        getInputFocusReply =
            reinterpret_cast<decltype (&xcb_get_input_focus_reply)> (library.getFunction ("xcb_get_input_focus_reply"));
        queryTree = reinterpret_cast<decltype (&xcb_query_tree)> (library.getFunction ("xcb_query_tree"));
        queryTreeReply =
            reinterpret_cast<decltype (&xcb_query_tree_reply)> (library.getFunction ("xcb_query_tree_reply"));

        if (connect == nullptr || disconnect == nullptr || hasError == nullptr || getInputFocus == nullptr
            || getInputFocusReply == nullptr || queryTree == nullptr || queryTreeReply == nullptr)
            return;

        // A failed connection is still an object of its own, to be let go.
        connection = connect (nullptr, nullptr);

        if (connection != nullptr && hasError (connection) != 0)
        {
            disconnect (connection);
            connection = nullptr;
        }
    }

    ~Connection()
    {
        if (connection != nullptr)
            disconnect (connection);
    }

    bool isOpen() const { return connection != nullptr; }

    bool holdsFocus (xcb_window_t window) const
    {
        xcb_generic_error_t* error = nullptr;
        auto* reply = getInputFocusReply (connection, getInputFocus (connection), &error);
        std::free (error);

        if (reply == nullptr)
            return false;

        const auto focus = reply->focus;
        std::free (reply);

        // PointerRoot: no window holds the focus, the keys go where the pointer is.
        if (focus == XCB_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT)
            return false;

        const auto topLevel = topLevelOf (window);
        return topLevel != XCB_NONE && topLevel == topLevelOf (focus);
    }

    // The ancestor just below the root window: the window a window manager frames. The
    // root window is its own top level; a window gone meanwhile has none.
    xcb_window_t topLevelOf (xcb_window_t window) const
    {
        for (;;)
        {
            xcb_generic_error_t* error = nullptr;
            auto* reply = queryTreeReply (connection, queryTree (connection, window), &error);
            std::free (error);

            if (reply == nullptr)
                return XCB_NONE;

            const auto root = reply->root, parent = reply->parent;
            std::free (reply);

            if (parent == XCB_NONE || parent == root)
                return window;

            window = parent;
        }
    }

    juce::DynamicLibrary library;
    decltype (&xcb_connect) connect = nullptr;
    decltype (&xcb_disconnect) disconnect = nullptr;
    decltype (&xcb_connection_has_error) hasError = nullptr;
    decltype (&xcb_get_input_focus) getInputFocus = nullptr;
    decltype (&xcb_get_input_focus_reply) getInputFocusReply = nullptr;
    decltype (&xcb_query_tree) queryTree = nullptr;
    decltype (&xcb_query_tree_reply) queryTreeReply = nullptr;
    xcb_connection_t* connection = nullptr;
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

    if (connection->isOpen())
        return connection->holdsFocus ((xcb_window_t) (juce::pointer_sized_uint) peer.getNativeHandle());
#endif

    return peer.isFocused();
}
