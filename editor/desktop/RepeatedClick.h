#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** True when the click on the component (a button, a banner) is the later click of a
    double click made on it with the mouse: JUCE clicks a button on every release, and a
    page or mail the first click opened is not to be opened again. Message thread only. */
bool isRepeatedClick (const juce::Component& clicked);
