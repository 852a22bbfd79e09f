#pragma once

#include <juce_events/juce_events.h>

/** Runs the message loop until the condition holds or the time is up; true when
    it held. */
template <typename Condition>
bool pumpUntil (Condition done, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

inline void pumpFor (int ms)
{
    pumpUntil ([]
               { return false; },
               ms);
}
