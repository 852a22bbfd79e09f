#pragma once

#include "params/parameters/ParamList.h"
#include "params/presets/PresetSlot.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class UserPresetFile;

// The product's parameters together with everything a preset consists of: a bank of
// 30 preset slots (0 "Default", factory slots, user slots from 20), a stored copy of
// the bank to revert to, the comparison states A and B, and the data strings (named
// texts that carry the custom EQ model definitions).
//
// The same XML element form serves the plug-in state, the user presets in the product
// settings file, the embedded factory presets and the state code.
//
// Locking: the owner holds its parameter lock around every call that touches
// parameters, slots or data strings. The preset-file operations are the exception:
// they take the parameter lock (see setParameterLock) themselves, only while they
// read or change the bank, and the settings-file lock only around file I/O, so that
// nothing that needs the parameter lock waits for the disk. Call them without holding
// the parameter lock (holding it is safe, it is recursive, but then the disk work runs
// under it) and never while holding the settings-file lock, which would invert the
// lock order. What the owner must do in the same hold of the lock as the operation's
// bank work (an undo entry, its flags) it hands in as PresetFileSteps.
// getDataString may be called from any thread.
class ParamManager : public ParamList
{
public:
    static constexpr int bankSize = 30;
    static constexpr int defaultFirstUserSlot = 20;
    static constexpr int defaultUserSlotCount = 10;

    explicit ParamManager (int parameterCount);
    ~ParamManager() override;

    // The owner's own steps within a preset-file operation. Both run under the
    // parameter lock: beforeChange in the same hold in which the operation first
    // reads or changes the bank (so an undo entry records exactly the state the
    // operation replaces), afterChange in the same hold as its last bank work (so
    // flags set there cannot overwrite a change made while the file was written).
    // afterChange does not run when the operation gives up (a save that wrote nothing).
    // proceed, where given, runs first in that hold: false leaves the bank and the file
    // as they were, and neither step runs.
    struct PresetFileSteps
    {
        std::function<bool()> proceed;
        std::function<void()> beforeChange;
        std::function<void()> afterChange;
    };

    // The owner's parameter lock, taken by the preset-file operations around their
    // bank work. Until one is set the manager uses a lock of its own.
    void setParameterLock (juce::CriticalSection& lock) noexcept { parameterLock = &lock; }
    juce::CriticalSection& getParameterLock() const noexcept { return *parameterLock; }

    //==== Construction and data strings
    // Registers a data-string key; only registered keys are read from preset elements.
    void addDataKey (const juce::String& key);
    const std::set<juce::String>& getDataKeys() const noexcept { return dataKeys; }
    // After the parameters were placed and the data keys registered: fills every slot
    // from the parameters' construction values.
    void initPresetSlots();
    // The current data string of the key; empty when absent. Safe from any thread.
    juce::String getDataString (const juce::String& key) const;
    // The current data strings that hold something.
    DataStringMap getDataStrings() const;
    // The current data string of every registered key, empty ones included (for undo
    // entries that must take a key back to "no value").
    DataStringMap getDataStringsOfAllKeys() const;
    // data strings[key] = value for every registered key of the map (an empty value
    // clears the key); other keys unchanged.
    void mergeDataStrings (const DataStringMap& strings);

    //==== Bank layout and slot numbers
    int getFirstUserSlot() const noexcept { return firstUserSlot; }
    int getUserSlotCount() const noexcept { return userSlotCount; }
    static bool isValidSlot (int slot) noexcept { return slot >= 0 && slot < bankSize; }
    bool isUserSlot (int slot) const noexcept { return isValidSlot (slot) && slot >= firstUserSlot; }
    bool isFactorySlot (int slot) const noexcept { return isValidSlot (slot) && slot < firstUserSlot; }
    // Slot below the first user slot: slot + 1; otherwise slot - first user slot + 1000.
    int slotToNumber (int slot) const noexcept;
    // Number above 999: first user slot + number - 1000; otherwise number - 1. The
    // result may lie outside the bank (such numbers name no slot).
    int numberToSlot (int number) const noexcept;

    int getCurrentSlot() const noexcept { return currentSlot.load(); }
    // A read-only view of a slot; an empty slot for an index outside the bank.
    const PresetSlot& getSlot (int slot) const;
    const PresetSlot& getStoredSlot (int slot) const;
    bool slotExists (int slot) const { return getSlot (slot).exists(); }
    // Whether the slot's version was last read from or written to the settings file
    // (for slot 0: the user overwrote the Default). Unlike the exists flag, which the
    // factory presets set too. Owner holds the parameter lock.
    bool isStoredInSettingsFile (int slot) const
    {
        return isValidSlot (slot) && fileVersions[(size_t) slot].has_value();
    }
    // "" for an index outside the bank.
    juce::String getSlotName (int slot) const;
    bool isPresetSelected() const noexcept { return presetSelected; }

    //==== Slots and presets (owner holds the parameter lock)
    // Takes the parameters' values and the current data strings into a slot; a slot
    // whose values or data strings change becomes modified.
    void captureInto (int slot);
    void captureInto (PresetSlot& slot) const;
    void captureWithData (PresetSlot& slot) const { captureInto (slot); }
    // Into the current slot, and into A and B when linked, else into the active state.
    void captureCurrent();

    // Applies a slot to the parameters. respectFlags false: every parameter (value and
    // default) and all data strings. respectFlags true: parameters flagged 0x100 stay;
    // a partial slot sets only what it holds and merges its data strings.
    void recallSlot (int slot, bool respectFlags, bool force);
    void recallSlot (const PresetSlot& slot, bool respectFlags, bool force);

    void selectPreset (int slot, bool respectFlags);
    int previousPresetIndex() const;
    int nextPresetIndex() const;
    bool hasPreviousPreset() const { return previousPresetIndex() >= 0; }
    bool hasNextPreset() const { return nextPresetIndex() >= 0; }
    bool selectPreviousPreset();
    bool selectNextPreset();
    bool isUserSlotFree (int slot) const;
    bool renameSlot (int slot, const juce::String& newName);

    // Current slot := its stored copy, recalled. True for slot 0 and user slots; for
    // other factory slots whether the name changed.
    bool revertToStoredCopy();
    // Slot := its stored copy, recalled when recall is set; slot 0 and user slots no
    // longer exist afterwards. A slot outside the bank changes nothing (false).
    bool revertSlotToStoredCopy (int slot, bool recall);
    // Every slot as the factory presets and the settings file left it, slot 0 current
    // and recalled, A = B = slot 0, linked.
    void resetBankToStoredCopy();
    // Whether the current state differs from what the current preset returns to on a
    // revert: the file's version for user slots and a user's "Default", else the
    // stored bank.
    bool isCurrentPresetModified() const;
    // Whether the parameters' values and the data strings (and with compareName the
    // current slot's name) equal those of slot.
    bool sameAsCurrent (const PresetSlot& slot, bool compareName) const;
    bool takePresetChanged() noexcept;
    bool takeDirty() noexcept;

    //==== A/B states
    bool isABEqual() const;
    void switchAB (bool toB);
    void copyAToB();
    void copyBToA();
    bool isBActive() const noexcept { return bActive; }
    bool isLinked() const noexcept { return linked; }
    void setLinked (bool isLinkedNow) noexcept { linked = isLinkedNow; }
    PresetSlot& getStateA() noexcept { return stateA; }
    PresetSlot& getStateB() noexcept { return stateB; }
    const PresetSlot& getStateA() const noexcept { return stateA; }
    const PresetSlot& getStateB() const noexcept { return stateB; }

    //==== XML
    void readSlotValues (int slot, const juce::XmlElement& element);
    void readSlotValues (PresetSlot& slot, const juce::XmlElement& element) const;
    void writeSlotValues (int slot, juce::XmlElement& element, bool withLogical) const;
    void writeSlotValues (const PresetSlot& slot, juce::XmlElement& element, bool withLogical) const;
    // Reads the live `preset` children into the bank; returns the slots it filled.
    std::vector<int> readPresetsElement (const juce::XmlElement& element, bool skipActive);
    void exportPresetXml (juce::XmlElement& element, bool withLogical) const;
    void importPresetXml (const juce::XmlElement& element);
    // What the state holds, copied under the parameter lock so that the XML is built
    // after the lock is released (audio-thread automation waits on that lock).
    struct StateSnapshot
    {
        PresetSlot current;
        std::vector<std::pair<int, PresetSlot>> modifiedSlots;   // by slot index
        int currentSlot = 0;
        PresetSlot stateA, stateB;
        bool bActive = false, linked = true;
    };
    // Captures the current values into the current slot and the A/B states first.
    StateSnapshot takeStateSnapshot();
    void writeState (const StateSnapshot& snapshot, juce::XmlElement& root) const;
    void writeState (juce::XmlElement& root) { writeState (takeStateSnapshot(), root); }
    void restoreState (const juce::XmlElement& root);

    //==== Presets in the product settings file (they take the locks themselves)
    int findFreeUserSlot (const juce::String& fileName) const;
    // False when nothing was written (no folder, a file that does not parse, or the
    // slot's number taken by a preset another instance saved after deleting this one);
    // the slot is then not marked saved.
    bool saveUserPreset (const juce::String& fileName);
    bool saveUserPreset (const juce::String& fileName, const PresetFileSteps& steps);
    // False for a slot outside the bank or when nothing was written. True, with nothing
    // written, when the number holds a preset another instance saved after deleting
    // this one.
    bool deleteUserPreset (const juce::String& fileName, int slot);
    // The current slot back to its stored copy, then to its entry in the file. When
    // the file is missing or does not parse, a user preset returns to the version
    // last read from or written to the file instead of vanishing.
    void revertCurrentPreset (const juce::String& fileName);
    void revertCurrentPreset (const juce::String& fileName, const PresetFileSteps& steps);
    // Slot 0 back to its factory version, the user's version marked deleted in the
    // file. When the file keeps the user's version (a write the disk refused), slot 0
    // takes that version instead.
    void revertDefaultPreset (const juce::String& fileName);
    void revertDefaultPreset (const juce::String& fileName, const PresetFileSteps& steps);
    bool overwriteDefaultPreset (const juce::String& fileName);
    bool overwriteDefaultPreset (const juce::String& fileName, const PresetFileSteps& steps);
    // False, with nothing changed, for a slot outside the bank or when the file cannot
    // take the preset.
    bool saveAsUserPreset (const juce::String& fileName, int slot, const juce::String& newName);
    // beforeChange runs where the preset left is read and the values saved are taken.
    bool saveAsUserPreset (const juce::String& fileName, int slot, const juce::String& newName,
                           const PresetFileSteps& steps);
    void loadUserPresets (const juce::String& fileName);
    // The factory presets (an element holding `preset` children); also takes the
    // stored bank.
    void loadFactoryPresets (const juce::XmlElement& presets);

private:
    PresetSlot& slotAt (int slot) { return bank[(size_t) slot]; }
    void replaceDataStrings (DataStringMap strings);
    void recallValues (const PresetSlot& slot, bool respectFlags, bool force);
    void applyImportedSlot (const PresetSlot& slot);
    bool readParameterValue (const Parameter& parameter, const juce::XmlElement& element,
                             const juce::XmlElement* logical, double& value) const;
    void selectSlotZeroForDefault();
    void finishLoadedBank();
    void rememberFileVersion (int slot);
    const PresetSlot& revertTarget (int slot) const;
    // The slot as the factory presets and the settings file left it.
    void restoreUnchangedSlot (int slot);

    // Preset-file helpers (ParamManagerPresetFiles.cpp).
    // The number of the slot a preset number fills, or nothing when it names none
    // (21 and 1000 both name the first user slot, whose number is 1000).
    std::optional<int> slotNumberOf (int number) const;
    // The settings file, its entries numbered as the load of this bank takes them.
    UserPresetFile presetFile (const juce::String& fileName) const;
    // A slot's entry in the settings file, made under the parameter lock and written
    // after it was released.
    struct PresetEntry
    {
        PresetEntry (const ParamManager& manager, int slotIndex, const PresetSlot& content);
        bool writeTo (const UserPresetFile& file) const;

        int number;
        PresetSlot slot;   // as written
        juce::StringArray removed;
        std::unique_ptr<juce::XmlElement> values;
        std::optional<juce::String> held;   // see UserPresetFile::writeEntry
    };
    // The name under which the file holds the preset of a user slot as far as this
    // instance knows: the version it last read or wrote, else the slot's name. Nothing
    // for the other slots, whose number alone names them.
    std::optional<juce::String> heldName (int slot) const;
    std::unique_ptr<juce::XmlElement> makeEntryValues (const PresetSlot& slot, juce::StringArray& removed) const;
    // After its entry was written: the slot exists and the file holds written.
    void markSaved (int slot, const PresetSlot& written);
    void applyFileEntry (int slot, const juce::XmlElement* entry);
    void restoreLastFileVersion (int slot);
    bool revertsFromFile (int slot) const;
    bool revertsFromFileOnSaveAs (int origin) const;

    juce::CriticalSection ownLock;
    juce::CriticalSection* parameterLock = &ownLock;

    std::set<juce::String> dataKeys;
    DataStringMap dataStrings;   // replaced whole under dataLock
    mutable juce::SpinLock dataLock;   // guards dataStrings against getDataString readers
    DataStringMap defaultDataStrings;
    std::vector<PresetSlot> bank;
    std::vector<PresetSlot> storedBank;
    // The version of each slot last read from or written to the settings file.
    std::vector<std::optional<PresetSlot>> fileVersions;
    int firstUserSlot = defaultFirstUserSlot;
    int userSlotCount = defaultUserSlotCount;
    std::atomic<int> currentSlot { 0 };
    bool presetSelected = false;
    PresetSlot stateA;
    PresetSlot stateB;
    bool bActive = false;
    bool linked = true;
    // Set under the parameter lock, taken by the editor's frame timer.
    std::atomic<bool> dirty { false };
    std::atomic<bool> presetChanged { true };
};
