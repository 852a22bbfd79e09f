#pragma once

// REAPER's extension interface as this plug-in uses it: the host-application
// interface REAPER offers a VST3 plug-in through its host context, the opaque
// track and take handles, the signatures of the ten API functions the plug-in
// calls, and the process-wide table of their addresses.

#include <pluginterfaces/base/funknown.h>

#include <functional>
#include <mutex>

// Opaque handles; only REAPER knows what they point at.
struct ReaperMediaTrack;
struct ReaperMediaTake;

// The interface REAPER's host context answers to, after FUnknown's three methods:
// the API lookup by function name, the parent query (1 = track, 2 = take) and an
// extended call this plug-in does not use. The order of the methods is the ABI.
class IReaperHostApplication : public Steinberg::FUnknown
{
public:
    virtual void* PLUGIN_API getApiFunction (Steinberg::FIDString functionName) = 0;
    virtual void* PLUGIN_API getParent (Steinberg::uint32 what) = 0;
    virtual void* PLUGIN_API extendedCall (Steinberg::uint32 call, void* first, void* second, void* third) = 0;

    // "{79655E36-77EE-4267-A573-FEF74912C27C}"
    static const Steinberg::TUID& interfaceId() noexcept
    {
        static const Steinberg::TUID id = INLINE_UID (0x79655E36, 0x77EE4267, 0xA573FEF7, 0x4912C27C);
        return id;
    }
};

// What the parent query asks for, in both formats.
enum class ReaperParent : int
{
    track = 1,
    take = 2
};

namespace ReaperFunctions
{
using GetCursorPosition = double (*)();
using Audio_IsRunning = int (*)();
using GetTakeName = const char* (*) (ReaperMediaTake*);
using GetSetMediaTrackInfo_String = bool (*) (ReaperMediaTrack*, const char* parameterName, char* text,
                                              bool setNewValue);
using OnPlayButton = void (*)();
using OnStopButton = void (*)();
using CSurf_OnRecord = void (*)();
using CSurf_OnStop = void (*)();
using CSurf_GoStart = void (*)();
using SetEditCurPos = void (*) (double seconds, bool moveView, bool seekPlay);
}   // namespace ReaperFunctions

// The addresses of the REAPER functions this plug-in calls; null where REAPER
// did not provide one. Filled once through a lookup by name, never emptied.
class ReaperApiTable
{
public:
    using Lookup = std::function<void*(const char* functionName)>;

    // Asks the lookup for every function on the first call only; later calls
    // leave the table as the first one filled it.
    void fillOnce (const Lookup& lookup)
    {
        std::call_once (filledFlag, [this, &lookup] { fill (lookup); });
    }

    // The table of this process: filled by the first processor that reaches REAPER.
    static ReaperApiTable& processWide()
    {
        static ReaperApiTable table;
        return table;
    }

    ReaperFunctions::GetCursorPosition getCursorPosition = nullptr;
    ReaperFunctions::Audio_IsRunning audioIsRunning = nullptr;
    ReaperFunctions::GetTakeName getTakeName = nullptr;
    ReaperFunctions::GetSetMediaTrackInfo_String getSetMediaTrackInfoString = nullptr;
    ReaperFunctions::OnPlayButton onPlayButton = nullptr;
    ReaperFunctions::OnStopButton onStopButton = nullptr;
    ReaperFunctions::CSurf_OnRecord csurfOnRecord = nullptr;
    ReaperFunctions::CSurf_OnStop csurfOnStop = nullptr;
    ReaperFunctions::CSurf_GoStart csurfGoStart = nullptr;
    ReaperFunctions::SetEditCurPos setEditCurPos = nullptr;

private:
    template <typename Function>
    static void fetch (const Lookup& lookup, const char* name, Function& target)
    {
        target = reinterpret_cast<Function> (lookup (name));
    }

    void fill (const Lookup& lookup)
    {
        fetch (lookup, "GetCursorPosition", getCursorPosition);
        fetch (lookup, "Audio_IsRunning", audioIsRunning);
        fetch (lookup, "GetTakeName", getTakeName);
        fetch (lookup, "GetSetMediaTrackInfo_String", getSetMediaTrackInfoString);
        fetch (lookup, "OnPlayButton", onPlayButton);
        fetch (lookup, "OnStopButton", onStopButton);
        fetch (lookup, "CSurf_OnRecord", csurfOnRecord);
        fetch (lookup, "CSurf_OnStop", csurfOnStop);
        fetch (lookup, "CSurf_GoStart", csurfGoStart);
        fetch (lookup, "SetEditCurPos", setEditCurPos);
    }

    std::once_flag filledFlag;
};
