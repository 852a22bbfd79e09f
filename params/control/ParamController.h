#pragma once

#include "params/control/UndoHistory.h"
#include "params/presets/ParamManager.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

// The processor's one access point to its parameter model. It owns the ParamManager
// (parameters, preset bank, A/B states) and guards it with the parameter lock, and
// adds what the editor and the hosts need on top: editor changes with gestures and
// undo entries, host changes without them, preset and A/B operations that can be
// undone, the plug-in state XML, three flags the editor polls, product settings by
// section and key, and lock-free shortcuts to single parameters for the audio thread.
//
// Lock order wherever several are held: the parameter lock, then the settings-file
// lock, then the settings-tree lock. The preset operations that read or write the
// settings file hold the parameter lock only around their bank work, never during
// the file I/O; call them without holding getLock(), or the disk work runs under it.
class ParamController
{
public:
    // Takes the ParamManager over and loads the user presets of the product settings
    // file into its bank. The clock stamps undo entries; tests hand in their own.
    ParamController (std::unique_ptr<ParamManager> paramManager, const juce::String& settingsFileName,
                     MillisecondClock clock = {});
    ~ParamController();

    ParamController (const ParamController&) = delete;
    ParamController& operator= (const ParamController&) = delete;

    //==== Access for the editor and the processor
    ParamManager& getParamManager() noexcept { return *manager; }
    const ParamManager& getParamManager() const noexcept { return *manager; }
    // The parameter lock (recursive). The editor takes it around its own preset steps.
    juce::CriticalSection& getLock() const noexcept { return parameterLock; }
    UndoHistory& getUndoHistory() noexcept { return history; }
    const juce::String& getSettingsFileName() const noexcept { return settingsFileName; }
    const juce::File& getSettingsFile() const noexcept { return settingsFile; }

    // The flags the editor polls on its frame timer.
    bool getABEqual() const noexcept { return abEqual.load(); }
    bool getPresetModified() const noexcept { return presetModified.load(); }
    bool getUndoChanged() const noexcept { return undoChanged.load(); }
    double getSampleRate() const noexcept { return sampleRate.load(); }

    // A copy of the current data string of the key; empty when absent. Any thread.
    juce::String getDataString (const juce::String& key) const;

    //==== Index-guarded shortcuts: no lock; a bad index reaches the "invalid" parameter
    juce::String getParameterText (int index, double value) const;
    bool textToNormalised (int index, const juce::String& text, float& out) const;
    bool testAndClearChanged (int index, uint32_t bits);
    int getMinInt (int index) const;
    int getMaxInt (int index) const;
    void markAllChanged (uint32_t bits);
    void markChanged (int index, uint32_t bits);
    // The engine's form of the value (linear gain for dB), see Parameter::getDisplayValue.
    double getDisplayValue (int index) const;
    int getValueAsInt (int index) const;
    bool getValueAsBool (int index) const;
    // Acknowledge the engine change bit and read, in one step (engine delivery).
    double takeDisplayValue (int index);
    int takeValueAsInt (int index);
    void setParameterRange (int index, double newMin, double newMax, double newDefault);

    //==== Parameter changes
    // The editor's way: with undo entries (merged while changes follow closely).
    void setParameterFromEditor (int index, double normalised);
    // The host's way: change mask 0xfffb, no undo entry; an equal value changes nothing.
    void setParameterNormalised (int index, double normalised);
    void beginGesture (int index);
    void endGesture (int index);
    // Every parameter of the reset group (flag 0x800) back to its default.
    void resetFlaggedToDefault();
    // With allowOverride, a "snap" setting named by the parameter's id replaces spec.
    void setSnapValues (int index, const juce::String& spec, bool allowOverride);
    void setSampleRate (double rate);

    //==== Presets
    void selectPreset (int slot);
    void selectPresetIfExists (int slot);
    bool selectPreviousPreset();
    bool selectNextPreset();
    void setPresetName (int slot, const juce::String& name);
    void renameCurrentPreset (const juce::String& name);
    void revertCurrentPreset();
    // Reverts the preset in the slot while it is the current one.
    void revertPreset (int slot);
    void revertDefaultPreset();
    void overwriteDefaultPreset();
    void saveAsUserPreset (int slot, const juce::String& name);
    void saveCurrentPreset();
    // Renames the preset in the slot (an undo step) and saves it, while it is the current
    // one; true when the name changed.
    bool renameAndSavePreset (int slot, const juce::String& name);
    void deleteCurrentUserPreset();
    // Deletes the user preset in the slot while it is the current one.
    void deleteUserPreset (int slot);
    void importPresetXml (const juce::XmlElement& element);
    void exportPresetXml (juce::XmlElement& element) const;
    int findFreeUserPresetSlot() const;
    int getUserPresetCount() const;
    // Whether the settings file holds a Default of the user's, which the factory one
    // can replace again.
    bool hasStoredDefault() const;

    juce::String getPresetName (int slot) const;
    juce::String getCurrentPresetName() const;
    bool presetNameExists (const juce::String& name) const;

    //==== A/B states
    void copyAToB();
    void copyBToA();
    void switchToB();
    void switchToA();

    //==== Plug-in state
    void writeState (juce::XmlElement& root);
    void readState (const juce::XmlElement& root);
    // A state that cannot be read: the stored bank, its default preset recalled, A and
    // B linked copies of it.
    void resetToStoredBank();

    //==== Product settings
    // The setting as the file holds it now: a file changed since the last look (by
    // another process too) is read first. getSetting reads the process's tree as it is.
    bool getSettingWithReload (const juce::String& section, const juce::String& key, juce::String& out);
    bool getSetting (const juce::String& section, const juce::String& key, const juce::String& alternativeKey,
                     juce::String& out);
    // True when the settings file holds the value afterwards (written now or before).
    bool setSetting (const juce::String& section, const juce::String& key, const juce::String& value);
    void reloadSettingsIfChanged();
    bool settingsChangedSinceLastLook();

    //==== Undo
    bool undo();
    bool redo();
    bool canUndo() const;
    bool canRedo() const;
    juce::String getUndoText() const;
    juce::String getRedoText() const;
    bool takeUndoChanged() noexcept { return undoChanged.exchange (false); }

    juce::String describeUndoRecord (const UndoRecord& entry) const;
    void applyUndoRecord (const UndoRecord& entry);
    UndoRecord makeInverseRecord (const UndoRecord& entry) const;

private:
    using Lock = juce::ScopedLock;

    Parameter& param (int index) const { return manager->getParam (index); }
    bool isValidIndex (int index) const { return manager->isValidIndex (index); }
    int getParameterCount() const { return manager->getCount(); }

    void recomputeFlags();
    // Whether a copy between A and B would leave both as they are: unlinked and equal.
    bool copyChangesNothing() const;
    void recordSaveMove (int origin, int saved);
    void markSaved();
    // Saves the current preset; the owner's steps run before the save takes its values.
    bool saveCurrentPreset (ParamManager::PresetFileSteps steps);
    void takeBackRefusedRename (int slot, const juce::String& oldName, const juce::String& newName);
    void recordPushed();
    void revertToStoredCopyWithUndo();
    void markReverted (int reverted);
    void decideEditorUndo (int index, float newValue);
    // How many undo steps lie over the parameter's newest step when that step sets it
    // alone and only other parameters' steps lie over it; -1 otherwise.
    int findNewestStep (int index) const;
    // The same, when that step would also set it to the value.
    int findEmptyStep (int index, float value) const;

    std::vector<double> currentValues() const;
    std::vector<double> slotValues (const PresetSlot& slot) const;
    // A preset-switch entry back to slot, recorded.
    void pushPresetSwitch (int slot, const std::map<int, float>& keptValues = {});
    // A preset-values entry holding the current preset's name, values and data strings.
    UndoRecord makePresetValuesRecord() const;
    void pushPresetValues();
    // Takes back the newest step when it is a preset-values step that would change
    // nothing: a revert or paste that found the preset as it leaves it.
    void dropUnchangedPresetValues();
    // Whether a switch to the slot would not bring back the entry's name, values or
    // data strings.
    bool differsFromSlot (const UndoRecord& entry, int slot) const;
    void setValues (const std::vector<double>& values);
    void setParameterForUndo (int index, float normalised);
    void setParametersForUndo (const std::map<int, float>& values);
    // The normalised values of the parameters the map names.
    std::map<int, float> currentNormalised (const std::map<int, float>& parameters) const;
    // The normalised values of the parameters a preset switch leaves as they are.
    std::map<int, float> valuesKeptOnRecall() const;
    DataStringMap completeDataStrings (const DataStringMap& strings) const;
    void applyCopyRecord (const UndoRecord& entry, bool targetIsB);
    UndoRecord makeCopyInverse (const UndoRecord& entry, bool targetIsB) const;
    // What A or B holds: the parameters' values and data strings for the active state.
    bool isActiveState (bool isB) const;
    std::vector<double> stateValues (bool isB) const;
    DataStringMap stateDataStrings (bool isB) const;
    bool selectNeighbourPreset (int target);
    bool applyHistoryStep (bool backwards);

    juce::String describeParameterChange (int index, float normalised) const;
    juce::String describeParameters (const UndoRecord& entry) const;
    juce::String describeDataStrings (const UndoRecord& entry) const;

    std::unique_ptr<ParamManager> manager;
    mutable juce::CriticalSection parameterLock;
    juce::String settingsFileName;
    juce::File settingsFile;
    int lastSettingsCounter = 0;
    std::atomic<bool> abEqual { false };
    std::atomic<bool> presetModified { false };
    std::vector<bool> gestureActive;
    // Whether the editor moved the parameter during its open gesture.
    std::vector<bool> gestureMoved;
    std::atomic<bool> undoChanged { false };
    std::atomic<double> sampleRate { 0.0 };
    UndoHistory history;
};
