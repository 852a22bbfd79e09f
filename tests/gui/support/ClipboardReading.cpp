#include "tests/gui/support/ClipboardReading.h"

#include "tests/gui/support/GuiTestSupport.h"

// Xlib's macros (None, Bool, Status...) stay in this file, away from JUCE's names.
#include <X11/Xlib.h>

namespace
{
// The answer to the request, once it came: the text, or nothing when the owner refused.
bool takeAnswer (Display* display, ::Window window, Atom property, juce::String& text)
{
    XEvent event;
    if (! XCheckTypedWindowEvent (display, window, SelectionNotify, &event))
        return false;

    if (event.xselection.property == None)
        return true;

    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;

    if (XGetWindowProperty (display, window, property, 0, 1 << 24, True, AnyPropertyType, &type, &format, &count,
                            &remaining, &data)
            == Success
        && data != nullptr)
    {
        if (format == 8)
            text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) count);
        XFree (data);
    }

    return true;
}
}   // namespace

juce::String GuiTestSupport::readClipboardText (int timeoutMilliseconds)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return {};

    const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
    const auto property = XInternAtom (display, "LUSTRE_CLIPBOARD", False);
    XConvertSelection (display, XInternAtom (display, "CLIPBOARD", False), XInternAtom (display, "UTF8_STRING", False),
                       property, window, CurrentTime);
    XFlush (display);

    juce::String text;
    pumpMessagesUntil ([&] { return takeAnswer (display, window, property, text); }, timeoutMilliseconds);

    XDestroyWindow (display, window);
    XCloseDisplay (display);
    return text;
}
