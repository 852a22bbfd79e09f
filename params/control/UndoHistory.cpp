/*
 * Keeps a fixed ring of 256 undo records with three indices: tail (the oldest entry), cursor (the
 * first redo slot) and end (one past the newest entry). Each index moves only through wrap, so
 * each one goes round the ring. The push methods build a cleared, time-stamped record through
 * makeRecord and hand it to push, which throws away any redo entries. The owner reads
 * newestUndoable or nextRedoable, applies that entry, then calls stepBack or stepForward with the
 * record that reverses it. forgetPreset rebuilds the ring from scratch, and writeXml and readXml
 * carry the records, including which one was the newest undoable, through an XML tree.
 */
#include "params/control/UndoHistory.h"

#include "params/parameters/NumberText.h"
#include "params/settings/MakerData.h"

#include <algorithm>

MillisecondClock systemMillisecondClock()
{
    return [] { return juce::Time::getMillisecondCounter(); };
}

void UndoRecord::clear (juce::uint32 now)
{
    name.clear();
    paramIndex = 0;
    normValue = 0.0f;
    values.clear();
    presetIndex = 0;
    isB = false;
    linked = false;
    paramValues.clear();
    dataStrings.clear();
    kind = undoKindNone;
    time = now;
}

// A negative parameter count is taken as 0, and an empty clock falls back to the system counter.
// Every slot starts cleared with one shared stamp.
UndoHistory::UndoHistory (int numParameters, MillisecondClock millisecondClock)
    : slots ((size_t) capacity), parameterCount (std::max (0, numParameters)),
      clock (millisecondClock ? std::move (millisecondClock) : systemMillisecondClock())
{
    const auto stamp = now();
    for (auto& slot : slots)
        slot.clear (stamp);
}

juce::uint32 UndoHistory::now() const { return clock(); }

UndoRecord UndoHistory::makeRecord (int kind) const
{
    UndoRecord entry;
    entry.clear (now());
    entry.kind = kind;
    return entry;
}

//==============================================================================
void UndoHistory::push (const UndoRecord& entry)
{
    // Setting end to the cursor first throws the redo entries away, so a push made after some
    // undos writes over them.
    end = cursor;
    slots[(size_t) end] = entry;
    end = wrap (end + 1);
    cursor = end;

    // When the new end reaches the tail the ring is full, so the oldest entry is dropped and end
    // == tail can still mean empty. Example: with tail 0 and end 255 (255 entries), the next push
    // writes slot 255, end wraps to 0, tail moves to 1, and 255 entries remain.
    if (end == tail)
        tail = wrap (tail + 1);
}

void UndoHistory::pushParameterValue (int index, float normalisedValue)
{
    auto entry = makeRecord (undoKindParameterValue);
    entry.paramIndex = index;
    entry.normValue = normalisedValue;
    push (entry);
}

void UndoHistory::pushPresetSwitch (int slot, const std::map<int, float>& keptValues)
{
    auto entry = makeRecord (undoKindPresetSwitch);
    entry.presetIndex = slot;
    entry.paramValues = keptValues;
    push (entry);
}

UndoRecord UndoHistory::makePresetValues (const juce::String& presetName, const std::vector<double>& parameterValues,
                                          const UndoDataStrings& strings) const
{
    auto entry = makeRecord (undoKindPresetValues);
    entry.name = presetName;
    entry.values = copyParameterValues (parameterValues);
    entry.dataStrings = strings;
    return entry;
}

void UndoHistory::pushPresetValues (const juce::String& presetName, const std::vector<double>& parameterValues,
                                    const UndoDataStrings& strings)
{
    push (makePresetValues (presetName, parameterValues, strings));
}

void UndoHistory::pushABSwitch (bool bWasActive)
{
    auto entry = makeRecord (undoKindABSwitch);
    entry.isB = bWasActive;
    push (entry);
}

void UndoHistory::pushCopyAToB (const std::vector<double>& bValues, const UndoDataStrings& bStrings, bool wereLinked)
{
    pushValuesRecord (undoKindCopyAToB, bValues, bStrings, wereLinked);
}

void UndoHistory::pushCopyBToA (const std::vector<double>& aValues, const UndoDataStrings& aStrings, bool wereLinked)
{
    pushValuesRecord (undoKindCopyBToA, aValues, aStrings, wereLinked);
}

void UndoHistory::pushPresetRename (const juce::String& oldName)
{
    auto entry = makeRecord (undoKindPresetRename);
    entry.name = oldName;
    push (entry);
}

void UndoHistory::pushValuesRecord (int kind, const std::vector<double>& source, const UndoDataStrings& strings,
                                    bool isLinked)
{
    auto entry = makeRecord (kind);
    entry.linked = isLinked;

    // While A and B are linked a copy only unlinks them; undoing it re-links, so the
    // overwritten content is not needed.
    if (! isLinked)
    {
        entry.values = copyParameterValues (source);
        entry.dataStrings = strings;
    }

    push (entry);
}

// The result has exactly parameterCount values: a longer source is cut and a shorter one is padded
// with 0.0.
std::vector<double> UndoHistory::copyParameterValues (const std::vector<double>& source) const
{
    std::vector<double> result ((size_t) parameterCount, 0.0);
    std::copy_n (source.begin(), std::min (source.size(), result.size()), result.begin());
    return result;
}

void UndoHistory::popLast()
{
    if (end == tail)
        return;

    // The newest entry becomes unreachable, but its slot is only overwritten by a later push.
    end = wrap (end - 1);
    cursor = end;
}

void UndoHistory::removeUndoable (int depth)
{
    // depth counts down from the newest undoable entry; anything outside the undoable range is
    // ignored.
    if (depth < 0 || depth >= undoCount())
        return;

    // Moves every slot from the removed one up to end down by one, redo entries included. Example:
    // with tail 0, cursor 3, end 5 and depth 1, slot 1 is removed, slots 2, 3 and 4 move to 1, 2
    // and 3, then end becomes 4 and cursor 2.
    for (int i = wrap (cursor - 1 - depth); wrap (i + 1) != end; i = wrap (i + 1))
        slots[(size_t) i] = slots[(size_t) wrap (i + 1)];

    end = wrap (end - 1);
    cursor = wrap (cursor - 1);
}

//==============================================================================
const UndoRecord* UndoHistory::newestUndoable() const noexcept { return undoableAt (0); }

const UndoRecord* UndoHistory::undoableAt (int depth) const noexcept
{
    // depth 0 is the slot before the cursor; wrap keeps this right when the cursor sits at slot 0.
    return depth >= 0 && depth < undoCount() ? &slots[(size_t) wrap (cursor - 1 - depth)] : nullptr;
}

const UndoRecord* UndoHistory::nextRedoable() const noexcept { return canRedo() ? &slots[(size_t) cursor] : nullptr; }

void UndoHistory::stepBack (const UndoRecord& reverse)
{
    if (! canUndo())
        return;

    cursor = wrap (cursor - 1);
    // The undone slot now holds the record that redoes it, so after stepForward the same slot
    // holds an undo entry again.
    slots[(size_t) cursor] = reverse;
}

void UndoHistory::stepForward (const UndoRecord& reverse)
{
    if (! canRedo())
        return;

    slots[(size_t) cursor] = reverse;
    cursor = wrap (cursor + 1);
}

void UndoHistory::mergeParameterIntoNewest (int index, float normalisedValue)
{
    if (! canUndo())
        return;

    auto& newest = slotBefore (cursor);

    // An entry for one parameter that sees another parameter becomes a multi-parameter entry that
    // keeps the first parameter's value. Example: kind 1 for parameter 3 at 0.2, then index 5 with
    // 0.7, gives kind 8 with {3: 0.2, 5: 0.7}; a later call for 5 with 0.9 leaves 0.7 in place.
    if (newest.kind == undoKindParameterValue && newest.paramIndex != index)
    {
        newest.paramValues[newest.paramIndex] = newest.normValue;
        newest.paramIndex = 0;
        newest.normValue = 0.0f;
        newest.kind = undoKindParameters;
    }

    // The entry keeps the value from before the run of changes, so a parameter it
    // already holds keeps its first value.
    if (newest.kind == undoKindParameters)
        newest.paramValues.emplace (index, normalisedValue);

    // The newest entry is re-stamped whatever its kind, even when the merge leaves its contents
    // alone.
    newest.time = now();
}

void UndoHistory::refreshNewestTime()
{
    if (canUndo())
        slotBefore (cursor).time = now();
}

//==============================================================================
namespace
{
bool belongsToCurrentSlot (int kind)
{
    // These are the kinds tied to the preset in the current slot. A/B switches, A/B copies and
    // data-string entries are not listed, so forgetPreset keeps them whatever slot they were made
    // in.
    return kind == undoKindParameterValue || kind == undoKindPresetSwitch || kind == undoKindPresetValues
           || kind == undoKindPresetRename || kind == undoKindParameters;
}
}

int UndoHistory::forgetPreset (int deletedSlot, int currentSlot)
{
    // Redo entries are dropped before the copy, so kept holds only the undoable entries, oldest
    // first.
    end = cursor;

    std::vector<UndoRecord> kept;
    kept.reserve ((size_t) undoCount());

    for (int i = tail; i != end; i = wrap (i + 1))
        kept.push_back (slots[(size_t) i]);

    // Newest to oldest, following which slot was current when each entry was made:
    // a switch entry holds the slot that was current before it.
    int current = currentSlot;
    int back = -1;

    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
    {
        if (it->kind == undoKindPresetSwitch)
        {
            // The switch itself is judged by the slot it returns to, so a switch back to the
            // deleted slot goes along with the entries made in that slot.
            current = it->presetIndex;

            // back becomes the newest switch target other than the deleted slot.
            if (back == -1 && current != deletedSlot)
                back = current;
        }

        if (belongsToCurrentSlot (it->kind) && current == deletedSlot)
            it->kind = undoKindNone;
    }

    // Of consecutive switches away from the same slot only the newest stays.
    int from = currentSlot;

    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
    {
        if (it->kind != undoKindPresetSwitch)
            continue;

        // Example: with currentSlot 4 and remaining switch targets 4, 2, 2, 1 from newest to
        // oldest, the 4 and the older 2 go, which leaves 2 and 1.
        if (it->presetIndex == from)
            it->kind = undoKindNone;
        else
            from = it->presetIndex;
    }

    kept.erase (std::remove_if (kept.begin(), kept.end(), [] (const UndoRecord& e) { return e.kind == undoKindNone; }),
                kept.end());

    // A switch back to the slot the caller returns to would only repeat that step.
    if (currentSlot == deletedSlot && ! kept.empty() && kept.back().kind == undoKindPresetSwitch
        && kept.back().presetIndex == back)
        kept.pop_back();

    const auto stamp = now();
    // kept holds at most capacity - 1 records, so it fits the rebuilt ring starting at slot 0. The
    // slots left over are cleared with one stamp.
    std::vector<UndoRecord> fresh ((size_t) capacity);

    for (auto& slot : fresh)
        slot.clear (stamp);

    std::move (kept.begin(), kept.end(), fresh.begin());
    slots = std::move (fresh);

    tail = 0;
    // No redo entries remain, so end and cursor meet.
    end = cursor = (int) kept.size();

    // Returns 0 when no switch led to a slot other than the deleted one.
    return back == -1 ? 0 : back;
}

std::vector<UndoRecord> UndoHistory::getEntries() const
{
    std::vector<UndoRecord> result;

    // Includes the redo entries as well as the undoable ones.
    for (int i = tail; i != end; i = wrap (i + 1))
        result.push_back (slots[(size_t) i]);

    return result;
}

//==============================================================================
namespace
{
const char* const undoTag = "undo";
const char* const entryTag = "ui";
const char* const stringsTag = "sp";

// Only unlinked value entries carry a values array; linked ones are written and read without
// values.
bool hasValues (const UndoRecord& entry)
{
    return (entry.kind == undoKindPresetValues || entry.kind == undoKindCopyAToB || entry.kind == undoKindCopyBToA)
           && ! entry.linked;
}

void writeStrings (juce::XmlElement& ui, const UndoDataStrings& strings)
{
    auto* sp = ui.createNewChildElement (stringsTag);

    // Keys that are not valid XML names are skipped, so they do not survive a write and read.
    for (const auto& [key, text] : strings)
        if (juce::XmlElement::isValidXmlName (key))
            sp->setAttribute (juce::Identifier (key), text);
}

UndoDataStrings readStrings (const juce::XmlElement& ui)
{
    UndoDataStrings strings;

    if (const auto* sp = findChildIgnoringCase (ui, stringsTag))
        for (int i = 0; i < sp->getNumAttributes(); ++i)
            strings[sp->getAttributeName (i)] = sp->getAttributeValue (i);

    return strings;
}

juce::String numbered (const char* prefix, int n) { return juce::String (prefix) + juce::String (n); }

// Pairs are written as "n" with the count, then p0/v0, p1/v1 and so on in ascending index order.
// Example: {3: 0.2, 5: 0.7} gives n=2, p0=3, v0=0.2, p1=5, v1=0.7.
void writePairs (juce::XmlElement& ui, const std::map<int, float>& pairs)
{
    ui.setAttribute ("n", (int) pairs.size());
    int c = 0;

    for (const auto& [index, value] : pairs)
    {
        ui.setAttribute (numbered ("p", c), index);
        ui.setAttribute (numbered ("v", c), (double) value);
        ++c;
    }
}

std::map<int, float> readPairs (const juce::XmlElement& ui, int parameterCount)
{
    // This system writes at most one pair per parameter; a larger count can only come
    // from a damaged state and must not drive the loop. A pair that is not there is
    // not read, rather than invented as parameter 0 at 0.
    std::map<int, float> pairs;
    const int count = juce::jlimit (0, parameterCount, ui.getIntAttribute ("n", 0));

    for (int c = 0; c < count; ++c)
    {
        const auto indexName = numbered ("p", c);
        const auto valueName = numbered ("v", c);

        if (ui.hasAttribute (indexName) && ui.hasAttribute (valueName))
            pairs[ui.getIntAttribute (indexName)] = (float) ui.getDoubleAttribute (valueName);
    }

    return pairs;
}
}

void UndoHistory::writeEntry (juce::XmlElement& ui, const UndoRecord& entry, int count)
{
    // op carries the kind number; for a kind the switch does not list, it is the only attribute
    // written.
    ui.setAttribute ("op", entry.kind);

    switch (entry.kind)
    {
        case undoKindParameterValue:
            ui.setAttribute ("pi", entry.paramIndex);
            ui.setAttribute ("nv", (double) entry.normValue);
            break;

        case undoKindPresetSwitch:
            ui.setAttribute ("pi", entry.presetIndex);
            // An empty map writes no pairs at all; readPairs then finds no "n" and returns an
            // empty map.
            if (! entry.paramValues.empty())
                writePairs (ui, entry.paramValues);
            break;

        case undoKindABSwitch:
            ui.setAttribute ("is_b", entry.isB ? "1" : "0");
            break;

        case undoKindPresetRename:
            ui.setAttribute ("pn", entry.name);
            break;

        case undoKindParameters:
            writePairs (ui, entry.paramValues);
            break;

        default:
            break;
    }

    if (entry.kind == undoKindPresetValues)
        ui.setAttribute ("pn", entry.name);

    if (entry.kind == undoKindPresetValues || entry.kind == undoKindCopyAToB || entry.kind == undoKindCopyBToA)
        ui.setAttribute ("ab", entry.linked ? "1" : "0");

    if (hasValues (entry))
    {
        // Writes exactly count values named pvl0 upward, padding with 0 where the record holds
        // fewer, so that readEntry's loop over the parameter count finds every name.
        for (int i = 0; i < count; ++i)
            ui.setAttribute (
                numbered ("pvl", i),
                NumberText::formatExact ((size_t) i < entry.values.size() ? entry.values[(size_t) i] : 0.0));

        if (! entry.dataStrings.empty())
            writeStrings (ui, entry.dataStrings);
    }

    // For kind 9 an "sp" child is written even when there are no strings.
    if (entry.kind == undoKindDataStrings)
        writeStrings (ui, entry.dataStrings);
}

void UndoHistory::writeXml (juce::XmlElement& root) const
{
    auto* undo = root.createNewChildElement (undoTag);
    // This is the slot of the newest undoable entry, or -1 when there is none. With nothing to
    // undo no entry is marked, and readXml then leaves every entry undoable.
    const int active = canUndo() ? wrap (cursor - 1) : -1;

    for (int i = tail; i != end; i = wrap (i + 1))
    {
        auto* ui = undo->createNewChildElement (entryTag);
        writeEntry (*ui, slots[(size_t) i], parameterCount);

        if (i == active)
            ui->setAttribute ("active", "1");
    }
}

UndoRecord UndoHistory::readEntry (const juce::XmlElement& ui, int presetSlotCount) const
{
    // A missing op reads as kind 0; an op value the switch does not list keeps its number as the
    // kind and reads nothing else.
    auto entry = makeRecord (ui.getIntAttribute ("op", 0));

    switch (entry.kind)
    {
        case undoKindParameterValue:
            entry.paramIndex = ui.getIntAttribute ("pi", 0);
            entry.normValue = (float) ui.getDoubleAttribute ("nv", 0.0);
            break;

        case undoKindPresetSwitch:
        {
            const int slot = ui.getIntAttribute ("pi", 0);
            // A slot outside 0..presetSlotCount-1 becomes 0.
            entry.presetIndex = (slot >= 0 && slot < presetSlotCount) ? slot : 0;
            entry.paramValues = readPairs (ui, parameterCount);
            break;
        }

        case undoKindPresetValues:
        case undoKindCopyAToB:
        case undoKindCopyBToA:
            if (entry.kind == undoKindPresetValues)
                entry.name = ui.getStringAttribute ("pn");

            entry.linked = ui.getBoolAttribute ("ab", false);

            if (! entry.linked)
            {
                // values always gets parameterCount entries, and a missing pvl attribute reads as
                // 0.
                entry.values.assign ((size_t) parameterCount, 0.0);

                for (int i = 0; i < parameterCount; ++i)
                    entry.values[(size_t) i] = ui.getDoubleAttribute (numbered ("pvl", i), 0.0);

                entry.dataStrings = readStrings (ui);
            }
            break;

        case undoKindABSwitch:
            entry.isB = ui.getBoolAttribute ("is_b", false);
            break;

        case undoKindPresetRename:
            entry.name = ui.getStringAttribute ("pn");
            break;

        case undoKindParameters:
            entry.paramValues = readPairs (ui, parameterCount);
            break;

        case undoKindDataStrings:
            entry.dataStrings = readStrings (ui);
            break;

        default:
            break;
    }

    return entry;
}

void UndoHistory::readXml (const juce::XmlElement& root, int presetSlotCount)
{
    const auto* undo = findChildIgnoringCase (root, undoTag);

    if (undo == nullptr)
        return;

    // Entries read after the last one marked active become redo entries. Counting
    // them, rather than remembering a slot, stays right when later entries push the
    // marked one out of the ring.
    bool sawActive = false;
    int readAfterActive = 0;

    for (auto* ui : undo->getChildIterator())
    {
        // Children with any other tag are skipped.
        if (! tagMatches (*ui, entryTag))
            continue;

        // Entries are pushed onto whatever the history already holds, and each one lands as
        // undoable until the cursor is set below.
        push (readEntry (*ui, presetSlotCount));
        ++readAfterActive;

        if (ui->getBoolAttribute ("active", false))
        {
            sawActive = true;
            readAfterActive = 0;
        }
    }

    if (sawActive)
        cursor = wrap (end - std::min (readAfterActive, undoCount()));
}
