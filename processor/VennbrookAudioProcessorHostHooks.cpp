// The processor's hooks into its host: whether the host's audio engine runs, the
// instance name taken from the host, and the AAX options read at construction.
// REAPER's API is reached only through the format hooks that create `reaperApi`;
// without it these fall back to what the processor knows itself.
#include "processor/VennbrookAudioProcessor.h"

#include "processor/AaxOptions.h"
#include "processor/ReaperApiAccess.h"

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

    if (hostName.isNotEmpty())
        setInstanceName (juce::String (productName) + " \"" + hostName + "\"", true);
}

void VennbrookAudioProcessor::readAaxOptions()
{
    AaxOptions::readFromSettings (paramController);
}
