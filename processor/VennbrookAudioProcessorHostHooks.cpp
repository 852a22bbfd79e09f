// The processor's hooks into its host: whether the host's audio engine runs, the
// instance name taken from the host, and the AAX options read at construction.
// REAPER's API is reached only through the format hooks that create `reaperApi`;
// without it these fall back to what the processor knows itself.
#include "processor/VennbrookAudioProcessor.h"

#include "params/NumberText.h"

// The two AAX options of the product settings file, process-wide: each processor
// construction reads them again, and JUCE's AAX wrapper consults them when it
// describes the plug-in and registers an instance's parameters.
std::atomic<bool> aaxSteppedForceOldBehaviorFlag { false };
std::atomic<bool> aaxUseLegacyPluginIDFlag { false };

bool VennbrookAudioProcessor::isAudioRunning() const
{
    return isPrepared.load();
}

void VennbrookAudioProcessor::updateInstanceNameFromHost()
{
    // Only REAPER tells an instance the take or track it sits on, through the
    // access its format hook creates; every other host leaves the name alone.
    if (reaperApi == nullptr || ! isInstanceNameAutomatic())
        return;
}

void VennbrookAudioProcessor::readAaxOptions()
{
    const auto readOption = [this] (const char* key, std::atomic<bool>& flag)
    {
        juce::String text;

        if (paramController.getSettingWithReload ("on_load", key, text))
            flag = NumberText::readLeadingInt (text) != 0;
        else
            paramController.setSetting ("on_load", key, "0");
    };

    readOption ("AAX_stepped_force_old_behavior", aaxSteppedForceOldBehaviorFlag);
    readOption ("AAX_useLegacyPluginID", aaxUseLegacyPluginIDFlag);
}
