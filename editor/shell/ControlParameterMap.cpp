/*
 * Pairs are kept in insertion order. A lookup scans them and returns the first match's index, or
 * -1.
 */
#include "editor/shell/ControlParameterMap.h"

void ControlParameterMap::add (juce::Component* component, int parameterIndex)
{
    // Duplicates are kept, but only the first is ever found.
    entries.emplace_back (component, parameterIndex);
}

int ControlParameterMap::findShowing (const juce::Component* component) const
{
    for (const auto& [entry, index] : entries)
        if (entry == component)
            return entry->isShowing() ? index : -1;

    return -1;
}
