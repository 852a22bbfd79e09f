#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>

// Runs its action once, on the first release it hears: added to a popup list (for its
// nested components) after the list's own handling, it closes the editor the moment the
// list has taken the click on an item, as a host closing the window would.
struct CloseOnListRelease : juce::MouseListener
{
    std::function<void()> close;
    void mouseUp (const juce::MouseEvent&) override { std::exchange (close, nullptr)(); }
};
