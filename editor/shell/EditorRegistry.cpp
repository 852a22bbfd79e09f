/*
 * Maps editor addresses to a generation and a busy count under one lock. add() gives each
 * registration a fresh number. acquire() and release() bracket work on a matching registration,
 * and remove() drops it.
 */
#include "editor/shell/EditorRegistry.h"

EditorRegistry& EditorRegistry::getInstance()
{
    // Lives until the plug-in is unloaded: late frame messages may still ask it.
    static EditorRegistry registry;
    return registry;
}

juce::uint64 EditorRegistry::add (VennbrookEditor* editor)
{
    const juce::ScopedLock sl (lock);
    // Numbers start at 1 and only grow, so an address registered again gets a new generation.
    const auto generation = nextGeneration++;
    // Registering an address again overwrites its entry and resets its busy count to 0.
    editors[editor] = Entry { generation, 0 };
    return generation;
}

void EditorRegistry::remove (VennbrookEditor* editor)
{
    const juce::ScopedLock sl (lock);
    editors.erase (editor);
}

bool EditorRegistry::acquire (VennbrookEditor* editor, juce::uint64 generation)
{
    const juce::ScopedLock sl (lock);
    auto found = editors.find (editor);
    // On false the caller holds nothing and must not release.
    if (found == editors.end() || found->second.generation != generation)
        return false;

    ++found->second.busy;
    return true;
}

void EditorRegistry::release (VennbrookEditor* editor, juce::uint64 generation)
{
    const juce::ScopedLock sl (lock);
    auto found = editors.find (editor);
    // Release for a removed or re-registered editor does nothing, and the count never drops below
    // zero.
    if (found != editors.end() && found->second.generation == generation && found->second.busy > 0)
        --found->second.busy;
}

bool EditorRegistry::contains (VennbrookEditor* editor) const
{
    const juce::ScopedLock sl (lock);
    return editors.count (editor) != 0;
}

int EditorRegistry::getBusyCount (VennbrookEditor* editor) const
{
    const juce::ScopedLock sl (lock);
    auto found = editors.find (editor);
    // An unregistered editor reads as 0.
    return found == editors.end() ? 0 : found->second.busy;
}
