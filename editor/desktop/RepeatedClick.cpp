#include "editor/desktop/RepeatedClick.h"

bool isRepeatedClick (const juce::Component& clicked)
{
    // A click that no new press brought (the keyboard's, after a double click on the
    // button) is the user's own again. A press is told by its time and its count, as
    // two presses can share a millisecond.
    static std::pair<juce::Time, int> lastPress;
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    const std::pair press { mouse.getLastMouseDownTime(), mouse.getNumberOfMultipleClicks() };
    const bool newPress = press != lastPress;
    lastPress = press;

    return newPress && press.second > 1 && clicked.isMouseOver();
}
