#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>

class VennbrookEditor;

// The process-wide set of live editors. A frame message posted by an editor's timer
// thread runs its frame only while that editor is registered under the generation it
// was posted for, so a message that outlives its editor (or reaches a new editor that
// happens to reuse the address) touches nothing.
class EditorRegistry
{
public:
    static EditorRegistry& getInstance();

    // Registers the editor and returns its generation number.
    juce::uint64 add (VennbrookEditor* editor);
    void remove (VennbrookEditor* editor);

    // True when the editor is registered with that generation; it then counts as busy
    // until release.
    bool acquire (VennbrookEditor* editor, juce::uint64 generation);
    void release (VennbrookEditor* editor, juce::uint64 generation);

    bool contains (VennbrookEditor* editor) const;
    int getBusyCount (VennbrookEditor* editor) const;

private:
    struct Entry
    {
        juce::uint64 generation = 0;
        int busy = 0;
    };

    mutable juce::CriticalSection lock;
    std::map<VennbrookEditor*, Entry> editors;
    juce::uint64 nextGeneration = 1;
};
