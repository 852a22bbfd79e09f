#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Whether the input focus is inside the top-level window that holds a peer: the peer's
// own window, or the host's window around an editor embedded in it. JUCE's peer only
// knows about its own window, and hosts on Linux embed the editor without handing that
// window the focus. Asks the X server itself over a connection of its own, opened on
// first use, whose failed requests never reach the host's X error handler; elsewhere,
// or without that connection, the peer's own answer holds.
class TopLevelFocus
{
public:
    TopLevelFocus();
    ~TopLevelFocus();

    bool isHeldBy (juce::ComponentPeer& peer);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;

    JUCE_DECLARE_NON_COPYABLE (TopLevelFocus)
};
