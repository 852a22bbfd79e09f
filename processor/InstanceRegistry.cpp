/*
 * Keeps the lock and the processor set in function-local statics, so each is built on first use.
 * add, remove and isNameTaken touch the set without locking, so their callers hold getLock();
 * getCount and contains take the lock themselves.
 */
#include "processor/InstanceRegistry.h"
#include "processor/VennbrookAudioProcessor.h"

juce::CriticalSection& InstanceRegistry::getLock()
{
    static juce::CriticalSection lock;
    return lock;
}

std::set<VennbrookAudioProcessor*>& InstanceRegistry::processors()
{
    static std::set<VennbrookAudioProcessor*> set;
    return set;
}

void InstanceRegistry::add (VennbrookAudioProcessor* processor) { processors().insert (processor); }

bool InstanceRegistry::remove (VennbrookAudioProcessor* processor)
{
    auto& set = processors();
    // Erasing a processor that is not in the set changes nothing, but the result still reports
    // whether the set is empty.
    set.erase (processor);
    return set.empty();
}

bool InstanceRegistry::isNameTaken (const juce::String& name, const VennbrookAudioProcessor* except)
{
    for (const auto* processor : processors())
        if (processor != except && processor->getInstanceNameUnlocked() == name)
            return true;

    return false;
}

int InstanceRegistry::getCount()
{
    const juce::ScopedLock lock (getLock());
    return (int) processors().size();
}

bool InstanceRegistry::contains (const VennbrookAudioProcessor* processor)
{
    const juce::ScopedLock lock (getLock());
    // The set's key type is a non-const pointer, so the const argument is cast for the lookup;
    // count only reads the set.
    return processors().count (const_cast<VennbrookAudioProcessor*> (processor)) > 0;
}
