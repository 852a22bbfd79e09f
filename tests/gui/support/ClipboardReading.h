#pragma once

#include <juce_core/juce_core.h>

namespace GuiTestSupport
{
/** The text on the X server's clipboard, asked for over a connection of its own while
    the message loop runs, so that a plug-in's copy of JUCE in this process can answer;
    empty when no answer came before the deadline. */
juce::String readClipboardText (int timeoutMilliseconds = 2000);
}
