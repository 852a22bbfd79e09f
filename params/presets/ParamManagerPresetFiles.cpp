// ParamManager's operations on the presets kept in the product settings file.
//
// Each operation works in phases: bank work under the parameter lock, file I/O under
// the settings-file lock only, then bank work again. The parameter lock is never held
// while the disk is read or written, so host automation is not held up by a save, and
// the settings-file lock is never held while the parameter lock is taken.

#include "params/presets/ParamManager.h"

#include "params/presets/PresetElementNames.h"
#include "params/presets/UserPresets.h"
#include "params/settings/MakerData.h"

using namespace PresetElementNames;

namespace
{
void runStep (const std::function<void()>& step)
{
    if (step)
        step();
}

bool mayProceed (const ParamManager::PresetFileSteps& steps) { return ! steps.proceed || steps.proceed(); }
}

std::optional<int> ParamManager::slotNumberOf (int number) const
{
    const int slot = numberToSlot (number);
    return isValidSlot (slot) ? std::optional<int> (slotToNumber (slot)) : std::nullopt;
}

UserPresetFile ParamManager::presetFile (const juce::String& fileName) const
{
    return UserPresetFile (fileName, [this] (int number) { return slotNumberOf (number); });
}

std::unique_ptr<juce::XmlElement> ParamManager::makeEntryValues (const PresetSlot& slot,
                                                                 juce::StringArray& removed) const
{
    auto values = std::make_unique<juce::XmlElement> ("preset");
    writeSlotValues (slot, *values, true);

    removed.clear();
    for (const auto& key : dataKeys)
        if (slot.getDataStrings().count (key) == 0)
            removed.add (key);
    return values;
}

void ParamManager::rememberFileVersion (int slot) { fileVersions[(size_t) slot] = bank[(size_t) slot]; }

void ParamManager::selectSlotZeroForDefault()
{
    captureCurrent();
    recallSlot (0, false, true);
    if (getCurrentSlot() != 0)
    {
        currentSlot = 0;
        presetChanged = true;
    }
    presetSelected = true;
}

void ParamManager::applyFileEntry (int slot, const juce::XmlElement* entry)
{
    if (entry != nullptr)
    {
        auto& target = slotAt (slot);
        if (target.setName (entry->getStringAttribute (nameAttribute)))
            dirty = true;
        readSlotValues (target, UserPresetFile::valuesOf (*entry));
        target.setModified (false);
        rememberFileVersion (slot);
    }
    else
    {
        fileVersions[(size_t) slot].reset();   // gone from the file meanwhile
    }

    if (slot == getCurrentSlot())
        recallSlot (slot, false, true);
}

//==============================================================================
int ParamManager::findFreeUserSlot (const juce::String& fileName) const
{
    std::vector<bool> taken ((size_t) bankSize, false);
    for (const int number : presetFile (fileName).liveNumbers())
    {
        const int slot = numberToSlot (number);
        if (isValidSlot (slot))
            taken[(size_t) slot] = true;
    }

    // The file decides, not the bank, so presets saved by other instances count.
    for (int slot = firstUserSlot; slot < firstUserSlot + userSlotCount && slot < bankSize; ++slot)
        if (! taken[(size_t) slot])
            return slot;
    return -1;
}

bool ParamManager::saveUserPreset (const juce::String& fileName) { return saveUserPreset (fileName, {}); }

bool ParamManager::saveUserPreset (const juce::String& fileName, const PresetFileSteps& steps)
{
    int slot = 0;
    std::optional<PresetEntry> entry;
    {
        const juce::ScopedLock lock (getParameterLock());
        if (! mayProceed (steps))
            return false;
        // Before the owner's steps, which may rename the preset.
        const auto held = heldName (getCurrentSlot());
        runStep (steps.beforeChange);
        captureCurrent();
        slot = getCurrentSlot();
        entry.emplace (*this, slot, bank[(size_t) slot]);
        entry->held = held;
    }

    if (! entry->writeTo (presetFile (fileName)))
        return false;

    const juce::ScopedLock lock (getParameterLock());
    markSaved (slot, entry->slot);
    runStep (steps.afterChange);
    return true;
}

ParamManager::PresetEntry::PresetEntry (const ParamManager& manager, int slotIndex, const PresetSlot& content)
    : number (manager.slotToNumber (slotIndex)), slot (content), values (manager.makeEntryValues (content, removed))
{
}

bool ParamManager::PresetEntry::writeTo (const UserPresetFile& file) const
{
    return file.writeEntry (number, slot.getName(), *values, removed, held);
}

std::optional<juce::String> ParamManager::heldName (int slot) const
{
    if (! isUserSlot (slot))
        return std::nullopt;
    const auto& known = fileVersions[(size_t) slot];
    return known.has_value() ? known->getName() : bank[(size_t) slot].getName();
}

void ParamManager::markSaved (int slot, const PresetSlot& written)
{
    auto& saved = slotAt (slot);
    if (! saved.exists())
    {
        saved.setExists (true);
        dirty = true;
    }
    fileVersions[(size_t) slot] = written;
}

bool ParamManager::deleteUserPreset (const juce::String& fileName, int slot)
{
    if (! isValidSlot (slot))
        return false;
    std::optional<juce::String> held;
    {
        const juce::ScopedLock lock (getParameterLock());
        held = heldName (slot);
    }
    if (! presetFile (fileName).markDeleted (slotToNumber (slot), held))
        return false;

    const juce::ScopedLock lock (getParameterLock());
    fileVersions[(size_t) slot].reset();
    return true;
}

void ParamManager::revertCurrentPreset (const juce::String& fileName) { revertCurrentPreset (fileName, {}); }

void ParamManager::revertCurrentPreset (const juce::String& fileName, const PresetFileSteps& steps)
{
    int slot = 0;
    {
        const juce::ScopedLock lock (getParameterLock());
        if (! mayProceed (steps))
            return;
        runStep (steps.beforeChange);
        revertToStoredCopy();
        slot = getCurrentSlot();
    }

    bool fileHasPresets = false;
    const auto entry = presetFile (fileName).readLiveEntry (slotToNumber (slot), fileHasPresets);

    const juce::ScopedLock lock (getParameterLock());
    if (fileHasPresets)
        applyFileEntry (slot, entry.get());
    else
        restoreLastFileVersion (slot);
    runStep (steps.afterChange);
}

void ParamManager::restoreLastFileVersion (int slot)
{
    // A missing or damaged file must not cost the user the preset it held: the
    // version last read from or written to it stands in.
    if (! revertsFromFile (slot))
        return;
    auto& target = slotAt (slot);
    const auto oldName = target.getName();
    target = *fileVersions[(size_t) slot];
    target.setModified (false);
    target.setExists (true);
    if (oldName != target.getName())
        dirty = true;
    if (slot == getCurrentSlot())
        recallSlot (slot, false, true);
}

void ParamManager::revertDefaultPreset (const juce::String& fileName) { revertDefaultPreset (fileName, {}); }

void ParamManager::revertDefaultPreset (const juce::String& fileName, const PresetFileSteps& steps)
{
    {
        const juce::ScopedLock lock (getParameterLock());
        runStep (steps.beforeChange);
        selectSlotZeroForDefault();
    }

    // A deletion the disk refuses leaves the user's Default in the file, where every
    // start finds it: the slot takes that version rather than show the factory Default
    // as if the revert had reached the file.
    bool fileHasPresets = false;
    std::unique_ptr<juce::XmlElement> kept;
    if (! deleteUserPreset (fileName, 0))
        kept = presetFile (fileName).readLiveEntry (slotToNumber (0), fileHasPresets);

    const juce::ScopedLock lock (getParameterLock());
    revertSlotToStoredCopy (0, getCurrentSlot() == 0);
    if (kept != nullptr)
        applyFileEntry (0, kept.get());
    runStep (steps.afterChange);
}

bool ParamManager::overwriteDefaultPreset (const juce::String& fileName)
{
    return overwriteDefaultPreset (fileName, {});
}

bool ParamManager::overwriteDefaultPreset (const juce::String& fileName, const PresetFileSteps& steps)
{
    const auto file = presetFile (fileName);
    if (! file.canWrite())
        return false;

    // The file first: a write the disk refuses leaves the bank as it was.
    std::optional<PresetEntry> entry;
    {
        const juce::ScopedLock lock (getParameterLock());
        runStep (steps.beforeChange);
        PresetSlot overwritten = bank.front();
        captureInto (overwritten);
        entry.emplace (*this, 0, overwritten);
    }
    if (! entry->writeTo (file))
        return false;

    const juce::ScopedLock lock (getParameterLock());
    slotAt (0) = entry->slot;
    selectSlotZeroForDefault();
    markSaved (0, entry->slot);
    runStep (steps.afterChange);
    return true;
}

bool ParamManager::revertsFromFileOnSaveAs (int origin) const
{
    return isUserSlot (origin) || (origin == 0 && bank.front().exists());
}

bool ParamManager::saveAsUserPreset (const juce::String& fileName, int slot, const juce::String& newName)
{
    return saveAsUserPreset (fileName, slot, newName, {});
}

bool ParamManager::saveAsUserPreset (const juce::String& fileName, int slot, const juce::String& newName,
                                     const PresetFileSteps& steps)
{
    if (! isValidSlot (slot))
        return false;

    const auto file = presetFile (fileName);
    if (! file.canWrite())
        return false;   // nothing changes when the preset could not be kept

    int origin = 0;
    bool originFromFile = false;
    std::optional<PresetEntry> entry;
    {
        const juce::ScopedLock lock (getParameterLock());
        runStep (steps.beforeChange);
        origin = getCurrentSlot();
        originFromFile = origin != slot && revertsFromFileOnSaveAs (origin);
        PresetSlot saved = bank[(size_t) slot];
        captureInto (saved);
        saved.setName (newName);
        entry.emplace (*this, slot, saved);
        // The slot was free when it was chosen; a preset another instance saved there
        // since is not overwritten.
        entry->held = heldName (slot);
    }

    // The preset is written before the bank changes: a write the disk refuses leaves
    // no preset, name or values in memory that the file does not hold.
    if (! entry->writeTo (file))
        return false;

    // The preset the user came from returns to its saved form; a user's version is
    // read from the file before the bank is touched.
    bool fileHasPresets = false;
    std::unique_ptr<juce::XmlElement> originEntry;
    if (originFromFile)
        originEntry = file.readLiveEntry (slotToNumber (origin), fileHasPresets);

    const juce::ScopedLock lock (getParameterLock());
    slotAt (slot) = entry->slot;

    // Saving over the preset the user is on keeps the captured values: reverting it
    // first would throw away the very edits being saved.
    if (origin != slot)
    {
        const bool isCurrent = origin == getCurrentSlot();
        revertSlotToStoredCopy (origin, isCurrent);
        if (fileHasPresets)
            applyFileEntry (origin, originEntry.get());
        else if (originFromFile)
            restoreLastFileVersion (origin);
    }

    selectPreset (slot, false);
    captureCurrent();   // A and B take the saved preset, as a save of the current one gives them
    markSaved (slot, entry->slot);
    dirty = true;
    runStep (steps.afterChange);
    return true;
}

void ParamManager::loadUserPresets (const juce::String& fileName)
{
    // The first read of a start: a local-data import cut short leaves the user's file
    // outside the data folder until the folder is made sure of.
    ensureMakerDataFolder();
    const auto presets = presetFile (fileName).readPresetsElement();
    if (presets == nullptr)
        return;

    const juce::ScopedLock lock (getParameterLock());
    const auto filled = readPresetsElement (*presets, false);
    finishLoadedBank();
    for (const int slot : filled)
        rememberFileVersion (slot);

    const int current = getCurrentSlot();
    recallSlot (current, false, true);
    stateA = bank[(size_t) current];
    stateB = bank[(size_t) current];
    for (int i = 0; i < getCount(); ++i)
        getParam (i).setDefault (bank.front().getReferenceValue (i));
}
