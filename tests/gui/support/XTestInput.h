#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace GuiTestSupport
{
/** Input as a user makes it: pointer motion, button clicks, wheel notches and key
    strokes made by the XTest extension on the test's own virtual display, so JUCE's
    X11 peer turns them into events exactly as it does for a real mouse and keyboard.
    Each call sends its input to the server and then pumps the message loop until
    JUCE has delivered it; it returns false when that did not happen before a
    generous deadline (or when the display has no XTest). */
class XTestInput
{
public:
    XTestInput();
    ~XTestInput();

    XTestInput (const XTestInput&) = delete;
    XTestInput& operator= (const XTestInput&) = delete;

    /** False without a display or without its XTest extension. */
    bool isAvailable() const noexcept;

    /** Puts the component on the desktop at the position as a window of its own, or
        inside the given native window as a host embeds an editor (the position is then
        relative to that window), and returns once the server shows the window. */
    bool showOnDesktop (juce::Component& component, juce::Point<int> topLeft, void* nativeParent = nullptr);

    /** Moves the pointer to the screen position; returns once JUCE has the pointer
        over the component found there (at once when no JUCE window is there). */
    bool moveTo (juce::Point<int> screenPosition);

    /** Presses or releases a pointer button (1 left, 2 middle, 3 right) where the
        pointer is; returns once JUCE has the button down or up. */
    bool press (int button = 1);
    bool release (int button = 1);

    /** Moves to the position, then presses and releases the button, with the modifier
        keys (ctrl, shift, alt) held down around the click. */
    bool click (juce::Point<int> screenPosition, int button = 1, juce::ModifierKeys modifiers = {});

    /** Moves to the position and double-clicks as a user does: both clicks reach the
        server together, well inside the double-click time however busy the machine is.
        Returns once JUCE has counted the second click and the button is up again. */
    bool doubleClick (juce::Point<int> screenPosition, int button = 1);

    /** A click over a window of another copy of JUCE (a plug-in's), whose input this
        process's JUCE never sees: returns once the server has made the events, which
        that window receives before any input sent after them. */
    bool clickUnseen (juce::Point<int> screenPosition, int button = 1);

    /** Turns the wheel by whole notches over the position (buttons 4 and 5, as a
        mouse's wheel does): positive turns it away from the user. Returns once JUCE
        has handled every notch. */
    bool turnWheel (juce::Point<int> screenPosition, int notches);

    /** Gives the window of the component's peer the input focus, as a window manager
        does when the user clicks it; returns once the server reports it focused. */
    bool focus (juce::Component& component);

    /** Holds the modifiers (ctrl, shift, alt), strikes the character's key (letters as
        their lower-case key; '\r' Return, '\t' Tab, 0x1b Escape, 8 Backspace, JUCE's codes of
        the arrow keys) and lets go
        of everything. Returns once the key press has reached the receiver (the
        component that holds the keyboard focus, or one of its parents) and every key
        is up again. */
    bool typeKey (juce::Component& receiver, juce::juce_wchar character, juce::ModifierKeys modifiers = {});

    /** Holds the modifiers and strikes the character's key (as typeKey names them) for
        keys no listener can wait for: a key whose receiver is what is under test, or a
        window of another copy of JUCE (a plug-in's). Returns once the condition (what
        the key should have done) holds and the modifiers are up again. */
    bool strikeKey (juce::juce_wchar character, const std::function<bool()>& handled,
                    juce::ModifierKeys modifiers = {});

    /** Presses or lets go of the character's key (as typeKey names them) and leaves it
        so: a key held down repeats as the server's auto-repeat makes it. Returns once
        the server has made the event. */
    bool setKey (juce::juce_wchar character, bool down);

    /** Strikes the character's key (as typeKey names them) the given number of times, the
        server making each press and each release the given time after the event before,
        and returns once the server has made them all, before JUCE has read any: quick
        strokes that reach a busy message thread together, each with a time of its own. */
    bool strikeKeyTogether (juce::juce_wchar character, int strokes, int millisecondsApart);

    /** The key presses the receiver was offered during the last typeKey, as JUCE's
        peer made them. */
    const juce::Array<juce::KeyPress>& getLastKeyPresses() const noexcept;

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
    juce::Array<juce::KeyPress> lastKeyPresses;
};
}
