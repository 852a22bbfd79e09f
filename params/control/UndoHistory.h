#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <vector>

/** The millisecond counter undo entries are stamped with. Production code uses the
    system counter; tests hand in their own so that they can move time at will. */
using MillisecondClock = std::function<juce::uint32()>;

/** JUCE's system millisecond counter (Time::getMillisecondCounter). */
MillisecondClock systemMillisecondClock();

/** What an undo entry takes back. */
enum UndoKind : int
{
    undoKindNone = 0,
    undoKindParameterValue = 1,
    undoKindPresetSwitch = 2,
    undoKindPresetValues = 3,
    undoKindABSwitch = 4,
    undoKindCopyAToB = 5,
    undoKindCopyBToA = 6,
    undoKindPresetRename = 7,
    undoKindParameters = 8,
    undoKindDataStrings = 9
};

/** Data strings of an entry, ascending by key (plain character order, case counts). */
using UndoDataStrings = std::map<juce::String, juce::String>;

/** One step of the undo history. Each kind uses only some members; the others stay
    cleared. The entry always holds the way back to the state on its side of the
    history's cursor. */
struct UndoRecord
{
    juce::String name;   ///< preset name (kinds 3, 7)
    int paramIndex = 0;   ///< parameter index (kind 1)
    float normValue = 0.0f;   ///< normalised value to go back to (kind 1)
    std::vector<double> values;   ///< one real value per parameter (kinds 3, 5, 6)
    int presetIndex = 0;   ///< slot to go back to (kind 2)
    bool isB = false;   ///< B-active flag to go back to (kind 4)
    bool linked = false;   ///< A/B linked flag (kinds 5, 6)
    std::map<int, float> paramValues;   ///< normalised values by parameter index (kinds 2, 8)
    UndoDataStrings dataStrings;   ///< texts to go back to; empty means "no value" (kinds 3, 5, 6, 9)
    int kind = undoKindNone;
    juce::uint32 time = 0;   ///< made or last merged into, millisecond counter

    /** Empties every member and stamps the entry with the given time. */
    void clear (juce::uint32 now);
};

/** The ring of undo entries a ParamController keeps for its parameters.

    Entries from tail up to the slot before the cursor can be undone, entries from the
    cursor up to the slot before end can be redone. A push that lands on the tail drops
    the oldest entry, so at most capacity - 1 entries are held. The owner serialises
    every call (the controller's parameter lock). */
class UndoHistory
{
public:
    static constexpr int capacity = 256;

    explicit UndoHistory (int parameterCount, MillisecondClock clock = systemMillisecondClock());

    int getParameterCount() const noexcept { return parameterCount; }

    /** The clock's current value. */
    juce::uint32 now() const;

    /** A cleared entry of the given kind, stamped now. */
    UndoRecord makeRecord (int kind) const;

    /** Drops the redo entries and appends a copy of the entry. */
    void push (const UndoRecord& entry);

    void pushParameterValue (int index, float normalisedValue);
    /** A switch back to the slot; keptValues are parameters the switch leaves as they
        are, set back with it (normalised, by index). */
    void pushPresetSwitch (int slot, const std::map<int, float>& keptValues = {});
    /** A preset-values entry, stamped now, not yet pushed. */
    UndoRecord makePresetValues (const juce::String& presetName, const std::vector<double>& parameterValues,
                                 const UndoDataStrings& strings) const;
    void pushPresetValues (const juce::String& presetName, const std::vector<double>& parameterValues,
                           const UndoDataStrings& strings);
    void pushABSwitch (bool bWasActive);
    void pushCopyAToB (const std::vector<double>& bValues, const UndoDataStrings& bStrings, bool wereLinked);
    void pushCopyBToA (const std::vector<double>& aValues, const UndoDataStrings& aStrings, bool wereLinked);
    void pushPresetRename (const juce::String& oldName);

    /** Removes the newest entry; used straight after a push that turned out needless. */
    void popLast();

    /** Removes the undoable entry that lies depth entries under the newest one (0: the
        newest); the entries over it move down one slot. Nothing when there is none. */
    void removeUndoable (int depth);

    bool canUndo() const noexcept { return cursor != tail; }
    bool canRedo() const noexcept { return cursor != end; }
    int undoCount() const noexcept { return wrap (cursor - tail); }
    int redoCount() const noexcept { return wrap (end - cursor); }
    bool isEmpty() const noexcept { return end == tail; }

    /** The entry just before the cursor, or null when there is nothing to undo. */
    const UndoRecord* newestUndoable() const noexcept;
    /** The undoable entry depth entries under the newest one, or null. */
    const UndoRecord* undoableAt (int depth) const noexcept;
    /** The entry at the cursor, or null when there is nothing to redo. */
    const UndoRecord* nextRedoable() const noexcept;

    /** After the newest undoable entry was applied: the cursor moves back one slot and
        that slot takes the reversing entry. Nothing when there is nothing to undo. */
    void stepBack (const UndoRecord& reverse);
    /** After the entry at the cursor was applied: that slot takes the reversing entry
        and the cursor moves forward. Nothing when there is nothing to redo. */
    void stepForward (const UndoRecord& reverse);

    /** Folds a further editor change into the newest undoable entry: a kind-1 entry of
        the same parameter stays as it is, one of another parameter becomes kind 8, a
        kind-8 entry gains the parameter unless it holds it. Re-stamps the entry. */
    void mergeParameterIntoNewest (int index, float normalisedValue);
    /** Re-stamps the newest undoable entry. */
    void refreshNewestTime();

    /** Drops what belongs to the deleted user preset in slot deletedSlot and the redo
        entries; compacts the history. Returns the slot that was current before it, or
        0. When another preset, currentSlot, is current (it was chosen while the deleted
        one was being removed), the entries made in the deleted preset and the switches
        back to it go, and the way from the current preset stays as it leads. */
    int forgetPreset (int deletedSlot, int currentSlot);
    /** forgetPreset while the deleted preset is the current one. */
    int forgetPreset (int deletedSlot) { return forgetPreset (deletedSlot, deletedSlot); }

    /** Appends the element "undo" with one "ui" child per entry, oldest first. */
    void writeXml (juce::XmlElement& root) const;

    /** Pushes the entries of root's first "undo" child. Input from outside is bounded: a
        kind-2 slot outside 0..presetSlotCount-1 reads as absent (0) and a kind-8 pair
        count is capped at the parameter count. */
    void readXml (const juce::XmlElement& root, int presetSlotCount);

    /** Entries from oldest to newest (tests and diagnostics). */
    std::vector<UndoRecord> getEntries() const;

private:
    static int wrap (int index) noexcept { return ((index % capacity) + capacity) % capacity; }

    UndoRecord& slotBefore (int index) noexcept { return slots[(size_t) wrap (index - 1)]; }
    void pushValuesRecord (int kind, const std::vector<double>& source, const UndoDataStrings& strings, bool isLinked);
    std::vector<double> copyParameterValues (const std::vector<double>& source) const;

    static void writeEntry (juce::XmlElement& ui, const UndoRecord& entry, int parameterCount);
    UndoRecord readEntry (const juce::XmlElement& ui, int presetSlotCount) const;

    std::vector<UndoRecord> slots;
    int parameterCount;
    int end = 0;
    int cursor = 0;
    int tail = 0;
    MillisecondClock clock;
};
