#include "processor/VennbrookAudioProcessor.h"
#include "processor/InstanceRegistry.h"
#include "processor/VennbrookAudioProcessorParameter.h"

#include "gui/text/SharedTypefaces.h"
#include "params/settings/SharedSettings.h"
#include "params/settings/ValidUtf8.h"

namespace
{
constexpr int maxInstanceNumber = 999;
}

VennbrookAudioProcessor::VennbrookAudioProcessor (std::unique_ptr<ParamManager> manager,
                                                  const std::vector<DataSlot>& dataSlots, const BusesProperties& buses)
    : juce::AudioProcessor (buses), DataInterface (getCallbackLock(), dataSlots),
      paramController (std::move (manager), settingsFileName)
{
    createHostParameters();

    globalParams.createPreferences();
    globalParams.buildDefaultSnapValues();
    globalParams.setFile (GlobalParamList::defaultFileName);

    readRenderingSetting();
    readAaxOptions();

    if (auto* messageManager = juce::MessageManager::getInstanceWithoutCreating())
        messageThreadIsTheHosts = messageManager->isThisTheMessageThread();

    // Naming and registration in one scope of the registry lock, so two processors
    // constructed at once cannot take the same name.
    // The host reads the values it starts with.
    forgetHostNotifications();

    const juce::ScopedLock registryLock (InstanceRegistry::getLock());
    setInstanceNameLocked ({}, true);
    InstanceRegistry::add (this);
}

VennbrookAudioProcessor::~VennbrookAudioProcessor()
{
    {
        const juce::ScopedLock registryLock (InstanceRegistry::getLock());

        if (InstanceRegistry::remove (this))
        {
            SharedTypefaces::release();
            SharedSettings::free();   // under the settings-tree lock
        }
    }

    juce::AudioProcessor::setPlayHead (nullptr);
    reaperApi.reset();
    playHeadWrapper.reset();
}

void VennbrookAudioProcessor::createHostParameters()
{
    const auto& manager = paramController.getParamManager();

    for (int i = 0; i < manager.getCount(); ++i)
    {
        auto adaptor = std::make_unique<VennbrookAudioProcessorParameter> (*this, i);
        auto* raw = adaptor.get();
        addParameter (adaptor.release());
        hostParameters.push_back (raw);

        const auto flags = manager.getParam (i).getFlags();

        if ((flags & Parameter::flagBypass) != 0 && bypassHostParameter == nullptr)
            bypassHostParameter = raw;

        if ((flags & Parameter::flagMeta) != 0)
            priorityParameters.push_back (i);
    }
}

void VennbrookAudioProcessor::readRenderingSetting()
{
    juce::String text;

    if (! paramController.getSettingWithReload ("rendering", "always_highest_quality", text) || text.isEmpty())
        paramController.setSetting ("rendering", "always_highest_quality", "no");
    else
        alwaysHighestQuality = (text == "yes");
}

void VennbrookAudioProcessor::setAlwaysHighestQuality (bool shouldAlwaysUseHighest)
{
    alwaysHighestQuality = shouldAlwaysUseHighest;
    paramController.setSetting ("rendering", "always_highest_quality", shouldAlwaysUseHighest ? "yes" : "no");
}

juce::AudioProcessorParameter* VennbrookAudioProcessor::getBypassParameter() const { return bypassHostParameter; }

VennbrookAudioProcessor::VennbrookAudioProcessorParameter* VennbrookAudioProcessor::getHostParameter (int index) const
{
    return juce::isPositiveAndBelow (index, (int) hostParameters.size()) ? hostParameters[(size_t) index] : nullptr;
}

//==============================================================================
// Programs: the host's view of the preset bank. Indices outside the bank name no
// preset and change nothing (some wrappers pass them through unchecked).
int VennbrookAudioProcessor::getNumPrograms() { return ParamManager::bankSize; }

int VennbrookAudioProcessor::getCurrentProgram() { return paramController.getParamManager().getCurrentSlot(); }

void VennbrookAudioProcessor::setCurrentProgram (int index)
{
    if (! ParamManager::isValidSlot (index))
        return;

    paramController.selectPresetIfExists (index);
    applyRestoredRanges();

    // Delivered here only while no audio block runs, and then no more than a block's
    // share: the rest would follow one value a frame, the program mixed with the one
    // before. The next block delivers whatever is left before its first sample.
    changeLeftToAudio = true;
    applyHostValue();

    // JUCE's VST3 wrapper keeps the host's program value after this call returns, so a
    // refused program is reported with the hand-over, once the call is over.
    if (getCurrentProgram() != index)
        programReportPending = true;

    // The host shows (and may write back) the preset's values only once it is told.
    requestMessageThreadHandOff();
}

const juce::String VennbrookAudioProcessor::getProgramName (int index)
{
    if (! ParamManager::isValidSlot (index))
        return {};

    return paramController.getPresetName (index);
}

void VennbrookAudioProcessor::changeProgramName (int index, const juce::String& newName)
{
    // A host may pass its user's text in another encoding than UTF-8.
    if (ParamManager::isValidSlot (index))
        paramController.setPresetName (index, toValidUtf8 (newName));
}

//==============================================================================
// Instance names are unique among the processors of the process; they are read and
// written under the registry lock.
void VennbrookAudioProcessor::setInstanceName (const juce::String& name, bool makeUnique)
{
    const juce::ScopedLock registryLock (InstanceRegistry::getLock());
    setInstanceNameLocked (name, makeUnique);
}

void VennbrookAudioProcessor::setInstanceNameLocked (const juce::String& name, bool makeUnique)
{
    if (makeUnique)
    {
        const auto base = name.isEmpty() ? juce::String (productName) : name;

        for (int n = 1; n <= maxInstanceNumber; ++n)
        {
            const auto candidate = base + " (" + juce::String (n) + ")";

            if (! InstanceRegistry::isNameTaken (candidate, this))
            {
                instanceName = candidate;
                instanceNameIsAutomatic = name.isEmpty();
                return;
            }
        }

        return;
    }

    if (! InstanceRegistry::isNameTaken (name, this))
    {
        instanceName = name;
        instanceNameIsAutomatic = false;
        return;
    }

    // A numbered name ("Name 2", "Name (2)") taken elsewhere: the next free number
    // of "Name". The closing parenthesis of the numbered form does not hide its digit.
    const auto lastSpace = name.lastIndexOfChar (' ');
    const auto numberPart = name.endsWithChar (')') ? name.dropLastCharacters (1) : name;

    if (lastSpace >= 0 && juce::CharacterFunctions::isDigit (numberPart.getLastCharacter()))
        setInstanceNameLocked (name.substring (0, lastSpace), true);
}

bool VennbrookAudioProcessor::isInstanceNameUnique (const juce::String& name) const
{
    const juce::ScopedLock registryLock (InstanceRegistry::getLock());
    return ! InstanceRegistry::isNameTaken (name, nullptr);
}

juce::String VennbrookAudioProcessor::getInstanceName() const
{
    const juce::ScopedLock registryLock (InstanceRegistry::getLock());
    return instanceName;
}

bool VennbrookAudioProcessor::isInstanceNameAutomatic() const
{
    const juce::ScopedLock registryLock (InstanceRegistry::getLock());
    return instanceNameIsAutomatic;
}

juce::String VennbrookAudioProcessor::getVersionText() const
{
    const juce::ScopedLock lock (stateLock);
    return version;
}
