#pragma once

#include <juce_core/juce_core.h>

// What the project's build of JUCE's VST3 wrapper tells the plug-in about its host's
// threads, so that the plug-in calls the host only where the host expects it: on the
// thread of the host's controller calls, and never while the host's process call runs.
// The wrapper finds the hooks on the plug-in's processor by dynamic_cast; a processor
// without them is driven as JUCE drives any other.
class HostThreadHooks
{
public:
    virtual ~HostThreadHooks() = default;

    // The thread on which the host initialised the controller: its UI thread, the one
    // the wrapper reports changes on within the host's own call.
    virtual void hostControllerThreadKnown (juce::Thread::ThreadID thread) noexcept = 0;

    // Around the host's whole process call on its audio thread, the parameter changes
    // the wrapper applies before the audio included.
    virtual void hostProcessCallBegins() noexcept = 0;
    virtual void hostProcessCallEnds() noexcept = 0;
};
