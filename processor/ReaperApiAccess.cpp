/*
 * Builds a per-processor record that reaches REAPER's API through either the VST 2.4 host callback
 * or the VST3 host-application interface, then answers the processor's REAPER questions through
 * it. forVst2 or forVst3 makes the record with the matching fetch function, and connect fills the
 * function table through getFunction, keeping the record only if GetCursorPosition was found. Each
 * later query reads a function pointer from that table and does nothing, or returns empty, when
 * REAPER supplied no such function.
 */
#include "processor/ReaperApiAccess.h"

#include "params/settings/ValidUtf8.h"

#include <atomic>

namespace
{
// REAPER's vendor opcode on the VST 2.4 host callback and its two requests.
constexpr auto reaperOpcode = static_cast<juce::int32> (0xdeadbeef);
constexpr auto functionRequest = static_cast<juce::int32> (0xdeadf00d);
constexpr auto parentRequest = static_cast<juce::int32> (0xdeadf00e);

// Bytes offered to REAPER for a track name, including the terminator, so at most 2047 bytes of a
// name are read.
constexpr size_t trackNameBufferSize = 2048;

// -1: ask the host type; 0 or 1: a test decided.
std::atomic<int> hostIsReaperOverride { -1 };

// A null pointer gives an empty string, and bytes that are not valid UTF-8 go through toValidUtf8.
juce::String textFromHost (const char* text)
{
    return text != nullptr ? toValidUtf8 (juce::String::fromUTF8 (text)) : juce::String();
}
}   // namespace

// The factories set either the callback or the host interface, never both, and fetch decides which
// one getFunction uses.
ReaperApiAccess::ReaperApiAccess (HostCallback callback, IReaperHostApplication* host, FetchFunction fetchFunction)
    : hostCallback (std::move (callback)), reaperHost (host), fetch (fetchFunction)
{
}

ReaperApiAccess::~ReaperApiAccess()
{
    // A VST 2.4 record holds no interface, so only a VST3 record releases a reference here.
    if (reaperHost != nullptr)
        reaperHost->release();
}

// The deleter that connect hands out calls this, so the record is destroyed where its definition
// is known.
void ReaperApiAccess::destroy (ReaperApiAccess* access) noexcept { delete access; }

std::unique_ptr<ReaperApiAccess> ReaperApiAccess::forVst2 (HostCallback callback)
{
    // An empty std::function could not be called, so no record is made.
    if (callback == nullptr)
        return nullptr;

    return std::unique_ptr<ReaperApiAccess> (new ReaperApiAccess (std::move (callback), nullptr, &getFunctionVst2));
}

std::unique_ptr<ReaperApiAccess> ReaperApiAccess::forVst3 (Steinberg::FUnknown* hostContext)
{
    if (hostContext == nullptr)
        return nullptr;

    void* answer = nullptr;

    // A failed query, or a success that returns no pointer, leaves no record.
    if (hostContext->queryInterface (IReaperHostApplication::interfaceId(), &answer) != Steinberg::kResultOk
        || answer == nullptr)
        return nullptr;

    // The query handed over one reference; the record releases it.
    auto* reaperHost = static_cast<IReaperHostApplication*> (answer);
    return std::unique_ptr<ReaperApiAccess> (new ReaperApiAccess ({}, reaperHost, &getFunctionVst3));
}

ReaperApiAccessPtr ReaperApiAccess::connect (std::unique_ptr<ReaperApiAccess> record, ReaperApiTable& table)
{
    if (record == nullptr)
        return {};

    // The lambda captures a reference that is used only during fillOnce, while record still owns
    // the object.
    const ReaperApiAccess& access = *record;
    // fillOnce may skip the lookup when the table is already filled, so the check below can see
    // what an earlier record fetched.
    table.fillOnce ([&access] (const char* name) { return access.getFunction (name); });

    // Without GetCursorPosition the unique_ptr frees the record on return.
    if (table.getCursorPosition == nullptr)
        return {};

    // Set before release so the record reads the table it filled, which need not be the
    // process-wide default.
    record->table = &table;
    return ReaperApiAccessPtr (record.release(), ReaperApiAccessDeleter { &ReaperApiAccess::destroy });
}

bool ReaperApiAccess::isHostReaper()
{
    // A test's decision wins over detection, and the atomic is loaded only once.
    if (const auto decided = hostIsReaperOverride.load(); decided >= 0)
        return decided == 1;

    if (juce::PluginHostType().isReaper())
        return true;

    const auto hostFile = juce::File::getSpecialLocation (juce::File::hostApplicationPath);
    // Fallback: any host file name containing "reaper", in any case, counts.
    return hostFile.getFileName().containsIgnoreCase ("reaper");
}

void ReaperApiAccess::overrideHostIsReaperForTesting (std::optional<bool> isReaper)
{
    // nullopt restores -1, so detection runs again.
    hostIsReaperOverride = isReaper.has_value() ? (*isReaper ? 1 : 0) : -1;
}

void* ReaperApiAccess::getFunctionVst2 (const ReaperApiAccess& access, const char* functionName)
{
    if (access.hostCallback == nullptr)
        return nullptr;

    // The name travels in the callback's pointer argument, which the callback type declares
    // non-const, and the address comes back as the pointer-sized integer result.
    const auto address = access.hostCallback (reaperOpcode, functionRequest, 0, const_cast<char*> (functionName), 0.0f);
    return reinterpret_cast<void*> (address);
}

void* ReaperApiAccess::getFunctionVst3 (const ReaperApiAccess& access, const char* functionName)
{
    if (access.reaperHost == nullptr)
        return nullptr;

    return access.reaperHost->getApiFunction (functionName);
}

void* ReaperApiAccess::getParent (ReaperParent what) const
{
    // The enum's numeric value is the request code that both ways use.
    const auto request = static_cast<int> (what);

    // The VST3 interface is tried first.
    if (reaperHost != nullptr)
        return reaperHost->getParent (static_cast<Steinberg::uint32> (request));

    if (hostCallback != nullptr)
        return reinterpret_cast<void*> (hostCallback (reaperOpcode, parentRequest, request, nullptr, 0.0f));

    return nullptr;
}

juce::String ReaperApiAccess::findTakeName() const
{
    if (table->getTakeName == nullptr)
        return {};

    // A plug-in in a track's chain has no take; REAPER is not asked about a null one.
    auto* take = static_cast<ReaperMediaTake*> (getParent (ReaperParent::take));
    return take != nullptr ? textFromHost (table->getTakeName (take)) : juce::String();
}

juce::String ReaperApiAccess::findTrackName() const
{
    if (table->getSetMediaTrackInfoString == nullptr)
        return {};

    auto* track = static_cast<ReaperMediaTrack*> (getParent (ReaperParent::track));

    if (track == nullptr)
        return {};

    // Zero-filled, so a buffer REAPER leaves untouched reads as empty.
    char buffer[trackNameBufferSize] = {};
    // The false flag asks REAPER to read the name into buffer rather than set it.
    const bool found = table->getSetMediaTrackInfoString (track, "P_NAME", buffer, false);
    // Whatever REAPER wrote, the text ends inside the buffer.
    buffer[trackNameBufferSize - 1] = 0;
    // On a false return, whatever the buffer holds is discarded.
    return found ? textFromHost (buffer) : juce::String();
}

juce::String ReaperApiAccess::findTakeOrTrackName() const
{
    const auto takeName = findTakeName();
    // An empty take name, whether there is no take or the take has no name, falls back to the
    // track's name.
    return takeName.isNotEmpty() ? takeName : findTrackName();
}

std::optional<bool> ReaperApiAccess::isAudioRunning() const
{
    if (table->audioIsRunning == nullptr)
        return std::nullopt;

    // Any nonzero value from REAPER counts as running.
    return table->audioIsRunning() != 0;
}

void ReaperApiAccess::transportPlay (bool shouldStart) const
{
    // If either function is missing, the call does nothing, for starting and stopping alike.
    if (table->onPlayButton == nullptr || table->onStopButton == nullptr)
        return;

    shouldStart ? table->onPlayButton() : table->onStopButton();
}

void ReaperApiAccess::transportRecord (bool shouldStart) const
{
    // As with play, both functions must be present, or neither start nor stop is sent.
    if (table->csurfOnRecord == nullptr || table->csurfOnStop == nullptr)
        return;

    shouldStart ? table->csurfOnRecord() : table->csurfOnStop();
}

void ReaperApiAccess::transportRewind() const
{
    if (table->csurfGoStart != nullptr)
        table->csurfGoStart();
}

void ReaperApiAccess::setEditPosition (double seconds) const
{
    // Moves the view along and seeks playback.
    if (table->setEditCurPos != nullptr)
        table->setEditCurPos (seconds, true, true);
}
