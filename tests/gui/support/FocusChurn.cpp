#include "tests/gui/support/FocusChurn.h"

// Xlib's macros (None, Bool, Status...) stay in this file, away from JUCE's names.
#include <X11/Xlib.h>

namespace GuiTestSupport
{
FocusChurn::FocusChurn() : thread ([this] { run(); }) {}

FocusChurn::~FocusChurn()
{
    stopping = true;
    thread.join();
}

void FocusChurn::run()
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return;

    while (! stopping)
    {
        const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 10, 10, 0, 0, 0);
        XMapWindow (display, window);
        XSetInputFocus (display, window, RevertToPointerRoot, CurrentTime);
        // The window holds the focus for a round trip, then goes at once.
        XSync (display, False);
        XDestroyWindow (display, window);
        XSync (display, False);
        ++count;
    }

    XCloseDisplay (display);
}
}
