#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Runs an action as a menu closes on its item. JUCE hands a menu's result on only
    through the message queue, and a component closed right after the choice (a host
    closing the editor's window) never hears it; this runs while the choice is made.
    Whether the menu still passes the item on as its result is the owner's choice. */
class ChosenMenuItem final : public juce::PopupMenu::CustomCallback
{
public:
    ChosenMenuItem (std::function<void()> actionToRun, bool passItemOn)
        : action (std::move (actionToRun)), passesItemOn (passItemOn)
    {
    }

    bool menuItemTriggered() override
    {
        action();
        return passesItemOn;
    }

private:
    std::function<void()> action;
    const bool passesItemOn;
};
