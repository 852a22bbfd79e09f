/*
 * Keeps every answer and record in a single State behind a recursive mutex, both reached through
 * inline functions whose static locals are shared by every translation unit. The VST 2.4 callback
 * and HostApplication both end in the same lookup and parent functions, so a test sees one list of
 * lookups and parent queries whichever route the plug-in took. lookup hands out the addresses of
 * the recording functions below, and those functions accept only the take() and track() handles.
 * Tests set fields of State after reset() and read calls(), lookups and parentQueries afterwards.
 */
#pragma once

// A recording stand-in for REAPER's API and its two ways in: the VST 2.4 host
// callback (vendor opcode 0xdeadbeef) and the VST3 host-application interface.
// One process-wide state, reset by each test, because the plug-in fills its
// function table once per process.

#include "processor/ReaperApi.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fake_reaper
{
struct State
{
    std::vector<std::string> calls;   // REAPER functions called, in order
    std::vector<std::string> lookups;   // names looked up
    std::vector<int> parentQueries;   // 1 = track, 2 = take
    std::set<std::string> missing;   // names the lookup does not know
    std::string takeName = "Lead";
    std::string trackName = "Bass Track";
    // hasTake and hasTrack decide whether parent hands out take() or track(); when one is false,
    // that query answers null.
    bool hasTake = true;
    bool hasTrack = true;
    // When false, GetSetMediaTrackInfo_String answers false and leaves the text buffer untouched.
    bool trackNameFound = true;
    // The caller's buffer must hold at least 2048 bytes when this is set.
    bool fillWholeTrackBuffer = false;   // writes 2048 bytes without a terminating zero
    // Audio_IsRunning returns this value as it is.
    int audioRunning = 0;
    // These start at -1.0 and false, and only SetEditCurPos changes them, to the last arguments it
    // got.
    double editPosition = -1.0;
    bool editMoveView = false;
    bool editSeekPlay = false;
    // Runs once, the next time REAPER is asked for a take or track name.
    std::function<void()> whileNameAsked;
};

inline std::recursive_mutex& mutex()
{
    // A static local of an inline function is one object for the whole program, so every test file
    // shares this mutex; being recursive, it may be taken again by the thread already holding it.
    static std::recursive_mutex m;
    return m;
}

inline State& state()
{
    static State s;
    return s;
}

inline void reset()
{
    const std::lock_guard<std::recursive_mutex> lock (mutex());
    // Assigning a fresh State also drops the missing set and any pending whileNameAsked action.
    state() = State();
}

inline void record (const char* call)
{
    const std::lock_guard<std::recursive_mutex> lock (mutex());
    state().calls.push_back (call);
}

inline std::vector<std::string> calls()
{
    const std::lock_guard<std::recursive_mutex> lock (mutex());
    // Returns a copy taken under the lock, so the caller can read it while other threads go on
    // recording.
    return state().calls;
}

// The handles REAPER would hand out.
inline ReaperMediaTake* take()
{
    // Each handle is the address of its own static byte, so take() and track() differ from each
    // other and stay the same for the whole process.
    static char object;
    return reinterpret_cast<ReaperMediaTake*> (&object);
}

inline ReaperMediaTrack* track()
{
    static char object;
    return reinterpret_cast<ReaperMediaTrack*> (&object);
}

inline void runWhileNameAsked()
{
    // std::exchange empties the action before it runs, so a name query made from inside the action
    // does not run it again.
    if (auto action = std::exchange (state().whileNameAsked, {}))
        action();
}

inline double GetCursorPosition()
{
    record ("GetCursorPosition");
    return 1.5;
}
inline int Audio_IsRunning()
{
    record ("Audio_IsRunning");
    return state().audioRunning;
}

inline const char* GetTakeName (ReaperMediaTake* t)
{
    record ("GetTakeName");
    runWhileNameAsked();
    // The returned pointer points into takeName and stays valid until takeName changes or reset()
    // runs.
    return t == take() ? state().takeName.c_str() : nullptr;
}

inline bool GetSetMediaTrackInfo_String (ReaperMediaTrack* t, const char* parameter, char* text, bool set)
{
    record ("GetSetMediaTrackInfo_String");
    runWhileNameAsked();

    // Any other track, a set call, a parameter other than "P_NAME", or trackNameFound being false
    // answers false before the buffer is touched.
    if (t != track() || set || std::strcmp (parameter, "P_NAME") != 0 || ! state().trackNameFound)
        return false;

    if (state().fillWholeTrackBuffer)
        std::memset (text, 'x', 2048);
    else
        std::strcpy (text, state().trackName.c_str());

    return true;
}

inline void OnPlayButton() { record ("OnPlayButton"); }
inline void OnStopButton() { record ("OnStopButton"); }
inline void CSurf_OnRecord() { record ("CSurf_OnRecord"); }
inline void CSurf_OnStop() { record ("CSurf_OnStop"); }
inline void CSurf_GoStart() { record ("CSurf_GoStart"); }

inline void SetEditCurPos (double seconds, bool moveView, bool seekPlay)
{
    record ("SetEditCurPos");
    state().editPosition = seconds;
    state().editMoveView = moveView;
    state().editSeekPlay = seekPlay;
}

inline void* lookup (const char* name)
{
    const std::lock_guard<std::recursive_mutex> lock (mutex());
    // A null name is recorded and looked up as the empty string, which matches no entry.
    const std::string wanted = name != nullptr ? name : "";
    state().lookups.push_back (wanted);

    // This check comes before the table, so a test can hide a function the table knows.
    if (state().missing.count (wanted) != 0)
        return nullptr;

    const struct
    {
        const char* name;
        void* address;
    } functions[] = {
        { "GetCursorPosition", reinterpret_cast<void*> (&GetCursorPosition) },
        { "Audio_IsRunning", reinterpret_cast<void*> (&Audio_IsRunning) },
        { "GetTakeName", reinterpret_cast<void*> (&GetTakeName) },
        { "GetSetMediaTrackInfo_String", reinterpret_cast<void*> (&GetSetMediaTrackInfo_String) },
        { "OnPlayButton", reinterpret_cast<void*> (&OnPlayButton) },
        { "OnStopButton", reinterpret_cast<void*> (&OnStopButton) },
        { "CSurf_OnRecord", reinterpret_cast<void*> (&CSurf_OnRecord) },
        { "CSurf_OnStop", reinterpret_cast<void*> (&CSurf_OnStop) },
        { "CSurf_GoStart", reinterpret_cast<void*> (&CSurf_GoStart) },
        { "SetEditCurPos", reinterpret_cast<void*> (&SetEditCurPos) },
    };

    // Names match exactly, case included, and an unknown name answers nullptr.
    for (const auto& function : functions)
        if (wanted == function.name)
            return function.address;

    return nullptr;
}

inline void* parent (int what)
{
    const std::lock_guard<std::recursive_mutex> lock (mutex());
    // Every query is recorded, including those that answer null.
    state().parentQueries.push_back (what);

    if (what == 2)
        return state().hasTake ? static_cast<void*> (take()) : nullptr;

    if (what == 1)
        return state().hasTrack ? static_cast<void*> (track()) : nullptr;

    // Any value of what other than 1 or 2 answers null.
    return nullptr;
}

// REAPER's answers on the VST 2.4 host callback; anything else answers 0.
inline juce::pointer_sized_int answerVst2 (juce::int32 opcode, juce::int32 index, juce::pointer_sized_int value,
                                           void* ptr)
{
    if (opcode != static_cast<juce::int32> (0xdeadbeef))
        return 0;

    // This index looks up a function by the name that ptr points to.
    if (index == static_cast<juce::int32> (0xdeadf00d))
        return reinterpret_cast<juce::pointer_sized_int> (lookup (static_cast<const char*> (ptr)));

    // This index asks for a parent given by value, and only when ptr is null; with a non-null ptr
    // it answers 0.
    if (index == static_cast<juce::int32> (0xdeadf00e) && ptr == nullptr)
        return reinterpret_cast<juce::pointer_sized_int> (parent ((int) value));

    return 0;
}

// REAPER's host-application interface, counting its references.
class HostApplication : public IReaperHostApplication
{
public:
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID wantedIid, void** object) override
    {
        // Only REAPER's interface id is granted, and all 16 bytes of the TUID are compared.
        if (std::memcmp (wantedIid, IReaperHostApplication::interfaceId(), sizeof (Steinberg::TUID)) == 0)
        {
            // A granted interface counts as one more reference, so the caller must release it.
            addRef();
            *object = this;
            return Steinberg::kResultOk;
        }

        *object = nullptr;
        return Steinberg::kNoInterface;
    }

    // These only change the count and delete nothing at zero, so the owner decides the object's
    // lifetime and a test can read references to see whether the plug-in released what it took.
    Steinberg::uint32 PLUGIN_API addRef() override { return (Steinberg::uint32) ++references; }
    Steinberg::uint32 PLUGIN_API release() override { return (Steinberg::uint32) --references; }

    void* PLUGIN_API getApiFunction (Steinberg::FIDString name) override { return lookup (name); }
    void* PLUGIN_API getParent (Steinberg::uint32 what) override { return parent ((int) what); }
    void* PLUGIN_API extendedCall (Steinberg::uint32, void*, void*, void*) override { return nullptr; }

    // Starts at 1 for the creator's own reference.
    std::atomic<int> references { 1 };
};
}   // namespace fake_reaper
