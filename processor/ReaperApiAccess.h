#pragma once

#include "processor/ReaperApi.h"
#include "processor/VennbrookAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>

// One processor's way into REAPER's API while REAPER hosts it: the VST 2.4 host
// callback or the VST3 host-application interface, the fetch function that looks
// REAPER's functions up through it, and the process-wide table of the functions
// this plug-in calls. What the processor asks of REAPER goes through here.
class ReaperApiAccess
{
public:
    using HostCallback = std::function<juce::VSTCallbackHandler::VstHostCallbackType>;
    using FetchFunction = void* (*) (const ReaperApiAccess&, const char* functionName);

    // The VST 2.4 way in; JUCE binds the plug-in's effect into the callback.
    static std::unique_ptr<ReaperApiAccess> forVst2 (HostCallback hostCallback);
    // The VST3 way in: null unless the host context offers REAPER's interface.
    static std::unique_ptr<ReaperApiAccess> forVst3 (Steinberg::FUnknown* hostContext);

    // Fills the table through the record unless it is filled already, and keeps
    // the record only when the table holds GetCursorPosition, the sign that
    // REAPER's API was really reached. Null otherwise.
    static ReaperApiAccessPtr connect (std::unique_ptr<ReaperApiAccess> record,
                                       ReaperApiTable& table = ReaperApiTable::processWide());

    // Whether the process runs inside REAPER: JUCE's host detection, or a host
    // executable whose file name contains "reaper" (JUCE does not look for REAPER on
    // every platform). Tests may decide it themselves.
    static bool isHostReaper();
    static void overrideHostIsReaperForTesting (std::optional<bool> isReaper);

    static void* getFunctionVst2 (const ReaperApiAccess& access, const char* functionName);
    static void* getFunctionVst3 (const ReaperApiAccess& access, const char* functionName);

    ~ReaperApiAccess();

    void* getFunction (const char* functionName) const { return fetch (*this, functionName); }
    void* getParent (ReaperParent what) const;
    const ReaperApiTable& getTable() const noexcept { return *table; }

    // The name of the take the plug-in sits on, else of its track; empty when
    // REAPER tells neither.
    juce::String findTakeOrTrackName() const;
    // REAPER's Audio_IsRunning; nothing when REAPER did not provide it.
    std::optional<bool> isAudioRunning() const;

    void transportPlay (bool shouldStart) const;
    void transportRecord (bool shouldStart) const;
    void transportRewind() const;
    void setEditPosition (double seconds) const;

    ReaperApiAccess (const ReaperApiAccess&) = delete;
    ReaperApiAccess& operator= (const ReaperApiAccess&) = delete;

private:
    ReaperApiAccess (HostCallback hostCallback, IReaperHostApplication* reaperHost, FetchFunction fetch);

    static void destroy (ReaperApiAccess* access) noexcept;

    juce::String findTakeName() const;
    juce::String findTrackName() const;

    HostCallback hostCallback;
    IReaperHostApplication* reaperHost = nullptr;   // one reference held, released by the destructor
    FetchFunction fetch = nullptr;
    const ReaperApiTable* table = &ReaperApiTable::processWide();
};
