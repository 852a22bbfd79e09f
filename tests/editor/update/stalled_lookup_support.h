#pragma once

// Name lookups that hang, as with a name server out of reach: getaddrinfo for any
// name under "stalled.test" (a reserved domain, never asked of the network) waits
// until the test releases it. Other names go to the C library. The hold is bounded,
// so a fetch that waits for it still ends.

#include <juce_core/juce_core.h>

#include <atomic>
#include <dlfcn.h>
#include <netdb.h>

namespace StalledLookup
{
inline std::atomic<int> entered { 0 };
inline std::atomic<int> held { 0 };

inline juce::WaitableEvent& releaseEvent()
{
    static juce::WaitableEvent event (true);
    return event;
}

inline void release() { releaseEvent().signal(); }
}   // namespace StalledLookup

// Exported from the test program, so the libcurl loaded at run time finds it first.
extern "C" __attribute__ ((visibility ("default"))) int
    getaddrinfo (const char* node, const char* service, const struct addrinfo* hints, struct addrinfo** result)
{
    using Function = int (*) (const char*, const char*, const struct addrinfo*, struct addrinfo**);
    static const auto next = reinterpret_cast<Function> (dlsym (RTLD_NEXT, "getaddrinfo"));

    if (node == nullptr || ! juce::String (node).endsWith ("stalled.test"))
        return next (node, service, hints, result);

    ++StalledLookup::entered;
    ++StalledLookup::held;
    StalledLookup::releaseEvent().wait (15000);
    --StalledLookup::held;
    return EAI_AGAIN;
}
