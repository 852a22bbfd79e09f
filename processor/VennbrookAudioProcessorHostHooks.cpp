// The processor's hooks into its host: whether the host's audio engine runs, the
// instance name taken from the host, and the AAX options read at construction.
// REAPER's API is reached only through the format hooks that create `reaperApi`;
// without it these fall back to what the processor knows itself.
#include "processor/VennbrookAudioProcessor.h"

#include "processor/AaxOptions.h"
#include "processor/InstanceRegistry.h"
#include "processor/ReaperApiAccess.h"
#include "processor/VendorCalls.h"
#include "processor/VennbrookAudioPlayHead.h"

bool VennbrookAudioProcessor::isAudioRunning() const
{
    if (reaperApi != nullptr)
        if (const auto running = reaperApi->isAudioRunning())
            return *running;

    return isPrepared.load();
}

void VennbrookAudioProcessor::updateInstanceNameFromHost()
{
    // Only REAPER tells an instance the take or track it sits on; a name the user
    // or REAPER gave once is kept.
    if (reaperApi == nullptr || ! isInstanceNameAutomatic())
        return;

    const auto hostName = reaperApi->findTakeOrTrackName();

    if (hostName.isEmpty())
        return;

    // REAPER is asked outside the registry lock, so a name given on another thread
    // meanwhile (the user's rename, a restored state) may have ended the automatic
    // name; that name stands.
    const juce::ScopedLock registryLock (InstanceRegistry::getLock());

    if (instanceNameIsAutomatic)
        setInstanceNameLocked (juce::String (productName) + " \"" + hostName + "\"", true);
}

void VennbrookAudioProcessor::readAaxOptions() { AaxOptions::readFromSettings (paramController); }

void VennbrookAudioProcessor::setIHostApplication (Steinberg::FUnknown* hostContext)
{
    // Any host that offers REAPER's interface counts; the hookup happens once.
    if (reaperApi == nullptr)
        reaperApi = ReaperApiAccess::connect (ReaperApiAccess::forVst3 (hostContext));
}

void VennbrookAudioProcessor::handleVstHostCallbackAvailable (std::function<VstHostCallbackType>&& callback)
{
    if (reaperApi == nullptr && ReaperApiAccess::isHostReaper())
        reaperApi = ReaperApiAccess::connect (ReaperApiAccess::forVst2 (std::move (callback)));
}

juce::pointer_sized_int VennbrookAudioProcessor::handleVstManufacturerSpecific (juce::int32 index,
                                                                                juce::pointer_sized_int value,
                                                                                void* ptr, float)
{
    return VendorCalls::answer (paramController, index, value, ptr);
}

void VennbrookAudioProcessor::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    // The first host play head creates the wrapper; later ones only swap the
    // pointer inside it, which the audio thread may be reading.
    if (playHeadWrapper != nullptr)
    {
        static_cast<VennbrookAudioPlayHead&> (*playHeadWrapper).setHostPlayHead (newPlayHead);
        return;
    }

    playHeadWrapper = std::make_unique<VennbrookAudioPlayHead> (*this, newPlayHead);
    juce::AudioProcessor::setPlayHead (playHeadWrapper.get());
}
