#include "tests/gui/support/ClipboardReading.h"

#include "tests/gui/support/GuiTestSupport.h"

// Xlib's macros (None, Bool, Status...) stay in this file, away from JUCE's names.
#include <X11/Xlib.h>

#include <vector>

namespace
{
/** One connection that asks for the clipboard, each request into a window of its own.

    The clipboard's owner writes its answer into the asking window and then tells it so.
    A window given up on before that would make the owner's write fail, and in a process
    without an X error handler of its own (a test host, a plain plug-in host) Xlib ends the
    whole process on that error. So a window whose answer is late stays until the answer
    has come, and the connection is never closed. */
class ClipboardRequestor
{
public:
    static ClipboardRequestor& instance()
    {
        // Never destroyed: an owner may still answer one of its windows at shut-down.
        static auto* requestor = new ClipboardRequestor();
        return *requestor;
    }

    juce::String read (int timeoutMilliseconds)
    {
        if (display == nullptr)
            return {};

        releaseAnsweredWindows();

        const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
        XConvertSelection (display, clipboard, utf8, property, window, CurrentTime);
        XFlush (display);

        juce::String text;
        const auto answered =
            GuiTestSupport::pumpMessagesUntil ([&] { return takeAnswer (window, text); }, timeoutMilliseconds);

        if (answered)
            XDestroyWindow (display, window);
        else
            unanswered.push_back (window);

        XFlush (display);
        return text;
    }

private:
    ClipboardRequestor() : display (XOpenDisplay (nullptr))
    {
        if (display == nullptr)
            return;

        clipboard = XInternAtom (display, "CLIPBOARD", False);
        utf8 = XInternAtom (display, "UTF8_STRING", False);
        property = XInternAtom (display, "LUSTRE_CLIPBOARD", False);
    }

    // The answer to the window's request, once it came: the text, or nothing when the
    // owner refused.
    bool takeAnswer (::Window window, juce::String& text)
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

    // A late answer is done with its window once it has arrived: the window can go.
    void releaseAnsweredWindows()
    {
        XSync (display, False);

        for (auto it = unanswered.begin(); it != unanswered.end();)
        {
            XEvent event;
            if (XCheckTypedWindowEvent (display, *it, SelectionNotify, &event))
            {
                XDestroyWindow (display, *it);
                it = unanswered.erase (it);
            }
            else
            {
                ++it;
            }
        }
    }

    Display* display = nullptr;
    Atom clipboard = 0, utf8 = 0, property = 0;
    std::vector<::Window> unanswered;
};
}   // namespace

juce::String GuiTestSupport::readClipboardText (int timeoutMilliseconds)
{
    return ClipboardRequestor::instance().read (timeoutMilliseconds);
}
