#pragma once

#include <juce_graphics/juce_graphics.h>

namespace GuiTestSupport
{
/** Reads back what the X server shows in an area of the screen, whichever process or
    window drew it: a plug-in's window inside a host window is a child window of its
    own, which a component snapshot of the host never contains, and what a window left
    unpainted still shows whatever was there before. Returns a null image when the
    display or the area can't be read. */
juce::Image grabScreenArea (juce::Rectangle<int> area);
}
