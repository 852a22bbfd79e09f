#pragma once

#include <juce_core/juce_core.h>

#include <set>

class VennbrookAudioProcessor;

// The process-wide set of live processors, ordered by address, with one re-entrant
// lock that also guards every processor's instance name. A processor enters as the
// last step of its construction and leaves as the first step of its destruction;
// the one that leaves the set empty frees the process-wide objects.
class InstanceRegistry
{
public:
    static juce::CriticalSection& getLock();

    // The caller holds the lock.
    static void add (VennbrookAudioProcessor* processor);
    // The caller holds the lock. True when the set is empty afterwards.
    static bool remove (VennbrookAudioProcessor* processor);
    // Whether a registered processor other than `except` bears exactly this name.
    // The caller holds the lock.
    static bool isNameTaken (const juce::String& name, const VennbrookAudioProcessor* except);

    static int getCount();
    static bool contains (const VennbrookAudioProcessor* processor);

private:
    static std::set<VennbrookAudioProcessor*>& processors();
};
