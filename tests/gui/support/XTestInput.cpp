#include "tests/gui/support/XTestInput.h"

#include "tests/gui/support/GuiTestSupport.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <utility>

// Xlib names its event types with macros; here KeyPress is always JUCE's.
#undef KeyPress

namespace
{
// Generous: it only guards against input that never arrives.
constexpr int deliveryDeadline = 10000;

constexpr unsigned int wheelUpButton = 4, wheelDownButton = 5;

// What JUCE's peer offers the receiver; it uses none of it.
struct KeyRecorder final : juce::KeyListener
{
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override
    {
        presses.add (key);
        return false;
    }

    bool keyStateChanged (bool isKeyDown, juce::Component*) override
    {
        keysUp += isKeyDown ? 0 : 1;
        return false;
    }

    juce::Array<juce::KeyPress> presses;
    int keysUp = 0;
};

// The key that types the character: a control character names its key, any other
// character is typed as its lower-case key.
KeySym keysymFor (juce::juce_wchar character)
{
    // JUCE's codes of the arrow keys are not constants.
    const std::pair<int, KeySym> arrows[] { { juce::KeyPress::upKey, XK_Up },
                                            { juce::KeyPress::downKey, XK_Down },
                                            { juce::KeyPress::leftKey, XK_Left },
                                            { juce::KeyPress::rightKey, XK_Right } };
    for (const auto& [code, sym] : arrows)
        if ((int) character == code)
            return sym;

    switch (character)
    {
        case '\r':
        case '\n':
            return XK_Return;
        case '\t':
            return XK_Tab;
        case 0x1b:
            return XK_Escape;
        case 0x08:
            return XK_BackSpace;
        default:
            return (KeySym) juce::CharacterFunctions::toLowerCase (character);
    }
}

juce::MouseInputSource mainMouse() { return juce::Desktop::getInstance().getMainMouseSource(); }

juce::ModifierKeys::Flags buttonFlag (int button)
{
    switch (button)
    {
        case 2:
            return juce::ModifierKeys::middleButtonModifier;
        case 3:
            return juce::ModifierKeys::rightButtonModifier;
        default:
            return juce::ModifierKeys::leftButtonModifier;
    }
}

// The keys a user holds down for the modifiers, in the order they press them.
juce::Array<KeySym> heldModifierKeys (juce::ModifierKeys modifiers)
{
    juce::Array<KeySym> held;
    if (modifiers.isCtrlDown())
        held.add (XK_Control_L);
    if (modifiers.isShiftDown())
        held.add (XK_Shift_L);
    if (modifiers.isAltDown())
        held.add (XK_Alt_L);
    return held;
}

juce::ComponentPeer* findPeerOf (::Window window)
{
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (auto* peer = juce::ComponentPeer::getPeer (i); (::Window) peer->getNativeHandle() == window)
            return peer;

    return nullptr;
}
}   // namespace

namespace GuiTestSupport
{
struct XTestInput::Connection
{
    Connection() : display (XOpenDisplay (nullptr))
    {
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        hasXTest = display != nullptr && XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor);
    }

    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    // Waits until the server has made the events, so they are on their way to JUCE.
    void flush() const { XSync (display, False); }

    // Holds the modifier keys, strikes the key, lets go of the modifiers in reverse
    // order, and waits until the server has made the events.
    void strike (KeyCode key, const juce::Array<KeySym>& held) const
    {
        for (auto sym : held)
            XTestFakeKeyEvent (display, XKeysymToKeycode (display, sym), True, CurrentTime);

        XTestFakeKeyEvent (display, key, True, CurrentTime);
        XTestFakeKeyEvent (display, key, False, CurrentTime);

        for (int i = held.size(); --i >= 0;)
            XTestFakeKeyEvent (display, XKeysymToKeycode (display, held[i]), False, CurrentTime);

        flush();
    }

    // Presses or releases the modifier keys and waits until JUCE has exactly the
    // expected modifiers down.
    bool setKeys (const juce::Array<KeySym>& keys, bool down, juce::ModifierKeys expected) const
    {
        for (auto sym : keys)
            XTestFakeKeyEvent (display, XKeysymToKeycode (display, sym), down ? True : False, CurrentTime);

        flush();
        const auto keyFlags = juce::ModifierKeys::allKeyboardModifiers;
        return pumpMessagesUntil (
            [expected, keyFlags] {
                return (juce::ModifierKeys::currentModifiers.getRawFlags() & keyFlags)
                       == (expected.getRawFlags() & keyFlags);
            },
            deliveryDeadline);
    }

    // Presses or releases the button and waits until JUCE's pointer has it so.
    bool setButton (int button, bool down) const
    {
        XTestFakeButtonEvent (display, (unsigned int) button, down ? True : False, CurrentTime);
        flush();
        return pumpMessagesUntil ([button, down]
                                  { return mainMouse().getCurrentModifiers().testFlags (buttonFlag (button)) == down; },
                                  deliveryDeadline);
    }

    // Presses and releases the button `clicks` times, all of it sent to the server at
    // once, as a user's quick clicks are: sent one by one, each once JUCE had seen the
    // one before, the events of a starved machine came far enough apart for JUCE to
    // take a press for a drag (held past 300 ms) or a double click for two clicks.
    // Waits until JUCE has counted the clicks and has the button up again.
    bool clickButton (int button, int clicks) const
    {
        const auto lastPress = mainMouse().getLastMouseDownTime();

        for (int i = 0; i < clicks; ++i)
        {
            XTestFakeButtonEvent (display, (unsigned int) button, True, CurrentTime);
            XTestFakeButtonEvent (display, (unsigned int) button, False, CurrentTime);
        }

        flush();
        return pumpMessagesUntil (
            [lastPress, button, clicks]
            {
                const auto pointer = mainMouse();
                return pointer.getLastMouseDownTime() != lastPress && pointer.getNumberOfMultipleClicks() >= clicks
                       && ! pointer.getCurrentModifiers().testFlags (buttonFlag (button));
            },
            deliveryDeadline);
    }

    // The JUCE window that the pointer is over, as the server sees it: the deepest
    // window under the pointer that belongs to one of JUCE's peers.
    juce::ComponentPeer* peerUnderPointer() const
    {
        juce::ComponentPeer* found = nullptr;
        ::Window window = DefaultRootWindow (display);

        while (window != 0)
        {
            ::Window root = 0, child = 0;
            int rootX = 0, rootY = 0, x = 0, y = 0;
            unsigned int mask = 0;

            if (! XQueryPointer (display, window, &root, &child, &rootX, &rootY, &x, &y, &mask))
                break;

            if (auto* peer = findPeerOf (window))
                found = peer;

            window = child;
        }

        return found;
    }

    Display* display = nullptr;
    bool hasXTest = false;
};

XTestInput::XTestInput() : connection (std::make_unique<Connection>()) {}

XTestInput::~XTestInput() = default;

bool XTestInput::isAvailable() const noexcept { return connection->hasXTest; }

bool XTestInput::showOnDesktop (juce::Component& component, juce::Point<int> topLeft, void* nativeParent)
{
    component.setTopLeftPosition (topLeft);
    component.addToDesktop (0, nativeParent);
    component.setVisible (true);
    auto* peer = component.getPeer();

    if (! isAvailable() || peer == nullptr)
        return false;

    const auto window = (::Window) peer->getNativeHandle();
    return pumpMessagesUntil (
        [this, window]
        {
            XWindowAttributes attributes {};
            return XGetWindowAttributes (connection->display, window, &attributes) != 0
                   && attributes.map_state == IsViewable;
        },
        deliveryDeadline);
}

bool XTestInput::moveTo (juce::Point<int> screenPosition)
{
    if (! isAvailable())
        return false;

    XTestFakeMotionEvent (connection->display, -1, screenPosition.x, screenPosition.y, CurrentTime);
    connection->flush();

    // Asked again each time: a window inside another learns where it is on the screen
    // only from the events that are on their way.
    auto* peer = connection->peerUnderPointer();
    return pumpMessagesUntil (
        [peer, screenPosition]
        {
            const auto* expected = juce::ComponentPeer::isValidPeer (peer)
                                       ? peer->getComponent().getComponentAt (peer->globalToLocal (screenPosition))
                                       : nullptr;
            return mainMouse().getComponentUnderMouse() == expected;
        },
        deliveryDeadline);
}

bool XTestInput::press (int button) { return isAvailable() && connection->setButton (button, true); }

bool XTestInput::release (int button) { return isAvailable() && connection->setButton (button, false); }

bool XTestInput::click (juce::Point<int> screenPosition, int button, juce::ModifierKeys modifiers)
{
    const bool moved = moveTo (screenPosition);
    const auto held = heldModifierKeys (modifiers);
    const bool holding = moved && connection->setKeys (held, true, modifiers);
    const bool clicked = holding && connection->clickButton (button, 1);
    return connection->setKeys (held, false, {}) && clicked;
}

bool XTestInput::doubleClick (juce::Point<int> screenPosition, int button)
{
    return moveTo (screenPosition) && connection->clickButton (button, 2);
}

bool XTestInput::clickUnseen (juce::Point<int> screenPosition, int button)
{
    if (! isAvailable())
        return false;

    auto* display = connection->display;
    XTestFakeMotionEvent (display, -1, screenPosition.x, screenPosition.y, CurrentTime);
    XTestFakeButtonEvent (display, (unsigned int) button, True, CurrentTime);
    XTestFakeButtonEvent (display, (unsigned int) button, False, CurrentTime);
    connection->flush();
    return true;
}

bool XTestInput::turnWheel (juce::Point<int> screenPosition, int notches)
{
    if (! moveTo (screenPosition))
        return false;

    auto& desktop = juce::Desktop::getInstance();
    const int expected = desktop.getMouseWheelMoveCounter() + std::abs (notches);
    const auto button = notches > 0 ? wheelUpButton : wheelDownButton;

    for (int i = 0; i < std::abs (notches); ++i)
    {
        XTestFakeButtonEvent (connection->display, button, True, CurrentTime);
        XTestFakeButtonEvent (connection->display, button, False, CurrentTime);
    }

    connection->flush();
    return pumpMessagesUntil ([&desktop, expected] { return desktop.getMouseWheelMoveCounter() >= expected; },
                              deliveryDeadline);
}

bool XTestInput::focus (juce::Component& component)
{
    auto* peer = component.getPeer();

    if (! isAvailable() || peer == nullptr)
        return false;

    XSetInputFocus (connection->display, (::Window) peer->getNativeHandle(), RevertToParent, CurrentTime);
    connection->flush();
    return pumpMessagesUntil ([peer] { return peer->isFocused(); }, deliveryDeadline);
}

bool XTestInput::typeKey (juce::Component& receiver, juce::juce_wchar character, juce::ModifierKeys modifiers)
{
    lastKeyPresses.clear();

    if (! isAvailable())
        return false;

    auto* display = connection->display;
    const auto key = XKeysymToKeycode (display, keysymFor (character));

    if (key == 0)
        return false;

    KeyRecorder recorder;
    receiver.addKeyListener (&recorder);
    // A key may close the receiver's window (Return in a dialog): then the key press
    // was all there was to see.
    const juce::Component::SafePointer<juce::Component> alive (&receiver);

    connection->strike (key, heldModifierKeys (modifiers));

    const auto delivered = pumpMessagesUntil (
        [&recorder, &alive]
        {
            return ! recorder.presses.isEmpty() && (recorder.keysUp > 0 || alive == nullptr)
                   && ! juce::ModifierKeys::currentModifiers.isAnyModifierKeyDown();
        },
        deliveryDeadline);
    if (alive != nullptr)
        receiver.removeKeyListener (&recorder);
    lastKeyPresses = recorder.presses;
    return delivered;
}

bool XTestInput::strikeKey (juce::juce_wchar character, const std::function<bool()>& handled,
                            juce::ModifierKeys modifiers)
{
    if (! isAvailable())
        return false;

    const auto key = XKeysymToKeycode (connection->display, keysymFor (character));

    if (key == 0)
        return false;

    connection->strike (key, heldModifierKeys (modifiers));
    return pumpMessagesUntil ([&handled]
                              { return handled() && ! juce::ModifierKeys::currentModifiers.isAnyModifierKeyDown(); },
                              deliveryDeadline);
}

bool XTestInput::setKey (juce::juce_wchar character, bool down)
{
    if (! isAvailable())
        return false;

    const auto key = XKeysymToKeycode (connection->display, keysymFor (character));

    if (key == 0)
        return false;

    XTestFakeKeyEvent (connection->display, key, down ? True : False, CurrentTime);
    connection->flush();
    return true;
}

bool XTestInput::strikeKeyTogether (juce::juce_wchar character, int strokes, int millisecondsApart)
{
    if (! isAvailable())
        return false;

    const auto key = XKeysymToKeycode (connection->display, keysymFor (character));

    if (key == 0)
        return false;

    // The server holds back this connection's requests while it waits for a delayed
    // event, so the flush returns once the last one is made.
    for (int i = 0; i < 2 * strokes; ++i)
        XTestFakeKeyEvent (connection->display, key, i % 2 == 0 ? True : False, (unsigned long) millisecondsApart);

    connection->flush();
    return true;
}

const juce::Array<juce::KeyPress>& XTestInput::getLastKeyPresses() const noexcept { return lastKeyPresses; }
}
