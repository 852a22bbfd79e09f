/*
 * Keeps the preset bank, a stored copy to revert to, the versions last seen in the settings file,
 * the A/B comparison states and the data strings, and moves values between them and the
 * parameters. initPresetSlots fills everything from the construction values. captureInto takes the
 * live parameter values into a slot, and recallSlot puts a slot's values back. Selecting a preset
 * or switching A/B always captures first, so the edits made in the state being left are kept.
 * dirty and presetChanged are raised here and cleared only by their take functions.
 */
#include "params/presets/ParamManager.h"

#include <limits>
#include <utility>

namespace
{
// Pads to three digits, for example 7 gives "007".
juce::String threeDigits (int number) { return juce::String (number).paddedLeft ('0', 3); }

const PresetSlot& emptySlot()
{
    // A slot with no parameters, returned for indices outside the bank so that callers still get a
    // reference that stays valid.
    static const PresetSlot slot (0);
    return slot;
}
}

//==============================================================================
ParamManager::ParamManager (int parameterCount)
    : ParamList (parameterCount), bank ((size_t) bankSize, PresetSlot (parameterCount)),
      storedBank ((size_t) bankSize, PresetSlot (parameterCount)), fileVersions ((size_t) bankSize),
      stateA (parameterCount), stateB (parameterCount)
{
}

ParamManager::~ParamManager() = default;

//==============================================================================
void ParamManager::addDataKey (const juce::String& key) { dataKeys.insert (key); }

void ParamManager::initPresetSlots()
{
    // Called before the slots are filled, so it sees the parameters' construction values.
    buildDefaultSnapValues();

    // Keys present at construction count as registered, so preset elements can carry them too.
    for (const auto& entry : dataStrings)
        dataKeys.insert (entry.first);
    defaultDataStrings = dataStrings;

    for (int a = 0; a < bankSize; ++a)
    {
        auto& slot = slotAt (a);
        // With the first user slot at 20, slot 5 is named "PRST005" and slot 20 is named
        // "USER001".
        if (a == 0)
            slot.setName ("Default");
        else if (a < firstUserSlot)
            slot.setName ("PRST" + threeDigits (a));
        else
            slot.setName ("USER" + threeDigits (a - firstUserSlot + 1));

        for (int j = 0; j < getCount(); ++j)
            slot.setValue (j, getParam (j).getValue(), true);
        slot.setDataStrings (dataStrings);
    }

    for (auto& slot : bank)
    {
        slot.setModified (false);
        // The captured values become each slot's reference, later handed to the parameters as
        // defaults on recall.
        slot.takeValuesAsReference();
    }

    storedBank = bank;
    stateA = bank.front();
    stateB = bank.front();
}

juce::String ParamManager::getDataString (const juce::String& key) const
{
    const juce::SpinLock::ScopedLockType lock (dataLock);
    const auto found = dataStrings.find (key);
    return found != dataStrings.end() ? found->second : juce::String();
}

DataStringMap ParamManager::getDataStrings() const
{
    const juce::SpinLock::ScopedLockType lock (dataLock);
    return dataStrings;
}

DataStringMap ParamManager::getDataStringsOfAllKeys() const
{
    // emplace does not overwrite, so only keys with no value get an empty entry.
    auto strings = getDataStrings();
    for (const auto& key : dataKeys)
        strings.emplace (key, juce::String());
    return strings;
}

void ParamManager::mergeDataStrings (const DataStringMap& strings)
{
    // Built on a copy so the live map is replaced whole; keys that are not registered are dropped.
    auto merged = dataStrings;
    for (const auto& [key, value] : strings)
        if (dataKeys.count (key) != 0)
            putDataString (merged, key, value);
    replaceDataStrings (std::move (merged));
}

void ParamManager::replaceDataStrings (DataStringMap strings)
{
    // Only this function writes the map, so reading it to compare needs no spin lock.
    const bool changed = strings != dataStrings;

    {
        // Only the swap happens under the spin lock; the old map is freed after it, so
        // an audio-thread reader never waits for an allocation.
        const juce::SpinLock::ScopedLockType lock (dataLock);
        dataStrings.swap (strings);
    }

    // A meta parameter's delivery reads the data strings (the product's EQ model takes
    // its custom model from them). A recall that leaves its value as it was (an A/B
    // switch between two states of one model) must still bring it the new texts.
    if (changed)
        markFlaggedChanged (Parameter::flagMeta, Parameter::changedEngine);
}

//==============================================================================
int ParamManager::slotToNumber (int slot) const noexcept
{
    // Factory slot 3 is number 4; with the first user slot at 20, slot 20 is 1000 and slot 25 is
    // 1005.
    return slot < firstUserSlot ? slot + 1 : slot - firstUserSlot + 1000;
}

int ParamManager::numberToSlot (int number) const noexcept
{
    // Computed in 64 bits and clamped, so a number near the int limits cannot overflow; 1005 gives
    // 25 and 4 gives 3.
    const auto slot = number > 999 ? (juce::int64) firstUserSlot + number - 1000 : (juce::int64) number - 1;
    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                               (juce::int64) std::numeric_limits<int>::max(), slot);
}

const PresetSlot& ParamManager::getSlot (int slot) const
{
    return isValidSlot (slot) ? bank[(size_t) slot] : emptySlot();
}

const PresetSlot& ParamManager::getStoredSlot (int slot) const
{
    return isValidSlot (slot) ? storedBank[(size_t) slot] : emptySlot();
}

juce::String ParamManager::getSlotName (int slot) const
{
    return isValidSlot (slot) ? bank[(size_t) slot].getName() : juce::String();
}

//==============================================================================
void ParamManager::captureInto (PresetSlot& slot) const
{
    // Only the data strings are compared here. The slot itself decides whether a value change
    // marks it modified.
    for (int i = 0; i < getCount(); ++i)
        slot.setValue (i, getParam (i).getValue(), true);

    // A change of the data strings alone counts as a modification too, or a custom
    // model edited in a slot would be lost with the next save of the state.
    if (slot.getDataStrings() != dataStrings)
    {
        slot.setDataStrings (dataStrings);
        slot.setModified (true);
    }
}

void ParamManager::captureInto (int slot)
{
    if (isValidSlot (slot))
        captureInto (slotAt (slot));
}

void ParamManager::captureCurrent()
{
    // The current slot always takes the edits. When A and B are linked both follow it; otherwise
    // only the active state does.
    captureInto (getCurrentSlot());
    if (linked)
    {
        captureInto (stateA);
        captureInto (stateB);
    }
    else
    {
        captureInto (bActive ? stateB : stateA);
    }
}

void ParamManager::recallValues (const PresetSlot& slot, bool respectFlags, bool force)
{
    // Only a partial slot with respectFlags set limits the recall to the values it holds.
    const bool onlyPresent = respectFlags && slot.isPartial();
    for (int i = 0; i < getCount(); ++i)
    {
        auto& parameter = getParam (i);
        if (respectFlags && (parameter.getFlags() & Parameter::flagSkipOnRecall) != 0)
            continue;
        if (onlyPresent && ! slot.isPresent (i))
            continue;
        parameter.setValue (slot.getValue (i), force);
        // Each recalled parameter's default becomes the slot's reference value.
        parameter.setDefault (slot.getReferenceValue (i));
    }
}

void ParamManager::recallSlot (const PresetSlot& slot, bool respectFlags, bool force)
{
    // Values go first and data strings second. Only a partial slot recalled with respectFlags
    // merges its data strings; every other recall replaces them.
    recallValues (slot, respectFlags, force);
    if (respectFlags && slot.isPartial())
        mergeDataStrings (slot.getDataStrings());
    else
        replaceDataStrings (slot.getDataStrings());
}

void ParamManager::recallSlot (int slot, bool respectFlags, bool force)
{
    if (isValidSlot (slot))
        recallSlot (slotAt (slot), respectFlags, force);
}

void ParamManager::selectPreset (int slot, bool respectFlags)
{
    if (! isValidSlot (slot))
        return;

    // Captured before the recall, or the edits made in the slot being left would be lost.
    captureCurrent();
    recallSlot (slot, respectFlags, true);
    // Reselecting the current slot still recalls it, but does not report a preset change.
    if (slot != getCurrentSlot())
    {
        currentSlot = slot;
        presetChanged = true;
    }
    presetSelected = true;
}

int ParamManager::previousPresetIndex() const
{
    for (int slot = getCurrentSlot() - 1; slot >= 0; --slot)
        if (isFactorySlot (slot) || bank[(size_t) slot].exists())
            return slot;
    return -1;
}

int ParamManager::nextPresetIndex() const
{
    for (int slot = getCurrentSlot() + 1; slot < bankSize; ++slot)
        if (isFactorySlot (slot) || bank[(size_t) slot].exists())
            return slot;
    return -1;
}

bool ParamManager::selectPreviousPreset()
{
    const int target = previousPresetIndex();
    if (target < 0)
        return false;
    selectPreset (target, true);
    return true;
}

bool ParamManager::selectNextPreset()
{
    const int target = nextPresetIndex();
    if (target < 0)
        return false;
    selectPreset (target, true);
    return true;
}

bool ParamManager::isUserSlotFree (int slot) const { return isUserSlot (slot) && ! bank[(size_t) slot].exists(); }

bool ParamManager::renameSlot (int slot, const juce::String& newName)
{
    // Slot 0 can be renamed only once a preset has been selected.
    if (! isValidSlot (slot) || (slot == 0 && ! presetSelected))
        return false;
    const bool changed = slotAt (slot).setName (newName);
    if (changed)
        dirty = true;
    return changed;
}

//==============================================================================
bool ParamManager::revertSlotToStoredCopy (int slot, bool recall)
{
    if (! isValidSlot (slot))
        return false;

    auto& target = slotAt (slot);
    const auto oldName = target.getName();
    target = storedBank[(size_t) slot];
    const bool nameChanged = oldName != target.getName();
    if (nameChanged)
        dirty = true;

    if (recall)
        recallSlot (target, false, true);

    // Slot 0 and user slots then count as not existing and unmodified.
    if (slot == 0 || isUserSlot (slot))
    {
        target.setModified (false);
        target.setExists (false);
        return true;
    }
    return nameChanged;
}

bool ParamManager::revertToStoredCopy() { return revertSlotToStoredCopy (getCurrentSlot(), true); }

void ParamManager::resetBankToStoredCopy()
{
    // As a state that changes no slot leaves them (a host's chunk that cannot be read
    // comes here): the user's presets stay, and the Default the user saved is the one
    // fallen back to. The factory bank alone hid them until the next start.
    for (int slot = 0; slot < bankSize; ++slot)
        restoreUnchangedSlot (slot);
    if (getCurrentSlot() != 0)
    {
        currentSlot = 0;
        presetChanged = true;
    }
    dirty = true;
    bActive = false;
    recallSlot (0, false, true);
    stateA = bank.front();
    stateB = bank.front();
    linked = true;
}

void ParamManager::restoreUnchangedSlot (int slot)
{
    auto& target = slotAt (slot);
    const auto oldName = target.getName();
    const auto existed = target.exists();
    target = revertTarget (slot);
    target.setModified (false);
    // A slot exists when the settings file gave it a version or the stored bank holds it.
    target.setExists (revertsFromFile (slot) || storedBank[(size_t) slot].exists());
    // The preset menu lists the names of the slots that exist.
    if (oldName != target.getName() || existed != target.exists())
        dirty = true;
}

bool ParamManager::revertsFromFile (int slot) const
{
    // Only slot 0 and user slots revert to the file's version; factory slots always return to the
    // stored bank.
    return (slot == 0 || isUserSlot (slot)) && fileVersions[(size_t) slot].has_value();
}

const PresetSlot& ParamManager::revertTarget (int slot) const
{
    if (revertsFromFile (slot))
        return *fileVersions[(size_t) slot];
    return storedBank[(size_t) slot];
}

bool ParamManager::sameAsCurrent (const PresetSlot& slot, bool compareName) const
{
    if (compareName && slot.getName() != getSlotName (getCurrentSlot()))
        return false;
    // A slot's value beyond a parameter's range (a preset file edited by hand) is kept
    // as read, for a custom model's range may take it; the parameter holds it at its
    // nearer end, and that is the value the slot gave it.
    for (int i = 0; i < getCount(); ++i)
    {
        const auto& parameter = getParam (i);
        if (parameter.getValue() != juce::jlimit (parameter.getMin(), parameter.getMax(), slot.getValue (i)))
            return false;
    }
    return dataStrings == slot.getDataStrings();
}

// The comparison includes the name, so a rename alone counts as a modification.
bool ParamManager::isCurrentPresetModified() const { return ! sameAsCurrent (revertTarget (getCurrentSlot()), true); }

bool ParamManager::takePresetChanged() noexcept { return presetChanged.exchange (false); }

bool ParamManager::takeDirty() noexcept { return dirty.exchange (false); }

//==============================================================================
bool ParamManager::isABEqual() const { return sameAsCurrent (bActive ? stateA : stateB, false); }

void ParamManager::switchAB (bool toB)
{
    // The edits are captured into the active state before the other state is recalled.
    captureCurrent();
    recallSlot (toB ? stateB : stateA, false, false);
    bActive = toB;
}

void ParamManager::copyAToB()
{
    captureCurrent();
    stateB = stateA;
    // Recalled only when B is the one shown, so the parameters show the copy; copying unlinks the
    // states.
    if (bActive)
        recallSlot (stateB, false, true);
    linked = false;
}

void ParamManager::copyBToA()
{
    captureCurrent();
    stateA = stateB;
    if (! bActive)
        recallSlot (stateA, false, true);
    linked = false;
}

//==============================================================================
void ParamManager::finishLoadedBank()
{
    for (auto& slot : bank)
    {
        slot.setModified (false);
        slot.takeValuesAsReference();
    }
}

void ParamManager::loadFactoryPresets (const juce::XmlElement& presets)
{
    // The factory presets become the stored bank as well, since storedBank takes the finished
    // bank.
    readPresetsElement (presets, false);
    finishLoadedBank();
    storedBank = bank;

    recallSlot (getCurrentSlot(), false, true);
    stateA = bank[(size_t) getCurrentSlot()];
    stateB = bank[(size_t) getCurrentSlot()];
    // Defaults come from slot 0's reference values, replacing those the recall above took from the
    // current slot.
    for (int i = 0; i < getCount(); ++i)
        getParam (i).setDefault (bank.front().getReferenceValue (i));
}
