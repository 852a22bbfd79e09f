#include "params/control/ParamController.h"

#include "params/settings/MakerData.h"
#include "params/settings/SharedSettings.h"

#include <optional>

namespace
{
// Editor changes of parameters that follow each other this closely (ms) form one
// undo step, even across parameters.
constexpr juce::uint32 mergeWindowMs = 50;
// Further changes of the same parameter within this time (ms) extend its step.
constexpr juce::uint32 refreshWindowMs = 1000;

// Descriptions of several parameters or data strings stop after this many pairs.
constexpr int maxDescribedParameters = 6;
constexpr int maxDescribedDataStrings = 7;
// Data-string values longer than this are cut in descriptions.
constexpr int maxDescribedTextLength = 32;

const juce::String quote ("\"");

bool namesParameter (const UndoRecord& entry, int index)
{
    return (entry.kind == undoKindParameterValue && entry.paramIndex == index)
           || (entry.kind == undoKindParameters && entry.paramValues.count (index) > 0);
}
}   // namespace

ParamController::ParamController (std::unique_ptr<ParamManager> paramManager, const juce::String& fileName,
                                  MillisecondClock clock)
    : manager (std::move (paramManager)), settingsFileName (fileName), settingsFile (getMakerDataPath (fileName)),
      gestureActive ((size_t) manager->getCount(), false), gestureMoved ((size_t) manager->getCount(), false),
      history (manager->getCount(), std::move (clock))
{
    manager->setParameterLock (parameterLock);
    manager->loadUserPresets (settingsFileName);
}

ParamController::~ParamController() = default;

juce::String ParamController::getDataString (const juce::String& key) const { return manager->getDataString (key); }

//==============================================================================
juce::String ParamController::getParameterText (int index, double value) const
{
    return param (index).valueToText (value);
}

bool ParamController::textToNormalised (int index, const juce::String& text, float& out) const
{
    return param (index).textToNormalised (text, out);
}

bool ParamController::testAndClearChanged (int index, uint32_t bits)
{
    return param (index).testAndClearChanged (bits);
}

int ParamController::getMinInt (int index) const { return param (index).getMinInt(); }

int ParamController::getMaxInt (int index) const { return param (index).getMaxInt(); }

void ParamController::markAllChanged (uint32_t bits) { manager->markAllChanged (bits); }

void ParamController::markChanged (int index, uint32_t bits) { param (index).markChanged (bits); }

double ParamController::getDisplayValue (int index) const { return param (index).getDisplayValue(); }

int ParamController::getValueAsInt (int index) const { return param (index).getValueAsInt(); }

bool ParamController::getValueAsBool (int index) const { return param (index).getValueAsBool(); }

double ParamController::takeDisplayValue (int index)
{
    auto& p = param (index);
    p.testAndClearChanged (Parameter::changedEngine);
    return p.getDisplayValue();
}

int ParamController::takeValueAsInt (int index)
{
    auto& p = param (index);
    p.testAndClearChanged (Parameter::changedEngine);
    return p.getValueAsInt();
}

void ParamController::setParameterRange (int index, double newMin, double newMax, double newDefault)
{
    auto& p = param (index);

    if (p.getMin() == newMin && p.getMax() == newMax && p.getRangeDefault() == newDefault && p.getDecimals() == 1)
        return;

    p.setRange (newMin, newMax, newDefault, 1, true);
}

//==============================================================================
void ParamController::setParameterFromEditor (int index, double normalised)
{
    const Lock lock (parameterLock);

    if (! isValidIndex (index))
        return;

    auto& p = param (index);
    const auto target = (float) normalised;
    const auto current = p.getNormalisedValue();

    const bool recorded =
        ! gestureActive[(size_t) index] && (p.getFlags() & Parameter::flagNoUndo) == 0 && current != target;

    if (recorded)
        decideEditorUndo (index, current);

    if (current != target)
        gestureMoved[(size_t) index] = true;

    p.setNormalisedValue (target, true, Parameter::maskEditor);
    abEqual = false;
    presetModified = true;

    // A change back to where the parameter's own newest step would set it leaves that
    // step nothing to do (a button clicked twice in a second, a model stepped on and back).
    if (recorded && findEmptyStep (index, p.getNormalisedValue()) == 0)
    {
        history.removeUndoable (0);
        undoChanged = true;
    }
}

void ParamController::decideEditorUndo (int index, float currentValue)
{
    // After an Undo the newest step lies under the one taken back, however recent it
    // is: a change then drops the redo steps and starts a step of its own.
    const auto* newest = history.canRedo() ? nullptr : history.newestUndoable();
    const auto age = newest != nullptr ? (juce::uint32) (history.now() - newest->time) : 0u;

    if (newest != nullptr && (newest->kind == undoKindParameterValue || newest->kind == undoKindParameters)
        && age < mergeWindowMs)
    {
        history.mergeParameterIntoNewest (index, currentValue);
    }
    else if (newest != nullptr && namesParameter (*newest, index) && age < refreshWindowMs)
    {
        history.refreshNewestTime();
    }
    else
    {
        history.pushParameterValue (index, currentValue);
        recordPushed();
    }
}

void ParamController::setParameterNormalised (int index, double normalised)
{
    const Lock lock (parameterLock);
    auto& p = param (index);
    const auto target = (float) normalised;

    if (p.getNormalisedValue() == target)
        return;

    p.setNormalisedValue (target, false, Parameter::maskHost);

    // The "invalid" parameter ignores writes; a bad index changes nothing else either.
    if (isValidIndex (index))
    {
        abEqual = false;
        presetModified = true;
    }
}

void ParamController::beginGesture (int index)
{
    const Lock lock (parameterLock);

    if (! isValidIndex (index))
        return;

    auto& p = param (index);

    if ((p.getFlags() & Parameter::flagNoUndo) == 0)
    {
        history.pushParameterValue (index, p.getNormalisedValue());
        recordPushed();
    }

    gestureActive[(size_t) index] = true;
    gestureMoved[(size_t) index] = false;
}

void ParamController::endGesture (int index)
{
    const Lock lock (parameterLock);

    if (! isValidIndex (index))
        return;

    auto& p = param (index);

    // A drag that ends where it began leaves no step behind, also when steps of other
    // parameters lie over its own: the two gestures of a band label push the frequency's
    // step first, and a drag that moved only the gain left it under the gain's, an undo
    // step that changed nothing. Nor does a gesture in which the editor moved nothing,
    // wherever the host's automation took the parameter meanwhile: its step would put
    // back a value the user never chose in it.
    if (const auto depth =
            gestureMoved[(size_t) index] ? findEmptyStep (index, p.getNormalisedValue()) : findNewestStep (index);
        depth >= 0 && (p.getFlags() & Parameter::flagNoUndo) == 0)
    {
        history.removeUndoable (depth);
        abEqual = manager->isABEqual();
        undoChanged = true;
    }

    gestureActive[(size_t) index] = false;
}

int ParamController::findNewestStep (int index) const
{
    // Down to the newest step that names the parameter, through other parameters' steps
    // only: any other kind of step may change the parameter too.
    for (int depth = 0;; ++depth)
    {
        const auto* entry = history.undoableAt (depth);

        if (entry == nullptr)
            return -1;

        if (namesParameter (*entry, index))
            return entry->kind == undoKindParameterValue ? depth : -1;

        if (entry->kind != undoKindParameterValue && entry->kind != undoKindParameters)
            return -1;
    }
}

int ParamController::findEmptyStep (int index, float value) const
{
    const auto depth = findNewestStep (index);
    return depth >= 0 && history.undoableAt (depth)->normValue == value ? depth : -1;
}

void ParamController::resetFlaggedToDefault()
{
    // One hold of the lock for the whole group: a program the host chooses or a state it
    // restores or saves on its own thread comes before or after the reset, and never
    // takes the rest of it or saves half of it.
    const Lock lock (parameterLock);

    for (int i = 0; i < getParameterCount(); ++i)
    {
        auto& p = param (i);

        if ((p.getFlags() & Parameter::flagResetGroup) != 0)
            setParameterFromEditor (i, p.valueToNormalised (p.getDefault()));
    }
}

void ParamController::setSnapValues (int index, const juce::String& spec, bool allowOverride)
{
    auto& p = param (index);

    if (! allowOverride)
    {
        p.setSnapValues (spec);
        return;
    }

    const juce::ScopedLock fileLock (SharedSettings::getFileLock());
    auto text = spec;
    getSettingWithReload ("snap", p.getID(), text);
    p.setSnapValues (text);
}

void ParamController::setSampleRate (double rate)
{
    if (rate == sampleRate.load())
        return;

    manager->markRateDependentChanged();
    sampleRate = rate;
}

//==============================================================================
void ParamController::selectPreset (int slot)
{
    const Lock lock (parameterLock);
    pushPresetSwitch (manager->getCurrentSlot());
    manager->selectPreset (slot, true);
    recomputeFlags();
}

void ParamController::selectPresetIfExists (int slot)
{
    const Lock lock (parameterLock);

    if (! manager->isFactorySlot (slot) && ! (manager->isUserSlot (slot) && manager->slotExists (slot)))
        return;

    // The preset already current (a host choosing the program it shows) keeps what was
    // changed in it, so there is nothing for an undo step to go back to.
    if (slot == manager->getCurrentSlot())
    {
        manager->selectPreset (slot, true);
        recomputeFlags();
        return;
    }

    selectPreset (slot);
}

bool ParamController::selectPreviousPreset()
{
    const Lock lock (parameterLock);
    return selectNeighbourPreset (manager->previousPresetIndex());
}

bool ParamController::selectNextPreset()
{
    const Lock lock (parameterLock);
    return selectNeighbourPreset (manager->nextPresetIndex());
}

bool ParamController::selectNeighbourPreset (int target)
{
    // Without a target no step is recorded, so the history stays exactly as it was.
    if (target >= 0)
    {
        pushPresetSwitch (manager->getCurrentSlot());
        manager->selectPreset (target, true);
    }

    recomputeFlags();
    return target >= 0;
}

void ParamController::setPresetName (int slot, const juce::String& name)
{
    const Lock lock (parameterLock);

    if (slot != manager->getCurrentSlot())
    {
        if (manager->renameSlot (slot, name))
            presetModified = true;
        return;
    }

    history.pushPresetRename (manager->getSlotName (slot));

    if (manager->renameSlot (slot, name))
    {
        recordPushed();
        presetModified = true;
    }
    else
    {
        history.popLast();
    }
}

void ParamController::renameCurrentPreset (const juce::String& name)
{
    const Lock lock (parameterLock);
    setPresetName (manager->getCurrentSlot(), name);
}

// The preset operations that read or write the settings file run without the
// parameter lock held here: ParamManager takes it around its bank work only, so host
// automation never waits for the disk. What belongs to the operation (its undo entry,
// the flags) runs as its PresetFileSteps, inside the same holds of the lock as the
// bank work it describes.
void ParamController::revertCurrentPreset() { revertPreset (manager->getCurrentSlot()); }

// The user chose to revert this preset: a program the host chose on its own thread
// since then keeps its edits, as it does once the revert has begun.
void ParamController::revertPreset (int slot)
{
    {
        const Lock lock (parameterLock);

        if (manager->getCurrentSlot() != slot)
            return;

        if (! manager->isUserSlot (slot) && ! (slot == 0 && manager->slotExists (0)))
        {
            revertToStoredCopyWithUndo();
            return;
        }
    }

    ParamManager::PresetFileSteps steps;
    steps.proceed = [this, slot] { return manager->getCurrentSlot() == slot; };
    steps.beforeChange = [this] { pushPresetValues(); };
    steps.afterChange = [this, slot]
    {
        dropUnchangedPresetValues();
        markReverted (slot);
    };
    manager->revertCurrentPreset (settingsFileName, steps);
}

void ParamController::revertToStoredCopyWithUndo()
{
    pushPresetValues();
    manager->revertToStoredCopy();
    dropUnchangedPresetValues();
    markReverted (manager->getCurrentSlot());
}

// A program the host chose while the file was read is current now: it keeps the mark
// of its own state, which the revert never touched.
void ParamController::markReverted (int reverted)
{
    abEqual = manager->isABEqual();
    presetModified = manager->getCurrentSlot() == reverted ? false : manager->isCurrentPresetModified();
}

void ParamController::revertDefaultPreset()
{
    // From another preset the revert moves to the Default, so undo has to go back to
    // that preset: a values entry would put its name and values onto the Default. The
    // revert also sets what a preset switch keeps (the quality), so the step takes
    // those parameters back too.
    ParamManager::PresetFileSteps steps;
    steps.beforeChange = [this]
    {
        const int current = manager->getCurrentSlot();
        if (current == 0)
            pushPresetValues();
        else
            pushPresetSwitch (current, valuesKeptOnRecall());
    };
    steps.afterChange = [this]
    {
        dropUnchangedPresetValues();
        markReverted (0);
    };
    manager->revertDefaultPreset (settingsFileName, steps);
}

void ParamController::overwriteDefaultPreset()
{
    // The preset left is read in the hold of the lock in which the values written are
    // taken, and the step back recorded in the one that selects the Default: a program
    // the host chose on its own thread meanwhile is the preset Undo goes back to.
    int origin = 0;
    ParamManager::PresetFileSteps steps;
    steps.beforeChange = [&] { origin = manager->getCurrentSlot(); };
    steps.afterChange = [&]
    {
        recordSaveMove (origin, 0);
        markSaved();
    };
    manager->overwriteDefaultPreset (settingsFileName, steps);
}

void ParamController::saveAsUserPreset (int slot, const juce::String& name)
{
    // The preset left and its values are read in the hold of the lock in which the save
    // takes the values it writes, and the steps back are recorded in the hold in which
    // it moves to the new preset: a program the host chose or a state it restored or
    // saved on its own thread meanwhile finds the save not begun or done, never its
    // move without the way back, and the way back leads to the preset really left.
    int origin = 0;
    UndoRecord left;

    ParamManager::PresetFileSteps steps;
    steps.beforeChange = [&]
    {
        origin = manager->getCurrentSlot();
        left = makePresetValuesRecord();
    };
    steps.afterChange = [&]
    {
        // The save takes the edits into the new preset and returns the preset left to
        // its saved form: a step back to the preset alone would leave the edits made
        // there to undo from a state that no longer holds them, the oldest of them a
        // step that changes nothing. A values step before the switch brings them back.
        if (origin != slot && differsFromSlot (left, origin))
        {
            history.push (left);
            recordPushed();
        }

        recordSaveMove (origin, slot);
        markSaved();
    };
    manager->saveAsUserPreset (settingsFileName, slot, name, steps);
}

bool ParamController::differsFromSlot (const UndoRecord& entry, int slot) const
{
    // What a switch to the slot recalls; parameters a recall skips keep their values.
    const auto& stored = manager->getSlot (slot);

    for (int i = 0; i < getParameterCount() && (size_t) i < entry.values.size(); ++i)
        if ((param (i).getFlags() & Parameter::flagSkipOnRecall) == 0
            && entry.values[(size_t) i] != stored.getValue (i))
            return true;

    return entry.name != stored.getName() || entry.dataStrings != stored.getDataStrings();
}

// A save that moved to another preset is undone as a switch back to the preset left:
// the entries before it were made there, and would otherwise rename or change the
// saved preset.
void ParamController::recordSaveMove (int origin, int saved)
{
    const Lock lock (parameterLock);

    if (origin == saved || manager->getCurrentSlot() != saved)
        return;

    pushPresetSwitch (origin);
}

// Save As and saving over the Default leave the user on the preset just written; only
// a change made while the file was written keeps it modified.
void ParamController::markSaved()
{
    const Lock lock (parameterLock);
    presetModified = manager->isCurrentPresetModified();
}

void ParamController::saveCurrentPreset() { saveCurrentPreset (ParamManager::PresetFileSteps {}); }

bool ParamController::renameAndSavePreset (int slot, const juce::String& name)
{
    // The preset is looked at, renamed and taken for the file in one hold of the lock:
    // a program the host chose on its own thread since the user confirmed is neither
    // renamed nor saved, and the rename's undo step is made in the preset saved.
    bool renamed = false;
    juce::String oldName;
    ParamManager::PresetFileSteps steps;
    steps.proceed = [&] { return manager->getCurrentSlot() == slot && manager->isUserSlot (slot); };
    steps.beforeChange = [&]
    {
        oldName = manager->getSlotName (slot);
        renamed = oldName != name;
        if (renamed)
            setPresetName (slot, name);
    };
    if (saveCurrentPreset (steps) || ! renamed)
        return renamed;

    takeBackRefusedRename (slot, oldName, name);
    return false;
}

// The file kept the preset under its old name (the disk refused the write, or the
// entry now holds a preset another instance saved): the list must not show a name no
// later start finds, so the rename and its undo step go again.
void ParamController::takeBackRefusedRename (int slot, const juce::String& oldName, const juce::String& newName)
{
    const Lock lock (parameterLock);

    if (manager->getSlotName (slot) != newName)
        return;   // renamed again while the file was written

    const auto* newest = history.newestUndoable();
    if (! history.canRedo() && newest != nullptr && newest->kind == undoKindPresetRename && newest->name == oldName)
    {
        history.popLast();
        recordPushed();
    }

    manager->renameSlot (slot, oldName);
    recomputeFlags();
}

bool ParamController::saveCurrentPreset (ParamManager::PresetFileSteps steps)
{
    // The preset as it is written; a change made while the file is written keeps the
    // preset modified, and a save that wrote nothing leaves the flag as it was.
    int savedSlot = -1;
    PresetSlot saved (getParameterCount());

    steps.beforeChange = [&, ownStep = std::move (steps.beforeChange)]
    {
        if (ownStep)
            ownStep();
        savedSlot = manager->getCurrentSlot();
        manager->captureInto (saved);
    };
    steps.afterChange = [&]
    {
        if (manager->getCurrentSlot() == savedSlot && manager->sameAsCurrent (saved, false))
            presetModified = false;
    };
    return manager->saveUserPreset (settingsFileName, steps);
}

void ParamController::deleteCurrentUserPreset() { deleteUserPreset (manager->getCurrentSlot()); }

void ParamController::deleteUserPreset (int current)
{
    {
        // The user chose to delete this preset: a program the host chose on its own
        // thread since then is not the one to delete.
        const Lock lock (parameterLock);

        if (manager->getCurrentSlot() != current || ! manager->isUserSlot (current))
            return;
    }

    // When the file cannot be changed the preset is still there; keep it.
    if (! manager->deleteUserPreset (settingsFileName, current))
        return;

    const Lock lock (parameterLock);

    if (manager->getCurrentSlot() != current)
    {
        // Another preset was selected while the file was written: the deleted preset
        // leaves the bank and the selection stays; the undo steps made in it and those
        // that would go back to it leave the history, as Undo could only reach an
        // empty slot.
        manager->revertSlotToStoredCopy (current, false);
        history.forgetPreset (current, manager->getCurrentSlot());
        undoChanged = true;
        recomputeFlags();
        return;
    }

    // The file entry is deleted, so reverting goes back to the stored copy without
    // reading the file again.
    revertToStoredCopyWithUndo();
    const int target = history.forgetPreset (current);
    undoChanged = true;
    manager->selectPreset (target, true);
    recomputeFlags();
}

void ParamController::importPresetXml (const juce::XmlElement& element)
{
    const Lock lock (parameterLock);
    pushPresetValues();
    manager->importPresetXml (element);
    dropUnchangedPresetValues();
    recomputeFlags();
}

void ParamController::exportPresetXml (juce::XmlElement& element) const
{
    const Lock lock (parameterLock);
    manager->exportPresetXml (element, false);
}

int ParamController::findFreeUserPresetSlot() const { return manager->findFreeUserSlot (settingsFileName); }

int ParamController::getUserPresetCount() const
{
    const juce::ScopedLock fileLock (SharedSettings::getFileLock());
    return manager->getUserSlotCount();
}

bool ParamController::hasStoredDefault() const
{
    const Lock lock (parameterLock);
    return manager->isStoredInSettingsFile (0);
}

juce::String ParamController::getPresetName (int slot) const
{
    const Lock lock (parameterLock);
    const auto name = manager->getSlotName (slot);
    return name.isEmpty() ? juce::String ("N/A") : name;
}

juce::String ParamController::getCurrentPresetName() const
{
    const Lock lock (parameterLock);
    return manager->getSlotName (manager->getCurrentSlot());
}

bool ParamController::presetNameExists (const juce::String& name) const
{
    const Lock lock (parameterLock);
    const auto wanted = name.toLowerCase();

    for (int slot = 0; slot < ParamManager::bankSize; ++slot)
        if (manager->getSlotName (slot).toLowerCase() == wanted)
            return true;

    return false;
}

//==============================================================================
// A second click before the editor's next frame shows what the first did (the other
// A/B button, the copy buttons disabled for equal states) repeats a switch or a copy
// that changes nothing; it leaves no undo step that would do nothing either.
bool ParamController::copyChangesNothing() const { return ! manager->isLinked() && manager->isABEqual(); }

void ParamController::copyAToB()
{
    const Lock lock (parameterLock);

    if (copyChangesNothing())
    {
        abEqual = true;
        return;
    }

    history.pushCopyAToB (stateValues (true), stateDataStrings (true), manager->isLinked());
    recordPushed();
    manager->copyAToB();
    abEqual = true;
}

void ParamController::copyBToA()
{
    const Lock lock (parameterLock);

    if (copyChangesNothing())
    {
        abEqual = true;
        return;
    }

    history.pushCopyBToA (stateValues (false), stateDataStrings (false), manager->isLinked());
    recordPushed();
    manager->copyBToA();
    abEqual = true;
}

void ParamController::switchToB()
{
    const Lock lock (parameterLock);

    if (manager->isBActive())
        return;

    history.pushABSwitch (manager->isBActive());
    recordPushed();
    manager->switchAB (true);
    presetModified = manager->isCurrentPresetModified();
}

void ParamController::switchToA()
{
    const Lock lock (parameterLock);

    if (! manager->isBActive())
        return;

    history.pushABSwitch (manager->isBActive());
    recordPushed();
    manager->switchAB (false);
    presetModified = manager->isCurrentPresetModified();
}

//==============================================================================
// Host automation on the audio thread waits for the parameter lock, so the lock is
// held only while the state is copied; the XML is built from the copies.
void ParamController::writeState (juce::XmlElement& root)
{
    std::optional<ParamManager::StateSnapshot> snapshot;
    std::optional<UndoHistory> undo;

    {
        const Lock lock (parameterLock);
        snapshot.emplace (manager->takeStateSnapshot());
        undo.emplace (history);
    }

    manager->writeState (*snapshot, root);
    undo->writeXml (root);
}

void ParamController::readState (const juce::XmlElement& root)
{
    const Lock lock (parameterLock);
    manager->restoreState (root);

    if (undoChanged.load())
        history.readXml (root, ParamManager::bankSize);

    recomputeFlags();
}

void ParamController::resetToStoredBank()
{
    const Lock lock (parameterLock);
    manager->resetBankToStoredCopy();
    recomputeFlags();
}

//==============================================================================
bool ParamController::getSettingWithReload (const juce::String& section, const juce::String& key, juce::String& out)
{
    // The tree is shared within this process only: what another process wrote since
    // (the update check's times of an editor open in another host) is in the file.
    SharedSettings::reloadIfChanged (settingsFileName);
    return SharedSettings::find (section, key, {}, out);
}

bool ParamController::getSetting (const juce::String& section, const juce::String& key,
                                  const juce::String& alternativeKey, juce::String& out)
{
    return SharedSettings::lookup (settingsFileName, section, key, alternativeKey, out);
}

bool ParamController::setSetting (const juce::String& section, const juce::String& key, const juce::String& value)
{
    if (SharedSettings::store (settingsFileName, section, key, value))
        return true;
    juce::String stored;
    return SharedSettings::find (section, key, {}, stored) && stored == value;
}

void ParamController::reloadSettingsIfChanged() { SharedSettings::reloadIfChanged (settingsFileName); }

bool ParamController::settingsChangedSinceLastLook()
{
    const int counter = SharedSettings::getChangeCounter();

    if (counter == lastSettingsCounter)
        return false;

    lastSettingsCounter = counter;
    return true;
}

//==============================================================================
bool ParamController::undo() { return applyHistoryStep (true); }

bool ParamController::redo() { return applyHistoryStep (false); }

bool ParamController::applyHistoryStep (bool backwards)
{
    const Lock lock (parameterLock);
    const auto* stored = backwards ? history.newestUndoable() : history.nextRedoable();

    if (stored == nullptr)
        return false;

    // The reversing entry is built from the state before anything changes; it takes
    // the applied entry's place, so undoing and redoing swap the same two states.
    const auto entry = *stored;
    const auto reverse = makeInverseRecord (entry);
    applyUndoRecord (entry);

    if (backwards)
        history.stepBack (reverse);
    else
        history.stepForward (reverse);

    recomputeFlags();
    undoChanged = true;
    return true;
}

bool ParamController::canUndo() const
{
    const Lock lock (parameterLock);
    return history.canUndo();
}

bool ParamController::canRedo() const
{
    const Lock lock (parameterLock);
    return history.canRedo();
}

juce::String ParamController::getUndoText() const
{
    const Lock lock (parameterLock);
    const auto* newest = history.newestUndoable();
    return newest != nullptr ? describeUndoRecord (*newest) : juce::String();
}

juce::String ParamController::getRedoText() const
{
    const Lock lock (parameterLock);
    const auto* next = history.nextRedoable();
    return next != nullptr ? describeUndoRecord (*next) : juce::String();
}

//==============================================================================
void ParamController::applyUndoRecord (const UndoRecord& entry)
{
    const Lock lock (parameterLock);
    const int current = manager->getCurrentSlot();

    switch (entry.kind)
    {
        case undoKindParameterValue:
            setParameterForUndo (entry.paramIndex, entry.normValue);
            break;

        case undoKindPresetSwitch:
            manager->selectPreset (entry.presetIndex, true);
            setParametersForUndo (entry.paramValues);
            break;

        case undoKindPresetValues:
            // This system never writes a linked values entry; one from elsewhere holds
            // no values, so only its name can be taken back.
            if (! entry.linked)
            {
                setValues (entry.values);
                manager->renameSlot (current, entry.name);
                manager->mergeDataStrings (completeDataStrings (entry.dataStrings));
            }
            else
            {
                manager->renameSlot (current, entry.name);
            }
            break;

        case undoKindABSwitch:
            manager->switchAB (entry.isB);
            break;

        case undoKindCopyAToB:
            applyCopyRecord (entry, true);
            break;

        case undoKindCopyBToA:
            applyCopyRecord (entry, false);
            break;

        case undoKindPresetRename:
            manager->renameSlot (current, entry.name);
            break;

        case undoKindParameters:
            setParametersForUndo (entry.paramValues);
            break;

        case undoKindDataStrings:
            manager->mergeDataStrings (entry.dataStrings);
            break;

        default:
            break;
    }
}

void ParamController::applyCopyRecord (const UndoRecord& entry, bool targetIsB)
{
    manager->setLinked (entry.linked);

    if (entry.linked)
        return;

    if (manager->isBActive() == targetIsB)
    {
        setValues (entry.values);
        manager->mergeDataStrings (completeDataStrings (entry.dataStrings));
        return;
    }

    auto& target = targetIsB ? manager->getStateB() : manager->getStateA();

    for (int i = 0; i < getParameterCount() && (size_t) i < entry.values.size(); ++i)
        target.setValue (i, entry.values[(size_t) i], true);

    target.setDataStrings (entry.dataStrings);
}

UndoRecord ParamController::makeInverseRecord (const UndoRecord& entry) const
{
    const Lock lock (parameterLock);
    auto reverse = history.makeRecord (entry.kind);
    const int current = manager->getCurrentSlot();

    switch (entry.kind)
    {
        case undoKindParameterValue:
            reverse.paramIndex = entry.paramIndex;
            reverse.normValue = param (entry.paramIndex).getNormalisedValue();
            break;

        case undoKindPresetSwitch:
            reverse.presetIndex = current;
            reverse.paramValues = currentNormalised (entry.paramValues);
            break;

        case undoKindPresetValues:
            reverse.values = currentValues();
            reverse.name = manager->getSlotName (current);
            reverse.dataStrings = manager->getDataStrings();
            break;

        case undoKindABSwitch:
            reverse.isB = manager->isBActive();
            break;

        case undoKindCopyAToB:
            reverse = makeCopyInverse (entry, true);
            break;

        case undoKindCopyBToA:
            reverse = makeCopyInverse (entry, false);
            break;

        case undoKindPresetRename:
            reverse.name = manager->getSlotName (current);
            break;

        case undoKindParameters:
            reverse.paramValues = currentNormalised (entry.paramValues);
            break;

        case undoKindDataStrings:
            for (const auto& pair : entry.dataStrings)
                reverse.dataStrings[pair.first] = manager->getDataString (pair.first);
            break;

        default:
            break;
    }

    return reverse;
}

UndoRecord ParamController::makeCopyInverse (const UndoRecord& entry, bool targetIsB) const
{
    auto reverse = history.makeRecord (entry.kind);
    reverse.linked = manager->isLinked();

    if (! reverse.linked)
    {
        reverse.values = stateValues (targetIsB);
        reverse.dataStrings = stateDataStrings (targetIsB);
    }

    return reverse;
}

// The active state lives in the parameters: its stored copy is brought up to date only
// by a switch or a copy, and may still hold what a copy onto it or an edit replaced.
bool ParamController::isActiveState (bool isB) const { return manager->isBActive() == isB; }

std::vector<double> ParamController::stateValues (bool isB) const
{
    if (isActiveState (isB))
        return currentValues();

    return slotValues (isB ? manager->getStateB() : manager->getStateA());
}

DataStringMap ParamController::stateDataStrings (bool isB) const
{
    if (isActiveState (isB))
        return manager->getDataStrings();

    return (isB ? manager->getStateB() : manager->getStateA()).getDataStrings();
}

//==============================================================================
juce::String ParamController::describeUndoRecord (const UndoRecord& entry) const
{
    const Lock lock (parameterLock);

    switch (entry.kind)
    {
        case undoKindParameterValue:
            return "Change " + quote + param (entry.paramIndex).getName() + quote + " parameter value back to "
                   + describeParameterChange (entry.paramIndex, entry.normValue);

        case undoKindPresetSwitch:
            // Slots outside the bank cannot come from this system; they have no name.
            if (! ParamManager::isValidSlot (entry.presetIndex))
                return {};
            return "Change the current preset back to " + quote + manager->getSlotName (entry.presetIndex) + quote;

        case undoKindPresetValues:
            return "Restore " + quote + entry.name + quote + " preset values";

        case undoKindABSwitch:
            return juce::String ("Restore A/B back to ") + (entry.isB ? "B" : "A");

        case undoKindCopyAToB:
            return entry.linked ? "Revert A>B to initial state" : "Restore overwritten values by copy A>B operation";

        case undoKindCopyBToA:
            return entry.linked ? "Revert B>A to initial state" : "Restore overwritten values by copy B>A operation";

        case undoKindPresetRename:
            return "Restore the preset name back to " + quote + entry.name + quote;

        case undoKindParameters:
            return describeParameters (entry);

        case undoKindDataStrings:
            return describeDataStrings (entry);

        default:
            return {};
    }
}

juce::String ParamController::describeParameterChange (int index, float normalised) const
{
    const auto& p = param (index);
    auto text = p.normalisedToText (normalised);
    const auto unit = p.getUnit();

    if (unit.isNotEmpty())
        text << " " << unit;

    return text;
}

juce::String ParamController::describeParameters (const UndoRecord& entry) const
{
    juce::String text;
    int described = 0;

    for (const auto& [index, value] : entry.paramValues)
    {
        text << (described == 0 ? "Change " : " and ") << quote << param (index).getName() << quote << " to "
             << describeParameterChange (index, value);

        if (++described == maxDescribedParameters)
        {
            text << " <...>";
            break;
        }
    }

    return text;
}

juce::String ParamController::describeDataStrings (const UndoRecord& entry) const
{
    juce::String text;
    int described = 0;

    for (const auto& [key, value] : entry.dataStrings)
    {
        const bool first = described == 0;

        if (value.isNotEmpty())
        {
            const auto shown =
                value.length() < maxDescribedTextLength ? value : value.substring (0, maxDescribedTextLength) + "...";
            text << (first ? "Set " : " and set ") << quote << key << quote << " parameter value back to " << quote
                 << shown << quote;
        }
        else
        {
            text << (first ? "Remove " : " and remove ") << quote << key << quote << " parameter value";
        }

        if (++described == maxDescribedDataStrings)
        {
            text << " <...>";
            break;
        }
    }

    return text;
}

//==============================================================================
void ParamController::recomputeFlags()
{
    abEqual = manager->isABEqual();
    presetModified = manager->isCurrentPresetModified();
}

void ParamController::recordPushed() { undoChanged = true; }

std::vector<double> ParamController::currentValues() const
{
    std::vector<double> values ((size_t) getParameterCount());

    for (int i = 0; i < getParameterCount(); ++i)
        values[(size_t) i] = param (i).getValue();

    return values;
}

std::vector<double> ParamController::slotValues (const PresetSlot& slot) const
{
    std::vector<double> values ((size_t) getParameterCount(), 0.0);

    for (int i = 0; i < getParameterCount(); ++i)
        values[(size_t) i] = slot.getValue (i);

    return values;
}

void ParamController::pushPresetSwitch (int slot, const std::map<int, float>& keptValues)
{
    history.pushPresetSwitch (slot, keptValues);
    recordPushed();
}

UndoRecord ParamController::makePresetValuesRecord() const
{
    return history.makePresetValues (manager->getSlotName (manager->getCurrentSlot()), currentValues(),
                                     manager->getDataStrings());
}

void ParamController::pushPresetValues()
{
    history.push (makePresetValuesRecord());
    recordPushed();
}

void ParamController::dropUnchangedPresetValues()
{
    const auto* newest = history.newestUndoable();

    if (newest == nullptr || newest->kind != undoKindPresetValues || history.canRedo())
        return;

    const auto state = makePresetValuesRecord();

    if (newest->name == state.name && newest->values == state.values && newest->dataStrings == state.dataStrings)
        history.popLast();
}

void ParamController::setValues (const std::vector<double>& values)
{
    for (int i = 0; i < getParameterCount() && (size_t) i < values.size(); ++i)
        param (i).setValue (values[(size_t) i], true);
}

void ParamController::setParameterForUndo (int index, float normalised)
{
    param (index).setNormalisedValue (normalised, true, Parameter::maskEditor);
}

void ParamController::setParametersForUndo (const std::map<int, float>& values)
{
    for (const auto& [index, value] : values)
        setParameterForUndo (index, value);
}

std::map<int, float> ParamController::currentNormalised (const std::map<int, float>& parameters) const
{
    std::map<int, float> values;

    for (const auto& pair : parameters)
        values[pair.first] = param (pair.first).getNormalisedValue();

    return values;
}

std::map<int, float> ParamController::valuesKeptOnRecall() const
{
    std::map<int, float> values;

    for (int i = 0; i < getParameterCount(); ++i)
        if ((param (i).getFlags() & Parameter::flagSkipOnRecall) != 0)
            values[i] = param (i).getNormalisedValue();

    return values;
}

DataStringMap ParamController::completeDataStrings (const DataStringMap& strings) const
{
    // Entries holding a whole state list only the keys that had a value; the others
    // go back to "no value".
    DataStringMap complete;

    for (const auto& key : manager->getDataKeys())
    {
        const auto found = strings.find (key);
        complete[key] = found != strings.end() ? found->second : juce::String();
    }

    return complete;
}
