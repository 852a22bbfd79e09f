/*
 * Tests for UndoHistory, a ring of at most 255 undo entries with a cursor that splits them into an
 * undoable side and a redo side. Pushes add entries on the undoable side. stepBack and stepForward
 * move the cursor and swap in the record the caller passes. forgetPreset cuts out the entries that
 * lead into a deleted preset. writeXml and readXml round-trip the entries, but each restored entry
 * is stamped with the restoring clock's time, and the cursor is kept only through an "active" mark
 * on the newest undoable entry.
 */
#include "params/control/UndoHistory.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Entries that store values hold exactly this many, padding or cutting what they are given.
constexpr int parameterCount = 4;
// readXml resets a preset index outside 0 to bankSize - 1 to 0.
constexpr int bankSize = 30;

// Manual time source: tests move ms forward to check which operations restamp an entry.
struct FakeClock
{
    juce::uint32 ms = 1000;
    MillisecondClock get()
    {
        // The lambda captures this, so the FakeClock must outlive every history built from it.
        return [this] { return ms; };
    }
};

// Kinds in ring order, oldest first, as the front and back checks elsewhere rely on.
std::vector<int> kindsOf (const UndoHistory& history)
{
    std::vector<int> kinds;
    for (const auto& e : history.getEntries())
        kinds.push_back (e.kind);
    return kinds;
}

std::unique_ptr<juce::XmlElement> parse (const char* text) { return juce::parseXML (juce::String (text)); }
}   // namespace

TEST (UndoHistory, RingKeepsTheNewest255Entries)
{
    UndoHistory history (parameterCount);

    // 300 pushes into a 255-entry ring drop the oldest 45, so the front holds preset 45 and the
    // back holds 299.
    for (int i = 0; i < 300; ++i)
        history.pushPresetSwitch (i);

    const auto entries = history.getEntries();
    ASSERT_EQ (entries.size(), 255u);
    EXPECT_EQ (entries.front().presetIndex, 45);
    EXPECT_EQ (entries.back().presetIndex, 299);
    EXPECT_EQ (history.undoCount(), 255);
    EXPECT_FALSE (history.canRedo());
}

TEST (UndoHistory, PushAfterUndoDropsRedoEntries)
{
    UndoHistory history (parameterCount);
    for (int i = 0; i < 5; ++i)
        history.pushPresetSwitch (i);

    // Each stepBack moves one entry to the redo side, leaving 3 undoable and 2 redoable.
    history.stepBack (history.makeRecord (undoKindPresetSwitch));
    history.stepBack (history.makeRecord (undoKindPresetSwitch));
    EXPECT_EQ (history.redoCount(), 2);

    // A push with redo entries pending discards them first, so the count is 3 + 1 = 4.
    history.pushABSwitch (true);
    EXPECT_FALSE (history.canRedo());
    EXPECT_EQ (history.undoCount(), 4);
    EXPECT_EQ (kindsOf (history), (std::vector<int> { 2, 2, 2, 4 }));
}

TEST (UndoHistory, StepBackAndForwardSwapEntries)
{
    UndoHistory history (parameterCount);
    history.pushParameterValue (1, 0.25f);

    // stepBack takes the state being replaced: this record, not the pushed 0.25, becomes the redo
    // entry.
    auto reverse = history.makeRecord (undoKindParameterValue);
    reverse.paramIndex = 1;
    reverse.normValue = 0.75f;
    history.stepBack (reverse);

    EXPECT_FALSE (history.canUndo());
    ASSERT_NE (history.nextRedoable(), nullptr);
    EXPECT_EQ (history.nextRedoable()->normValue, 0.75f);

    auto forward = history.makeRecord (undoKindParameterValue);
    forward.paramIndex = 1;
    forward.normValue = 0.25f;
    // stepForward swaps back the same way, so the undoable entry now holds the passed 0.25.
    history.stepForward (forward);

    ASSERT_NE (history.newestUndoable(), nullptr);
    EXPECT_EQ (history.newestUndoable()->normValue, 0.25f);
    EXPECT_FALSE (history.canRedo());
}

TEST (UndoHistory, EmptyHistoryHasNothingToStepOver)
{
    UndoHistory history (parameterCount);
    // On an empty ring each of these calls changes nothing and must not fail.
    history.stepBack (history.makeRecord (1));
    history.stepForward (history.makeRecord (1));
    history.popLast();
    history.mergeParameterIntoNewest (0, 0.5f);

    EXPECT_TRUE (history.isEmpty());
    EXPECT_EQ (history.newestUndoable(), nullptr);
    EXPECT_EQ (history.nextRedoable(), nullptr);
}

TEST (UndoHistory, PopLastRemovesTheNewestEntry)
{
    UndoHistory history (parameterCount);
    history.pushPresetSwitch (3);
    history.pushPresetRename ("x");
    history.popLast();

    EXPECT_EQ (kindsOf (history), (std::vector<int> { 2 }));
}

TEST (UndoHistory, MergeTurnsParameterEntryIntoSeveralAndKeepsFirstValues)
{
    FakeClock clock;
    UndoHistory history (parameterCount, clock.get());
    history.pushParameterValue (2, 0.2f);

    clock.ms += 10;
    history.mergeParameterIntoNewest (2, 0.9f);   // same parameter: unchanged
    EXPECT_EQ (history.newestUndoable()->kind, undoKindParameterValue);
    EXPECT_EQ (history.newestUndoable()->normValue, 0.2f);
    // A merge of the same parameter only restamps the entry with the current time, 1000 + 10.
    EXPECT_EQ (history.newestUndoable()->time, 1010u);

    // A second parameter turns the single-value entry into the several-parameters kind, carrying 2
    // -> 0.2 into its map.
    history.mergeParameterIntoNewest (0, 0.4f);
    history.mergeParameterIntoNewest (2, 0.7f);   // held already: keeps 0.2
    clock.ms += 5;
    history.mergeParameterIntoNewest (3, 0.1f);

    const auto& e = *history.newestUndoable();
    EXPECT_EQ (e.kind, undoKindParameters);
    EXPECT_EQ (e.paramValues, (std::map<int, float> { { 0, 0.4f }, { 2, 0.2f }, { 3, 0.1f } }));
    // Once converted, the single-value fields go back to their defaults.
    EXPECT_EQ (e.paramIndex, 0);
    EXPECT_EQ (e.normValue, 0.0f);
    // Each merge restamps, so the entry carries the last merge's time, 1010 + 5.
    EXPECT_EQ (e.time, 1015u);

    clock.ms += 100;
    // refreshNewestTime restamps without any merge: 1015 + 100 = 1115.
    history.refreshNewestTime();
    EXPECT_EQ (history.newestUndoable()->time, 1115u);
}

TEST (UndoHistory, ValuesEntriesHoldOneValuePerParameter)
{
    UndoHistory history (parameterCount);
    // Two given values are padded with zeros up to parameterCount, giving 1, 2, 0, 0.
    history.pushPresetValues ("Warm", { 1.0, 2.0 }, { { "K", "v" } });
    // A linked copy keeps neither values nor data strings.
    history.pushCopyAToB ({ 1, 2, 3, 4, 5 }, { { "K", "v" } }, true);
    // Unlinked, five values are cut down to four and the data strings are kept.
    history.pushCopyBToA ({ 1, 2, 3, 4, 5 }, { { "K", "v" } }, false);

    const auto entries = history.getEntries();
    EXPECT_EQ (entries[0].values, (std::vector<double> { 1, 2, 0, 0 }));
    EXPECT_TRUE (entries[1].values.empty());
    EXPECT_TRUE (entries[1].dataStrings.empty());
    EXPECT_TRUE (entries[1].linked);
    EXPECT_EQ (entries[2].values, (std::vector<double> { 1, 2, 3, 4 }));
    EXPECT_EQ (entries[2].dataStrings.at ("K"), "v");
}

//==============================================================================
TEST (UndoHistoryForgetPreset, SwitchIntoDeletedPresetAndItsEditsGo)
{
    const int deleted = 22;
    UndoHistory history (parameterCount);
    history.pushPresetSwitch (0);
    history.pushParameterValue (1, 0.1f);
    history.pushParameterValue (2, 0.2f);
    history.pushPresetRename ("old");

    // The returned slot is the preset the removed switch came from. Here every entry is gone, so
    // the history is empty.
    EXPECT_EQ (history.forgetPreset (deleted), 0);
    EXPECT_TRUE (history.isEmpty());
    EXPECT_FALSE (history.canUndo());
}

TEST (UndoHistoryForgetPreset, KeepsWhatWasDoneInThePreviousPreset)
{
    const int deleted = 22;
    UndoHistory history (parameterCount);
    history.pushParameterValue (1, 0.1f);   // in slot 3
    history.pushPresetSwitch (3);   // 3 -> deleted
    history.pushParameterValue (2, 0.2f);   // in the deleted slot

    // The value entry before the switch was made in slot 3 and stays. The switch and the edit
    // after it go.
    EXPECT_EQ (history.forgetPreset (deleted), 3);
    const auto entries = history.getEntries();
    ASSERT_EQ (entries.size(), 1u);
    EXPECT_EQ (entries[0].kind, undoKindParameterValue);
    EXPECT_EQ (entries[0].paramIndex, 1);
    EXPECT_EQ (history.undoCount(), 1);
    EXPECT_FALSE (history.canRedo());
}

TEST (UndoHistoryForgetPreset, DropsRedoEntriesAndKeepsABEntries)
{
    const int deleted = 21;
    UndoHistory history (parameterCount);
    history.pushPresetSwitch (5);   // 5 -> deleted
    history.pushABSwitch (false);
    history.pushParameterValue (0, 0.5f);
    history.pushPresetRename ("gone");
    history.stepBack (history.makeRecord (undoKindPresetRename));

    // The switch stays: it is not the last entry left.
    EXPECT_EQ (history.forgetPreset (deleted), 5);
    // The value entry, the rename and the pending redo entry are gone. The A/B switch is kept.
    EXPECT_EQ (kindsOf (history), (std::vector<int> { 2, 4 }));
    EXPECT_FALSE (history.canRedo());
}

TEST (UndoHistoryForgetPreset, CompactsAWrappedRing)
{
    UndoHistory history (parameterCount);
    for (int i = 0; i < 400; ++i)
        history.pushParameterValue (i % parameterCount, 0.5f);
    // Of the 402 pushes the ring keeps 255: 253 values, this switch and the value after it.
    history.pushPresetSwitch (4);   // 4 -> 25
    history.pushParameterValue (0, 0.1f);

    EXPECT_EQ (history.forgetPreset (25), 4);
    // The switch and the edit after it go, leaving 253, and the next push brings the count to 254
    // with no entry overwritten.
    EXPECT_EQ (history.undoCount(), 253);
    history.pushABSwitch (true);
    EXPECT_EQ (history.undoCount(), 254);
}

//==============================================================================
TEST (UndoHistoryXml, RoundTripKeepsKindsMembersAndCursor)
{
    FakeClock clock;
    UndoHistory history (parameterCount, clock.get());
    history.pushParameterValue (2, 0.3f);
    history.pushPresetSwitch (21);
    auto keeping = history.makeRecord (undoKindPresetSwitch);   // with parameters a switch keeps
    keeping.presetIndex = 3;
    keeping.paramValues = { { 1, 0.5f } };
    history.push (keeping);
    history.pushPresetValues ("My \"Preset\"", { 1.5, -2.25, 1.0e7, 0.0 }, { { "KEY_A", "x<y" }, { "KEY_B", "" } });
    history.pushABSwitch (true);
    history.pushCopyAToB ({ 0.5, 0.16781000792980194, 0.5, 0.5 }, { { "KEY_A", "a" } }, false);   // 17 digits
    history.pushCopyBToA ({}, {}, true);
    history.pushPresetRename ("Old name");
    auto several = history.makeRecord (undoKindParameters);
    several.paramValues = { { 0, 0.125f }, { 3, 0.875f } };
    history.push (several);
    auto strings = history.makeRecord (undoKindDataStrings);
    strings.dataStrings = { { "KEY_B", "text" }, { "KEY_C", "" } };
    history.push (strings);
    // An unknown kind is written and read back unchanged.
    history.push (history.makeRecord (42));
    history.stepBack (history.makeRecord (42));
    history.stepBack (history.makeRecord (undoKindDataStrings));

    juce::XmlElement root ("ROOT");
    history.writeXml (root);
    ASSERT_NE (root.getChildByName ("undo"), nullptr);
    // One child per entry, redo entries included: 11 pushes in all.
    EXPECT_EQ (root.getChildByName ("undo")->getNumChildElements(), 11);

    clock.ms = 77777;
    UndoHistory restored (parameterCount, clock.get());
    // Reparsed from text, so the check covers the serialised form and not the in-memory element.
    restored.readXml (*juce::parseXML (root.toString()), bankSize);

    // The active mark brings back the cursor: 11 entries minus the 2 stepped back.
    EXPECT_EQ (restored.undoCount(), 9);
    EXPECT_EQ (restored.redoCount(), 2);

    const auto a = history.getEntries();
    const auto b = restored.getEntries();
    ASSERT_EQ (a.size(), b.size());

    for (size_t i = 0; i < a.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (b[i].kind, a[i].kind);
        EXPECT_EQ (b[i].name, a[i].name);
        EXPECT_EQ (b[i].paramIndex, a[i].paramIndex);
        EXPECT_EQ (b[i].normValue, a[i].normValue);
        EXPECT_EQ (b[i].values, a[i].values);
        EXPECT_EQ (b[i].presetIndex, a[i].presetIndex);
        EXPECT_EQ (b[i].isB, a[i].isB);
        EXPECT_EQ (b[i].linked, a[i].linked);
        EXPECT_EQ (b[i].paramValues, a[i].paramValues);
        EXPECT_EQ (b[i].dataStrings, a[i].dataStrings);
        // Times are not stored, so every restored entry carries the restoring clock's 77777.
        EXPECT_EQ (b[i].time, 77777u);
    }
}

TEST (UndoHistoryXml, WritesTheDocumentedAttributes)
{
    UndoHistory history (2);
    history.pushParameterValue (1, 0.5f);
    history.pushCopyAToB ({ 3.0, 4.5 }, {}, false);
    auto strings = history.makeRecord (undoKindDataStrings);
    history.push (strings);

    juce::XmlElement root ("ROOT");
    // An existing child shows that the undo element is appended after it, at index 1.
    root.createNewChildElement ("A");
    history.writeXml (root);

    auto* undo = root.getChildElement (1);
    ASSERT_NE (undo, nullptr);
    EXPECT_EQ (undo->getTagName(), "undo");
    EXPECT_EQ (undo->getNumAttributes(), 0);

    auto* first = undo->getChildElement (0);
    EXPECT_EQ (first->getStringAttribute ("op"), "1");
    EXPECT_EQ (first->getStringAttribute ("pi"), "1");
    EXPECT_EQ (first->getStringAttribute ("nv"), "0.5");
    // Only the newest undoable entry carries the mark, so the first entry has none.
    EXPECT_FALSE (first->hasAttribute ("active"));

    auto* copy = undo->getChildElement (1);
    EXPECT_EQ (copy->getStringAttribute ("ab"), "0");
    EXPECT_EQ (copy->getStringAttribute ("pvl0"), "3.0");
    EXPECT_EQ (copy->getStringAttribute ("pvl1"), "4.5");
    // A copy entry with no data strings writes no "sp" child.
    EXPECT_EQ (copy->getNumChildElements(), 0);   // no data strings, no "sp"

    auto* last = undo->getChildElement (2);
    EXPECT_EQ (last->getStringAttribute ("active"), "1");
    ASSERT_NE (last->getChildByName ("sp"), nullptr);   // written even when empty
}

TEST (UndoHistoryXml, EverythingUndoneReadsBackWithEveryEntryInForce)
{
    UndoHistory history (parameterCount);
    history.pushPresetSwitch (1);
    history.pushPresetSwitch (2);
    history.stepBack (history.makeRecord (undoKindPresetSwitch));
    history.stepBack (history.makeRecord (undoKindPresetSwitch));

    juce::XmlElement root ("ROOT");
    history.writeXml (root);
    // With nothing undoable there is no entry to mark, so no "active" attribute is written.
    EXPECT_FALSE (root.toString().contains ("active"));

    UndoHistory restored (parameterCount);
    restored.readXml (root, bankSize);
    // With no mark, reading treats every entry as undoable, so the redo side is lost on this round
    // trip.
    EXPECT_EQ (restored.undoCount(), 2);
    EXPECT_FALSE (restored.canRedo());
}

TEST (UndoHistoryXml, ReadingAppendsAndIgnoresOtherElements)
{
    UndoHistory history (parameterCount);
    history.pushABSwitch (false);

    auto root = parse ("<ROOT><other/><UNDO><UI op='7' pn='n'/><x op='1'/><ui op='4' is_b='yes'/></UNDO>"
                       "<undo><ui op='2'/></undo></ROOT>");
    // The first child named undo is read, in any letter case. Its "x" child is skipped and the
    // later lowercase undo element is ignored.
    history.readXml (*root, bankSize);

    // Read entries are appended after the existing A/B switch. is_b='yes' reads as true.
    EXPECT_EQ (kindsOf (history), (std::vector<int> { 4, 7, 4 }));
    EXPECT_TRUE (history.getEntries().back().isB);
    EXPECT_FALSE (history.canRedo());

    auto noUndo = parse ("<ROOT/>");
    // A root without an undo element leaves the history as it was.
    history.readXml (*noUndo, bankSize);
    EXPECT_EQ (history.undoCount(), 3);
}

TEST (UndoHistoryXml, TheLastActiveMarkCountsAndSurvivesOverflow)
{
    UndoHistory history (parameterCount);
    auto two = parse ("<R><undo><ui op='4' active='1'/><ui op='4'/><ui op='4' active='1'/><ui op='7'/></undo></R>");
    history.readXml (*two, bankSize);
    // Two entries are marked and the later one decides: entries up to the third are undoable, and
    // the fourth is redo.
    EXPECT_EQ (history.undoCount(), 3);
    EXPECT_EQ (history.redoCount(), 1);

    // 300 entries, the tenth marked: it falls out of the ring, so everything held is
    // on the redo side.
    juce::String text ("<R><undo>");
    for (int i = 0; i < 300; ++i)
        text << "<ui op='2' pi='" << (i % bankSize) << "'" << (i == 9 ? " active='1'" : "") << "/>";
    text << "</undo></R>";

    UndoHistory many (parameterCount);
    many.readXml (*juce::parseXML (text), bankSize);
    EXPECT_EQ (many.undoCount() + many.redoCount(), 255);
    EXPECT_EQ (many.undoCount(), 0);
    // The newest 255 of 300 start at entry 45, whose preset index is 45 % 30 = 15.
    EXPECT_EQ (many.getEntries().front().presetIndex, 45 % bankSize);
}

TEST (UndoHistoryXml, HostileInputIsBounded)
{
    UndoHistory history (parameterCount);
    auto root = parse ("<R><undo>"
                       "<ui op='2' pi='99'/>"
                       "<ui op='2' pi='-5'/>"
                       "<ui op='8' n='2000000000' p0='1' v0='0.5' p1='1' v1='0.25'/>"
                       "<ui op='8' n='-3'/>"
                       "<ui op='1' pi='5000' nv='nonsense'/>"
                       "<ui op='3' ab='1' pn='p'/>"
                       "<ui/>"
                       "</undo></R>");
    history.readXml (*root, bankSize);

    const auto entries = history.getEntries();
    ASSERT_EQ (entries.size(), 7u);
    // Preset indexes 99 and -5 fall outside 0 to 29 and read as 0.
    EXPECT_EQ (entries[0].presetIndex, 0);
    EXPECT_EQ (entries[1].presetIndex, 0);
    // Only parameterCount pairs are looked at, missing pairs are not invented, and a
    // repeated index keeps the later value.
    EXPECT_EQ (entries[2].paramValues, (std::map<int, float> { { 1, 0.25f } }));
    EXPECT_TRUE (entries[3].paramValues.empty());
    // A parameter index is not bounded on reading, and a non-numeric nv reads as 0.
    EXPECT_EQ (entries[4].paramIndex, 5000);
    EXPECT_EQ (entries[4].normValue, 0.0f);
    EXPECT_TRUE (entries[5].linked);
    EXPECT_TRUE (entries[5].values.empty());
    // A ui element with no op still yields an entry, of kind none, so all 7 survive.
    EXPECT_EQ (entries[6].kind, undoKindNone);
}
