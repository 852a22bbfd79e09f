/*
 * Drives a ParamController over the product's parameter manager with a clock the test controls,
 * checking which editor, gesture, preset, A/B, import and state actions leave undo steps, how
 * steps merge over time, how each kind of step is described, and when the settings file is
 * written. The fixture starts each test in a fresh home with the shared settings freed, and its
 * clock returns the member now, so a test moves time by adding to it. Several tests run their
 * cases in a loop, each case between its own SetUp and TearDown, and end on a SetUp so the
 * framework's own TearDown still finds a controller to reset.
 */
#include "params/control/ParamController.h"
#include "params/parameters/ParameterTypes.h"
#include "params/settings/MakerData.h"
#include "params/settings/SharedSettings.h"

#include "tests/params/product_params_support.h"
#include "tests/support/FreshHomeTest.h"
#include "tests/support/FullDisk.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace product_params;

namespace
{
// One settings file name for every controller and manager here, so a second manager in the rename
// test reads and writes the same file as the fixture's controller.
const juce::String settingsName ("VBK KEL LustreEQ.conf");

class ParamControllerTest : public FreshHomeTest
{
protected:
    void SetUp() override
    {
        FreshHomeTest::SetUp();
        // Freed before the controller is made, so no settings read by an earlier test carry over
        // into this one.
        SharedSettings::free();
        // The clock captures this and returns now on each call, so the elapsed times that decide
        // whether steps merge are exactly the amounts the test adds to now.
        controller =
            std::make_unique<ParamController> (makeProductParamManager(), settingsName, [this] { return now; });
        // Takes the flag left by construction, so a later takeUndoChanged() that returns true
        // reports only what the test itself did.
        controller->takeUndoChanged();
    }

    void TearDown() override
    {
        // Reverse of SetUp's order: the controller goes first, and only then are the shared
        // settings freed.
        controller.reset();
        SharedSettings::free();
        FreshHomeTest::TearDown();
    }

    ParamManager& manager() { return controller->getParamManager(); }
    Parameter& param (int index) { return manager().getParam (index); }
    UndoHistory& history() { return controller->getUndoHistory(); }
    std::vector<UndoRecord> entries() { return history().getEntries(); }

    // Sets a parameter from the editor to a value in its own unit.
    void edit (int index, double value)
    {
        // Goes through valueToNormalised, so a test writes values such as 3.0 dB or 900 Hz and the
        // controller receives the same normalised value the editor would send.
        controller->setParameterFromEditor (index, param (index).valueToNormalised (value));
    }

    float normalisedOf (int index, double value) { return param (index).valueToNormalised (value); }

    // Not reset by SetUp, so in the looped tests time keeps growing across cases; only the gaps a
    // test adds between its own steps matter.
    juce::uint32 now = 5000;
    std::unique_ptr<ParamController> controller;
};
}   // namespace

//==============================================================================
TEST_F (ParamControllerTest, EditorChangeToTheSameValueAddsNoEntryButSetsFlags)
{
    param (lowBandGain).testAndClearChanged (0xffff);
    // Every change flag is cleared first, so the host flag checked below can only have been set by
    // this edit, even though the value it sets is the one already held.
    edit (lowBandGain, param (lowBandGain).getValue());

    EXPECT_TRUE (history().isEmpty());
    EXPECT_FALSE (controller->getABEqual());
    EXPECT_TRUE (controller->getPresetModified());
    EXPECT_TRUE (param (lowBandGain).isChanged (Parameter::changedHost));   // forced, full mask
}

TEST_F (ParamControllerTest, ChangesWithin50msMergeIntoOneEntry)
{
    // Taken before the first change, because the merged entry maps each parameter to the value it
    // had before the run began, not to any value in between.
    const auto lowBefore = param (lowBandGain).getNormalisedValue();
    const auto midBefore = param (midBandGain).getNormalisedValue();
    const auto outBefore = param (outGain).getNormalisedValue();

    // The three edits come at 5000, 5049 and 5079 ms: each gap to the previous edit is under 50
    // ms, so all three fall into one entry although the run spans 79 ms.
    edit (lowBandGain, 3.0);
    now += 49;
    edit (midBandGain, -2.0);
    now += 30;
    edit (outGain, 1.0);

    const auto all = entries();
    ASSERT_EQ (all.size(), 1u);
    EXPECT_EQ (all[0].kind, undoKindParameters);
    EXPECT_EQ (
        all[0].paramValues,
        (std::map<int, float> { { lowBandGain, lowBefore }, { midBandGain, midBefore }, { outGain, outBefore } }));

    now += 50;   // too late to merge, and another parameter: a new entry
    edit (highBandGain, 4.0);
    EXPECT_EQ (entries().size(), 2u);
}

TEST_F (ParamControllerTest, ARunOfChangesOfOneParameterIsOneEntry)
{
    // Twenty edits of one parameter, each 500 ms after the last, stay one undoKindParameterValue
    // entry: the step is extended by each change, so its stored value remains the one before the
    // first.
    const auto before = param (lowBandFreq).getNormalisedValue();

    for (int step = 1; step <= 20; ++step)
    {
        now += 500;
        edit (lowBandFreq, 100.0 + step * 10);
    }

    ASSERT_EQ (entries().size(), 1u);
    EXPECT_EQ (entries()[0].kind, undoKindParameterValue);
    EXPECT_EQ (entries()[0].normValue, before);

    // A 1000 ms gap closes the run, so this edit opens a second entry; its stored value is where
    // the run ended, 100 + 20 * 10 = 300 Hz.
    now += 1000;
    edit (lowBandFreq, 600.0);
    ASSERT_EQ (entries().size(), 2u);
    EXPECT_EQ (entries()[1].normValue, normalisedOf (lowBandFreq, 300.0));
}

TEST_F (ParamControllerTest, AGestureLeavesOneEntryOrNone)
{
    const auto start = param (midBandFreq).getNormalisedValue();

    // Inside a gesture even 2000 ms between edits, which would close a step outside one, leaves a
    // single entry holding the value from before the gesture.
    controller->beginGesture (midBandFreq);
    for (double f : { 600.0, 900.0, 1500.0 })
    {
        now += 2000;
        edit (midBandFreq, f);
    }
    controller->endGesture (midBandFreq);

    ASSERT_EQ (entries().size(), 1u);
    EXPECT_EQ (entries()[0].kind, undoKindParameterValue);
    EXPECT_EQ (entries()[0].normValue, start);

    now += 5000;
    // Cleared so the check after the second gesture shows that a gesture ending where it began
    // still reports an undo change, though it adds no entry.
    controller->takeUndoChanged();
    controller->beginGesture (midBandGain);
    edit (midBandGain, 6.0);
    edit (midBandGain, 0.0);
    controller->endGesture (midBandGain);

    EXPECT_EQ (entries().size(), 1u);
    EXPECT_TRUE (controller->takeUndoChanged());

    // A bad index is ignored.
    controller->beginGesture (-1);
    // parameterCount is one past the last index, like -1 outside the range; neither call may touch
    // the history.
    controller->endGesture (parameterCount);
    EXPECT_EQ (entries().size(), 1u);
}

// A change that brings a parameter back, within the time its step is still extended, to
// where that step would set it leaves no step: a button clicked twice in a second (a
// band's bypass, the EQ model stepped on and back) left an Undo that did nothing.
TEST_F (ParamControllerTest, AChangeBackToWhereTheStepBeganLeavesNoStep)
{
    // Each case gets a fresh controller: SetUp at its start and TearDown at its end, with a last
    // SetUp after the loop so the framework's TearDown has a controller to reset.
    for (const bool dragFirst : { false, true })
    {
        SCOPED_TRACE (dragFirst ? "after a drag" : "after a change");
        SetUp();
        const auto start = param (lowBandGain).getNormalisedValue();

        if (dragFirst)
            controller->beginGesture (lowBandGain);
        edit (lowBandGain, 6.0);
        if (dragFirst)
            controller->endGesture (lowBandGain);
        now += 500;
        controller->takeUndoChanged();
        // 500 ms after the step to 6 dB, the step is still open, and this edit returns to its
        // start value, so the whole step disappears instead of becoming an Undo that changes
        // nothing.
        edit (lowBandGain, 0.0);

        EXPECT_TRUE (history().isEmpty());
        EXPECT_FALSE (controller->canUndo());
        EXPECT_TRUE (controller->takeUndoChanged());

        now += 500;
        // Another 500 ms on, the still open step is reopened by a real change: one entry, holding
        // the value from before the very first edit.
        edit (lowBandGain, 3.0);
        ASSERT_EQ (entries().size(), 1u);
        EXPECT_EQ (entries()[0].normValue, start);

        // Once the step is closed, going back is a step of its own.
        now += 2000;
        edit (lowBandGain, 0.0);
        EXPECT_EQ (entries().size(), 2u);

        TearDown();
    }
    SetUp();
}

TEST_F (ParamControllerTest, TwoGesturesAtOnceLeaveAStepForEachParameterTheyChanged)
{
    // A band label opens a gesture for its frequency, then one for its gain, and ends
    // both when the drag ends: a parameter the drag left where it was leaves no step,
    // whichever gesture ends first.
    const auto freqStart = param (midBandFreq).getDefault();
    // edits are made while both gestures are open; stepped lists, in history order, the parameter
    // index each new entry must hold.
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, double>> edits;
        std::vector<int> stepped;
    };
    const Case cases[] = {
        { "neither", {}, {} },
        { "frequency", { { midBandFreq, 900.0 } }, { midBandFreq } },
        { "gain", { { midBandGain, 6.0 } }, { midBandGain } },
        { "frequency and back, gain",
          { { midBandFreq, 900.0 }, { midBandGain, 6.0 }, { midBandFreq, freqStart } },
          { midBandGain } },
        { "both", { { midBandFreq, 900.0 }, { midBandGain, 6.0 } }, { midBandFreq, midBandGain } },
    };

    for (const bool gainEndsFirst : { true, false })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + (gainEndsFirst ? ", gain ends first" : ", frequency ends first"));
            // Both parameters go back to their defaults through the host path, which leaves no
            // entry, so every case starts from the same values without adding steps of its own.
            for (auto index : { midBandFreq, midBandGain })
                controller->setParameterNormalised (index,
                                                    param (index).valueToNormalised (param (index).getDefault()));
            // Five seconds on, no entry of the previous case can merge with or be extended by this
            // one.
            now += 5000;
            // Only entries past this count belong to the current case; the earlier ones come from
            // cases already run.
            const auto before = entries().size();

            controller->beginGesture (midBandFreq);
            controller->beginGesture (midBandGain);
            for (const auto& [index, value] : c.edits)
                edit (index, value);
            controller->endGesture (gainEndsFirst ? midBandGain : midBandFreq);
            controller->endGesture (gainEndsFirst ? midBandFreq : midBandGain);

            const auto all = entries();
            std::vector<int> stepped;
            for (auto i = before; i < all.size(); ++i)
            {
                EXPECT_EQ (all[i].kind, undoKindParameterValue);
                stepped.push_back (all[i].paramIndex);
            }
            EXPECT_EQ (stepped, c.stepped);
        }
    }
}

TEST_F (ParamControllerTest, NoUndoFlagNeverGivesAnEntry)
{
    // Two dB parameters alike in every argument but the last, 0x10 against 0, so any difference in
    // the undo entries they leave comes from that argument.
    auto small = std::make_unique<ParamManager> (2);
    small->setParam (0, std::make_unique<DecibelParameter> ("aParam", "A", "dB", -10, 10, 0, "", 0x10));
    small->setParam (1, std::make_unique<DecibelParameter> ("bParam", "B", "dB", -10, 10, 0, "", 0));
    small->initPresetSlots();
    ParamController local (std::move (small), settingsName, [this] { return now; });

    // An editor change and then a gesture on the first parameter leave its value at 0.1 but no
    // entry; the same kind of change on the second parameter leaves one.
    local.setParameterFromEditor (0, 0.9);
    local.beginGesture (0);
    local.setParameterFromEditor (0, 0.1);
    local.endGesture (0);

    EXPECT_TRUE (local.getUndoHistory().isEmpty());
    EXPECT_FLOAT_EQ (local.getParamManager().getParam (0).getNormalisedValue(), 0.1f);

    local.setParameterFromEditor (1, 0.9);
    EXPECT_EQ (local.getUndoHistory().undoCount(), 1);
}

TEST_F (ParamControllerTest, ResetGroupGoesBackToDefaultsAsOneEntry)
{
    // Edits 5000 ms apart are separate steps; the test then checks that the reset adds exactly one
    // more.
    edit (lowBandGain, 5.0);
    now += 5000;
    edit (outSatModel, 3.0);
    now += 5000;
    const auto lowChanged = param (lowBandGain).getNormalisedValue();
    const auto outChanged = param (outSatModel).getNormalisedValue();
    const auto before = entries().size();

    // The reset records only the parameters it moved away from a changed value, here lowBandGain
    // and outSatModel, each with its value before the reset; all six checked below end at their
    // defaults.
    controller->resetFlaggedToDefault();

    ASSERT_EQ (entries().size(), before + 1);
    const auto reset = entries().back();
    EXPECT_EQ (reset.kind, undoKindParameters);
    EXPECT_EQ (reset.paramValues, (std::map<int, float> { { lowBandGain, lowChanged }, { outSatModel, outChanged } }));

    for (int i : { lowBandGain, midBandGain, highBandGain, hpFreq, outSatModel, outGain })
        EXPECT_EQ (param (i).getValue(), param (i).getDefault()) << i;

    ASSERT_TRUE (controller->undo());
    EXPECT_EQ (param (lowBandGain).getNormalisedValue(), lowChanged);
    EXPECT_EQ (param (outSatModel).getNormalisedValue(), outChanged);
}

TEST_F (ParamControllerTest, HostChangesAreNotEchoedAndNotUndoable)
{
    param (midBandGain).testAndClearChanged (0xffffffff);
    // Every flag is cleared first; a host write of the value already held then sets no flag and
    // leaves the preset unmodified.
    controller->setParameterNormalised (midBandGain, param (midBandGain).getNormalisedValue());

    EXPECT_EQ (param (midBandGain).getChangeMask(), 0u);
    EXPECT_FALSE (controller->getPresetModified());

    // A new value from the host marks the preset modified and A and B unequal but leaves no entry;
    // the change mask is compared as a whole value.
    controller->setParameterNormalised (midBandGain, 0.75);
    EXPECT_FLOAT_EQ (param (midBandGain).getNormalisedValue(), 0.75f);
    EXPECT_EQ (param (midBandGain).getChangeMask(), 0xfffbu);
    EXPECT_TRUE (controller->getPresetModified());
    EXPECT_FALSE (controller->getABEqual());
    EXPECT_TRUE (history().isEmpty());

    controller->setParameterNormalised (99, 0.5);   // reaches the "invalid" parameter only
    // The write of 0.5 to index 99 leaves the shared invalid parameter still reading 0.
    EXPECT_EQ (Parameter::getInvalid().getNormalisedValue(), 0.0f);
}

//==============================================================================
TEST_F (ParamControllerTest, UndoAndRedoOfAParameterSwapTheSameTwoStates)
{
    edit (lowBandGain, 4.5);
    // The undo text names the value Undo goes back to, the default 0.0 dB, and with nothing undone
    // yet there is no redo text.
    EXPECT_EQ (controller->getUndoText(), "Change \"LOW Gain\" parameter value back to 0.0 dB");
    EXPECT_EQ (controller->getRedoText(), "");

    controller->takeUndoChanged();
    ASSERT_TRUE (controller->undo());
    EXPECT_TRUE (controller->takeUndoChanged());
    EXPECT_NEAR (param (lowBandGain).getValue(), 0.0, 1e-5);
    EXPECT_EQ (controller->getRedoText(), "Change \"LOW Gain\" parameter value back to 4.5 dB");
    EXPECT_FALSE (controller->canUndo());
    EXPECT_TRUE (controller->canRedo());

    ASSERT_TRUE (controller->redo());
    EXPECT_NEAR (param (lowBandGain).getValue(), 4.5, 1e-5);
    EXPECT_EQ (controller->getUndoText(), "Change \"LOW Gain\" parameter value back to 0.0 dB");

    // Three more undo and redo rounds leave the value at 4.5 and still one entry: undo and redo
    // move through the same entry rather than adding new ones.
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE (controller->undo());
        ASSERT_TRUE (controller->redo());
    }
    EXPECT_NEAR (param (lowBandGain).getValue(), 4.5, 1e-5);
    EXPECT_EQ (history().undoCount(), 1);
}

TEST_F (ParamControllerTest, UndoOnAnEmptyHistoryDoesNothing)
{
    // On an empty history undo and redo both report failure, and neither sets the undo-changed
    // flag.
    EXPECT_FALSE (controller->undo());
    EXPECT_FALSE (controller->redo());
    EXPECT_FALSE (controller->getUndoChanged());
}

TEST_F (ParamControllerTest, PushAfterUndosDropsRedo)
{
    // Edits 2000 ms apart are three separate steps; after two undos one step remains to undo and
    // two to redo.
    for (int i = 0; i < 3; ++i)
    {
        now += 2000;
        edit (outGain, i + 1.0);
    }
    controller->undo();
    controller->undo();
    now += 2000;
    // A new step after undos drops both redo steps, so two steps remain to undo: the first outGain
    // edit and this one.
    edit (midBandGain, 2.0);

    EXPECT_FALSE (controller->canRedo());
    EXPECT_EQ (history().undoCount(), 2);
}

// A change made soon after an Undo starts a step of its own: joining or extending the
// step under the one taken back kept the redo step, and Undo took the change back
// together with that older step.
TEST_F (ParamControllerTest, AChangeSoonAfterAnUndoIsAStepOfItsOwn)
{
    // undone names the step taken back; delay is the time before that step and again before the
    // change after the undo; changed is the parameter then edited; step performs the step that is
    // undone.
    const struct
    {
        const char* undone;
        juce::uint32 delay;
        int changed;
        std::function<void()> step;
    } cases[] = { { "a change of another parameter", 100, lowBandGain, [&] { edit (midBandGain, 2.0); } },
                  { "an A/B switch", 10, midBandGain, [&] { controller->switchToB(); } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.undone);
        SetUp();
        // Trace of the first case: LOW Gain to 3 dB, 100 ms later MID Gain to 2 dB as its own
        // step, Undo takes MID back, and 100 ms later MID to 5 dB must start a new step, leaving
        // no redo and two undos that restore MID, then LOW.
        edit (lowBandGain, 3.0);
        now += c.delay;
        c.step();
        EXPECT_TRUE (controller->undo());
        // Read after the undo, so it is the value the change made just after the undo must return
        // to when that change is undone.
        const auto changedBefore = param (c.changed).getValue();
        now += c.delay;
        edit (c.changed, 5.0);

        EXPECT_FALSE (controller->canRedo());
        EXPECT_TRUE (controller->undo());
        EXPECT_NEAR (param (c.changed).getValue(), changedBefore, 1e-5);
        EXPECT_NEAR (param (lowBandGain).getValue(), 3.0, 1e-5);
        EXPECT_TRUE (controller->undo());
        EXPECT_NEAR (param (lowBandGain).getValue(), 0.0, 1e-5);

        TearDown();
    }
    SetUp();
}

//==============================================================================
TEST_F (ParamControllerTest, DescribesEveryKind)
{
    // Each record comes from the history's makeRecord with only the fields its kind needs set by
    // hand; the texts give the state Undo would return to.
    auto make = [this] (int kind) { return history().makeRecord (kind); };

    auto preset = make (undoKindPresetSwitch);
    preset.presetIndex = 0;
    auto values = make (undoKindPresetValues);
    values.name = "Mojo";
    auto toA = make (undoKindABSwitch);
    auto toB = make (undoKindABSwitch);
    toB.isB = true;
    auto copyLinked = make (undoKindCopyAToB);
    copyLinked.linked = true;
    auto copy = make (undoKindCopyAToB);
    auto copyBack = make (undoKindCopyBToA);
    copyBack.linked = true;
    auto copyBackValues = make (undoKindCopyBToA);
    auto rename = make (undoKindPresetRename);
    rename.name = "Old";
    auto freq = make (undoKindParameterValue);
    freq.paramIndex = highBandFreq;
    freq.normValue = normalisedOf (highBandFreq, 12000.0);
    auto shape = make (undoKindParameterValue);
    shape.paramIndex = lowBandShape;
    shape.normValue = 1.0f;

    // Preset index 0 reads as "Default"; a linked copy is reverted while an unlinked one restores
    // overwritten values; a LOW Shape value of 1 reads "Bell"; kinds 0 and 12 have no text.
    const std::vector<std::pair<UndoRecord, juce::String>> cases {
        { preset, "Change the current preset back to \"Default\"" },
        { values, "Restore \"Mojo\" preset values" },
        { toA, "Restore A/B back to A" },
        { toB, "Restore A/B back to B" },
        { copyLinked, "Revert A>B to initial state" },
        { copy, "Restore overwritten values by copy A>B operation" },
        { copyBack, "Revert B>A to initial state" },
        { copyBackValues, "Restore overwritten values by copy B>A operation" },
        { rename, "Restore the preset name back to \"Old\"" },
        { freq, "Change \"HIGH Freq\" parameter value back to 12000 Hz" },
        { shape, "Change \"LOW Shape\" parameter value back to Bell" },
        { make (0), "" },
        { make (12), "" },
    };

    // Each record is described without being pushed, so the history stays untouched by this test.
    for (const auto& [entry, text] : cases)
        EXPECT_EQ (controller->describeUndoRecord (entry), text);
}

TEST_F (ParamControllerTest, SeveralParametersAreCutAfterSix)
{
    auto six = history().makeRecord (undoKindParameters);
    // paramValues is a std::map, so the text lists the parameters in ascending index order, not in
    // the order they are set here.
    for (int i : { lowBandGain, midBandGain, highBandGain, outGain, outSatDrive, eqSat })
        six.paramValues[i] = param (i).getNormalisedValue();

    const juce::String sixText = "Change \"LOW Gain\" to 0.0 dB and \"MID Gain\" to 0.0 dB and \"HIGH Gain\" to 0.0 dB"
                                 " and \"EQ Sat\" to Off and \"OUT Drive\" to 6.0 dB and \"OUT Gain\" to 0.0 dB <...>";
    EXPECT_EQ (controller->describeUndoRecord (six), sixText);

    auto seven = six;
    seven.paramValues[quality] = 0.0f;
    // Adding quality gives the same text, so its entry sorts beyond the first six and is not
    // described.
    EXPECT_EQ (controller->describeUndoRecord (seven), sixText);

    auto two = history().makeRecord (undoKindParameters);
    // A normalised 0 for hpFreq reads as "Off", still followed by the parameter's unit.
    two.paramValues = { { lowBandGain, normalisedOf (lowBandGain, -3.0) }, { hpFreq, 0.0f } };
    EXPECT_EQ (controller->describeUndoRecord (two), "Change \"LOW Gain\" to -3.0 dB and \"HP Freq\" to Off Hz");
}

TEST_F (ParamControllerTest, DataStringsAreCutAfterSevenAndLongTextsAfter32Characters)
{
    // long40 has 40 characters and text31 has 31: the first is cut to its first 32 characters plus
    // "...", the second is shown whole.
    const juce::String long40 ("0123456789012345678901234567890123456789");
    const juce::String text31 ("abcdefghijklmnopqrstuvwxyz01234");

    auto entry = history().makeRecord (undoKindDataStrings);
    // Eight strings, of which only the first seven are described before "<...>"; an empty value
    // reads as a removal, and only the first clause starts with a capital letter.
    entry.dataStrings = { { "K1", long40 }, { "K2", "" },  { "K3", text31 }, { "K4", "x" },
                          { "K5", "" },     { "K6", "y" }, { "K7", "z" },    { "K8", "never" } };

    EXPECT_EQ (controller->describeUndoRecord (entry),
               "Set \"K1\" parameter value back to \"01234567890123456789012345678901...\""
               " and remove \"K2\" parameter value"
               " and set \"K3\" parameter value back to \"abcdefghijklmnopqrstuvwxyz01234\""
               " and set \"K4\" parameter value back to \"x\""
               " and remove \"K5\" parameter value"
               " and set \"K6\" parameter value back to \"y\""
               " and set \"K7\" parameter value back to \"z\" <...>");

    auto removal = history().makeRecord (undoKindDataStrings);
    removal.dataStrings = { { "K", "" } };
    // A record holding a single removal starts the text with the capital "Remove".
    EXPECT_EQ (controller->describeUndoRecord (removal), "Remove \"K\" parameter value");
}

//==============================================================================
TEST_F (ParamControllerTest, PresetSwitchesAreUndoable)
{
    controller->selectPreset (3);
    EXPECT_EQ (manager().getCurrentSlot(), 3);
    // The undo text names the preset left, slot 0 named "Default"; after the undo the redo text
    // names slot 3's "PRST003".
    EXPECT_EQ (controller->getUndoText(), "Change the current preset back to \"Default\"");

    ASSERT_TRUE (controller->undo());
    EXPECT_EQ (manager().getCurrentSlot(), 0);
    EXPECT_EQ (controller->getRedoText(), "Change the current preset back to \"PRST003\"");
    ASSERT_TRUE (controller->redo());
    EXPECT_EQ (manager().getCurrentSlot(), 3);

    controller->selectPreset (77);   // outside the bank: nothing but the entry
    EXPECT_EQ (manager().getCurrentSlot(), 3);
    EXPECT_EQ (history().undoCount(), 2);
}

TEST_F (ParamControllerTest, PreviousAndNextPresets)
{
    // From slot 0 there is no previous preset: the call fails and leaves no entry.
    EXPECT_FALSE (controller->selectPreviousPreset());
    EXPECT_TRUE (history().isEmpty());

    controller->selectPreset (19);
    const auto before = history().undoCount();
    EXPECT_FALSE (controller->selectNextPreset());   // user slots 20..29 do not exist
    EXPECT_EQ (history().undoCount(), before);
    EXPECT_EQ (manager().getCurrentSlot(), 19);

    // Slot 18 exists, so the move back succeeds and records exactly one step.
    EXPECT_TRUE (controller->selectPreviousPreset());
    EXPECT_EQ (manager().getCurrentSlot(), 18);
    EXPECT_EQ (history().undoCount(), before + 1);

    // The call with a slot that holds no preset changes nothing.
    controller->selectPresetIfExists (25);   // no such user preset
    EXPECT_EQ (manager().getCurrentSlot(), 18);

    // The preset already current, as a host chooses the program it shows: the edits
    // stay and no undo step is left that would change nothing.
    now += 5000;
    edit (lowBandGain, 4.0);
    const auto steps = history().undoCount();
    // Selecting the preset already current keeps the edit made in it, leaves no step, and leaves
    // the preset modified; the edit is still the step Undo takes back.
    controller->selectPresetIfExists (18);
    EXPECT_EQ (history().undoCount(), steps);
    EXPECT_NEAR (param (lowBandGain).getValue(), 4.0, 1e-5);
    EXPECT_TRUE (controller->getPresetModified());
    ASSERT_TRUE (controller->undo());
    EXPECT_NEAR (param (lowBandGain).getValue(), 0.0, 1e-5);
    ASSERT_TRUE (controller->redo());
    controller->selectPresetIfExists (2);
    EXPECT_EQ (manager().getCurrentSlot(), 2);

    // With a user preset in slot 22 only, next from 19 skips 20 and 21.
    controller->saveAsUserPreset (22, "Mine");
    controller->selectPreset (19);
    EXPECT_TRUE (controller->selectNextPreset());
    EXPECT_EQ (manager().getCurrentSlot(), 22);
    EXPECT_FALSE (controller->selectNextPreset());
    EXPECT_TRUE (controller->selectPreviousPreset());
    EXPECT_EQ (manager().getCurrentSlot(), 19);
    // From slot 28, selectPresetIfExists now moves, because the save above put a preset into slot
    // 22.
    controller->selectPreset (28);
    controller->selectPresetIfExists (22);
    EXPECT_EQ (manager().getCurrentSlot(), 22);
}

TEST_F (ParamControllerTest, PresetNames)
{
    // Slot 0's name cannot be changed and the attempt leaves no entry.
    controller->setPresetName (0, "Mine");
    EXPECT_EQ (controller->getPresetName (0), "Default");
    EXPECT_TRUE (history().isEmpty());

    // An empty name reads back as "N/A" and marks the preset modified.
    controller->setPresetName (5, "");
    EXPECT_EQ (controller->getPresetName (5), "N/A");
    EXPECT_TRUE (controller->getPresetModified());

    // Name lookup ignores case: "dEFAULT" and "prst004" match existing names.
    EXPECT_TRUE (controller->presetNameExists ("dEFAULT"));
    EXPECT_TRUE (controller->presetNameExists ("prst004"));
    EXPECT_FALSE (controller->presetNameExists ("Nothing"));

    controller->selectPreset (4);
    controller->renameCurrentPreset ("Bright");
    EXPECT_EQ (controller->getCurrentPresetName(), "Bright");
    EXPECT_EQ (controller->getUndoText(), "Restore the preset name back to \"PRST004\"");
    // Renaming to the name the preset already has leaves the count as it is.
    const auto count = history().undoCount();
    controller->renameCurrentPreset ("Bright");   // unchanged: no entry
    EXPECT_EQ (history().undoCount(), count);

    ASSERT_TRUE (controller->undo());
    EXPECT_EQ (controller->getCurrentPresetName(), "PRST004");
}

// A rename whose save the file refuses (a full disk, or the entry now holds a preset
// another instance saved there after deleting this one) leaves the name the file holds,
// and no undo step.
TEST_F (ParamControllerTest, ARenameTheFileRefusesKeepsTheSavedName)
{
    // The file the settings name resolves to in the fresh home; its text is read before each
    // refused rename and compared after it to show the file was left as it was.
    const auto file = juce::File (getMakerDataPath (settingsName));
    struct Refusal
    {
        const char* what;
        bool fullDisk;
        std::function<void()> before;
    };
    const Refusal refusals[] = {
        { "full disk", true, [] {} },
        { "taken by another instance", false,
          []
          {
              // A second manager on the same file replaces this controller's slot 20 with its own
              // preset, so the entry on disk no longer holds the preset this controller is
              // renaming.
              auto other = makeProductParamManager();
              other->loadUserPresets (settingsName);
              ASSERT_TRUE (other->deleteUserPreset (settingsName, 20));
              ASSERT_TRUE (other->saveAsUserPreset (settingsName, 20, "Theirs"));
          } },
    };
    for (const auto& refusal : refusals)
    {
        SCOPED_TRACE (refusal.what);
        controller->saveAsUserPreset (20, "Mine");
        ASSERT_EQ (manager().getSlotName (20), "Mine");
        refusal.before();
        const auto text = file.loadFileAsString();
        const auto undoSteps = history().undoCount();

        {
            // Held in an optional so the disk is filled only in the full-disk case; the inner
            // block ends the FullDisk's lifetime right after the rename, before the file is read
            // back.
            std::optional<FullDisk> disk;
            if (refusal.fullDisk)
            {
                ASSERT_TRUE (disk.emplace (64).isFull());
            }
            EXPECT_FALSE (controller->renameAndSavePreset (20, "Renamed"));
        }
        EXPECT_EQ (manager().getSlotName (20), "Mine");
        EXPECT_EQ (history().undoCount(), undoSteps);
        EXPECT_EQ (file.loadFileAsString(), text);
    }
}

TEST_F (ParamControllerTest, RevertAndImportAreUndoable)
{
    // Revert takes slot 2 back to its stored values, leaves it unmodified, and is itself a step
    // whose undo brings back the 6 dB edit.
    controller->selectPreset (2);
    edit (lowBandGain, 6.0);
    controller->revertCurrentPreset();
    EXPECT_NEAR (param (lowBandGain).getValue(), 0.0, 1e-5);
    EXPECT_FALSE (controller->getPresetModified());
    EXPECT_EQ (controller->getUndoText(), "Restore \"PRST002\" preset values");

    ASSERT_TRUE (controller->undo());
    EXPECT_NEAR (param (lowBandGain).getValue(), 6.0, 1e-5);

    juce::XmlElement element ("preset");
    element.setAttribute ("midBandGainParam", "-4.0");
    element.setAttribute ("CUSTOM_MODEL_German_NAME", "Mine");
    // Attributes named after parameters set their values and the custom model name becomes a data
    // string; undo restores both while keeping the LOW Gain edit made before.
    controller->importPresetXml (element);
    EXPECT_NEAR (param (midBandGain).getValue(), -4.0, 1e-5);
    EXPECT_EQ (controller->getDataString ("CUSTOM_MODEL_German_NAME"), "Mine");

    ASSERT_TRUE (controller->undo());
    EXPECT_NEAR (param (midBandGain).getValue(), 0.0, 1e-5);
    EXPECT_NEAR (param (lowBandGain).getValue(), 6.0, 1e-5);
    EXPECT_EQ (controller->getDataString ("CUSTOM_MODEL_German_NAME"), "");

    ASSERT_TRUE (controller->redo());
    EXPECT_EQ (controller->getDataString ("CUSTOM_MODEL_German_NAME"), "Mine");

    juce::XmlElement exported ("X");
    // The export writes parameter values as attributes, here "-4.0", and adds no "logical" child.
    controller->exportPresetXml (exported);
    EXPECT_EQ (exported.getStringAttribute ("midBandGainParam"), "-4.0");
    EXPECT_EQ (exported.getChildByName ("logical"), nullptr);
}

// A revert, a revert to the Default or a paste that finds the preset as it would leave
// it changes nothing, and leaves no step for Undo to do nothing with.
TEST_F (ParamControllerTest, APresetActionThatChangesNothingLeavesNoUndoStep)
{
    // Filled by the paste case's prepare and read by its run, so the paste imports exactly what
    // that preset exported.
    juce::XmlElement copied ("preset");
    const struct
    {
        const char* action;
        std::function<void()> prepare, run;
    } cases[] = {
        { "revert of a factory preset", [&] { controller->selectPreset (2); },
          [&] { controller->revertCurrentPreset(); } },
        { "revert of a user preset", [&] { controller->saveAsUserPreset (20, "Mine"); },
          [&] { controller->revertCurrentPreset(); } },
        { "revert to the Default", [&] { controller->overwriteDefaultPreset(); },
          [&] { controller->revertDefaultPreset(); } },
        { "paste of the preset as it is",
          [&]
          {
              controller->selectPreset (3);
              controller->exportPresetXml (copied);
          },
          [&] { controller->importPresetXml (copied); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.action);
        SetUp();
        // prepare leaves the preset exactly as run would leave it; 5000 ms later run must not
        // change the count.
        c.prepare();
        now += 5000;
        const auto before = history().undoCount();
        c.run();
        EXPECT_EQ (history().undoCount(), before);
        TearDown();
    }
    SetUp();
}

// Reverting the Default from another preset moves to the Default; undo takes the user
// back to the preset they were on, as they left it, and leaves the Default's name alone.
TEST_F (ParamControllerTest, UndoOfRevertingTheDefaultFromAnotherPresetGoesBackToIt)
{
    edit (outGain, 4.0);
    // The Default now holds the outGain edit, which makes revertDefaultPreset below act on a
    // stored Default.
    controller->overwriteDefaultPreset();
    ASSERT_TRUE (controller->hasStoredDefault());

    const auto defaultQuality = param (quality).getValue();
    controller->selectPreset (2);
    now += 5000;
    edit (lowBandGain, 6.0);
    now += 5000;
    edit (quality, 1.0);   // kept by preset switches, taken from the Default by its revert
    controller->revertDefaultPreset();
    // From slot 2, the revert moves to slot 0 and takes quality from the Default, replacing the
    // value 1 set on slot 2.
    EXPECT_EQ (manager().getCurrentSlot(), 0);
    EXPECT_NEAR (param (outGain).getValue(), 0.0, 1e-5);
    EXPECT_EQ (param (quality).getValue(), defaultQuality);

    // Undo returns to slot 2 with its LOW Gain edit and quality 1 as they were, and the Default
    // keeps its name.
    ASSERT_TRUE (controller->undo());
    EXPECT_EQ (manager().getCurrentSlot(), 2);
    EXPECT_EQ (controller->getPresetName (0), "Default");
    EXPECT_NEAR (param (lowBandGain).getValue(), 6.0, 1e-5);
    EXPECT_NEAR (param (outGain).getValue(), 0.0, 1e-5);
    EXPECT_EQ (param (quality).getValue(), 1.0);

    // Redo repeats the move: slot 0 again, with the Default's values.
    ASSERT_TRUE (controller->redo());
    EXPECT_EQ (manager().getCurrentSlot(), 0);
    EXPECT_EQ (controller->getCurrentPresetName(), "Default");
    EXPECT_NEAR (param (lowBandGain).getValue(), 0.0, 1e-5);
    EXPECT_EQ (param (quality).getValue(), defaultQuality);
}

// Save As and saving over the Default move to another preset; undo of what was done
// on the preset the user came from acts on that preset again, not on the saved one.
TEST_F (ParamControllerTest, UndoAfterASaveThatMovedToAnotherPresetActsOnThePresetLeft)
{
    for (const bool asDefault : { false, true })
    {
        SCOPED_TRACE (asDefault ? "saved over the Default" : "saved as a new preset");
        SetUp();

        // "First" goes into a free user slot, and its rename after 5000 ms is the step undone
        // later on.
        controller->saveAsUserPreset (controller->findFreeUserPresetSlot(), "First");
        const int first = manager().getCurrentSlot();
        now += 5000;
        controller->renameCurrentPreset ("Renamed");

        if (asDefault)
            controller->overwriteDefaultPreset();
        else
            controller->saveAsUserPreset (controller->findFreeUserPresetSlot(), "Second");
        const int saved = manager().getCurrentSlot();
        const auto savedName = controller->getPresetName (saved);
        ASSERT_NE (saved, first);

        // Every step is undone; the preset saved last must keep its name, which shows the undo of
        // the rename acted on "First" and not on the saved preset.
        while (controller->undo())
        {
        }
        EXPECT_EQ (controller->getPresetName (saved), savedName);

        TearDown();
    }
}

// Save As takes the edits into the new preset and returns the preset left to its saved
// form: undo goes back to that preset as the user left it, so that every further undo
// takes back one edit made there; an unedited preset needs no step of its own.
TEST_F (ParamControllerTest, UndoOfSaveAsBringsBackThePresetLeftAsItWas)
{
    for (const bool deleteSaved : { false, true })
    {
        SCOPED_TRACE (deleteSaved ? "saved preset deleted" : "saved preset kept");
        SetUp();

        controller->selectPreset (3);
        now += 5000;
        edit (lowBandGain, 6.0);
        now += 5000;
        // Save As moves to slot 20 with the edit and returns slot 3 to its stored form, which the
        // check of slot 3's stored value shows.
        controller->saveAsUserPreset (20, "Mine");
        ASSERT_EQ (manager().getCurrentSlot(), 20);
        EXPECT_NEAR (manager().getSlot (3).getValue (lowBandGain), 0.0, 1e-5);

        // Deleting the saved preset returns to slot 3 as undoing the save does, so both branches
        // share the checks below.
        if (deleteSaved)
            controller->deleteCurrentUserPreset();
        else
            ASSERT_TRUE (controller->undo());
        EXPECT_EQ (manager().getCurrentSlot(), 3);
        EXPECT_NEAR (param (lowBandGain).getValue(), 0.0, 1e-5);

        // The first undo in slot 3 brings back the preset as the user left it, with the 6 dB edit,
        // and the next takes back that edit itself.
        ASSERT_TRUE (controller->undo());
        EXPECT_EQ (manager().getCurrentSlot(), 3);
        EXPECT_NEAR (param (lowBandGain).getValue(), 6.0, 1e-5);
        EXPECT_EQ (controller->getCurrentPresetName(), "PRST003");

        ASSERT_TRUE (controller->undo());
        EXPECT_NEAR (param (lowBandGain).getValue(), 0.0, 1e-5);

        if (! deleteSaved)
        {
            // Redoing everything ends in slot 20 with the edit, as after the save; this is checked
            // only where the saved preset was kept.
            while (controller->redo())
            {
            }
            EXPECT_EQ (manager().getCurrentSlot(), 20);
            EXPECT_NEAR (param (lowBandGain).getValue(), 6.0, 1e-5);
        }

        TearDown();
    }

    SetUp();
    controller->selectPreset (4);
    const auto before = history().undoCount();
    // Slot 4 was not edited, so Save As from it records the single step of the save.
    controller->saveAsUserPreset (21, "Unedited");
    EXPECT_EQ (history().undoCount(), before + 1);
}

// Save As and saving over the Default leave the user on the preset just written, with
// nothing in it to revert.
TEST_F (ParamControllerTest, APresetJustSavedIsNotModified)
{
    for (const bool asDefault : { false, true })
    {
        SCOPED_TRACE (asDefault ? "saved over the Default" : "saved as a new preset");
        SetUp();
        controller->selectPreset (3);
        edit (lowBandGain, 6.0);
        ASSERT_TRUE (controller->getPresetModified());

        // Both kinds of save move away from slot 3 and leave the new current preset unmodified.
        if (asDefault)
            controller->overwriteDefaultPreset();
        else
            controller->saveAsUserPreset (controller->findFreeUserPresetSlot(), "Mine");

        EXPECT_NE (manager().getCurrentSlot(), 3);
        EXPECT_FALSE (controller->getPresetModified());
        TearDown();
    }
    SetUp();
}

// A revert to the stored Default, from the Default or from another preset, leaves the
// Default as stored: nothing in it is left to revert.
TEST_F (ParamControllerTest, APresetRevertedToTheDefaultIsNotModified)
{
    edit (outGain, 4.0);
    controller->overwriteDefaultPreset();

    for (const int from : { 0, 3 })
    {
        SCOPED_TRACE ("reverted from slot " + std::to_string (from));
        // The loop runs from the Default and from slot 3; each edit is undone by the revert, which
        // lands in slot 0 unmodified.
        controller->selectPreset (from);
        edit (lowBandGain, 6.0);
        ASSERT_TRUE (controller->getPresetModified());

        controller->revertDefaultPreset();
        EXPECT_EQ (manager().getCurrentSlot(), 0);
        EXPECT_NEAR (param (lowBandGain).getValue(), 0.0, 1e-5);
        EXPECT_FALSE (controller->getPresetModified());
    }
}

TEST_F (ParamControllerTest, ABOperationsAreUndoable)
{
    // The copy while linked only unlinks A and B, so its undo text speaks of a revert, and after
    // it the manager is no longer linked.
    controller->copyAToB();   // linked: undo only re-links
    EXPECT_TRUE (controller->getABEqual());
    EXPECT_EQ (controller->getUndoText(), "Revert A>B to initial state");
    EXPECT_FALSE (manager().isLinked());

    edit (outGain, 3.0);
    // B still holds the copy of A from before the 3.0 edit, so after the switch outGain reads 0.
    controller->switchToB();
    EXPECT_TRUE (manager().isBActive());
    EXPECT_NEAR (param (outGain).getValue(), 0.0, 1e-5);
    EXPECT_EQ (controller->getUndoText(), "Restore A/B back to A");

    edit (outGain, -5.0);
    // B is active with -5, so the copy overwrites A's 3.0 with -5.
    controller->copyBToA();   // A held 3.0
    EXPECT_EQ (controller->getUndoText(), "Restore overwritten values by copy B>A operation");
    EXPECT_NEAR (manager().getStateA().getValue (outGain), -5.0, 1e-5);

    // Undo of the copy restores A's 3.0 while the active B keeps -5.
    ASSERT_TRUE (controller->undo());
    EXPECT_NEAR (manager().getStateA().getValue (outGain), 3.0, 1e-5);
    EXPECT_NEAR (param (outGain).getValue(), -5.0, 1e-5);

    now += 5000;
    // Two more undos: first the -5 edit made on B, then the switch, leaving A active with its 3.0.
    ASSERT_TRUE (controller->undo());   // the edit to -5
    ASSERT_TRUE (controller->undo());   // the switch
    EXPECT_FALSE (manager().isBActive());
    EXPECT_NEAR (param (outGain).getValue(), 3.0, 1e-5);
}

// The editor shows the other A/B button, and disables the copy buttons while A and B
// are equal, only with its next frame: a second click before it repeats a switch or a
// copy that can change nothing, and must leave no step for Undo to do nothing with.
TEST_F (ParamControllerTest, AnABSwitchOrCopyThatChangesNothingLeavesNoUndoStep)
{
    // After the copy A and B are equal but unlinked; the edit then makes them differ.
    controller->copyAToB();   // unlinked, equal
    edit (outGain, 3.0);
    now += 5000;

    const struct
    {
        const char* step;
        std::function<void()> action;
        bool addsStep;
    } steps[] = { { "switch to B", [&] { controller->switchToB(); }, true },
                  { "switch to B again", [&] { controller->switchToB(); }, false },
                  { "switch to A", [&] { controller->switchToA(); }, true },
                  { "switch to A again", [&] { controller->switchToA(); }, false },
                  { "copy A to B", [&] { controller->copyAToB(); }, true },
                  { "copy A to B again", [&] { controller->copyAToB(); }, false } };

    // Each action is done twice in a row; only the first of each pair may add a step, the repeat
    // changes nothing.
    for (const auto& s : steps)
    {
        const auto before = history().undoCount();
        s.action();
        EXPECT_EQ (history().undoCount(), before + (s.addsStep ? 1 : 0)) << s.step;
    }

    EXPECT_FALSE (manager().isBActive());
    // The switches leave A active, and the copy of A put 3.0 into B.
    EXPECT_NEAR (manager().getStateB().getValue (outGain), 3.0, 1e-5);
    ASSERT_TRUE (controller->undo());   // the copy: B back to 0
    EXPECT_NEAR (manager().getStateB().getValue (outGain), 0.0, 1e-5);
    ASSERT_TRUE (controller->undo());   // the switch to A
    EXPECT_TRUE (manager().isBActive());
}

// The editor hides the copy onto the active state only with its next frame, so a copy
// clicked right after a switch copies onto the state just switched to. Its undo and redo
// took what that state held from its stored copy, which only a switch or a copy brings
// up to date: an edit made there was lost, and once the copy was redone Undo brought
// back the other state's values.
TEST_F (ParamControllerTest, UndoOfACopyOntoTheActiveStateBringsBackWhatItHeld)
{
    // toB copies A onto B right after switching to B, otherwise B onto A right after switching to
    // A; editedThere also edits the state switched to before the copy.
    for (const bool toB : { true, false })
    {
        for (const bool editedThere : { false, true })
        {
            SCOPED_TRACE (toB ? "A to B" : "B to A");
            SCOPED_TRACE (editedThere ? "edited after the switch" : "right after the switch");
            SetUp();
            controller->copyAToB();   // unlinked, equal
            if (! toB)
                controller->switchToB();
            now += 5000;
            edit (outGain, 3.0);   // the state to copy
            now += 5000;

            if (toB)
                controller->switchToB();
            else
                controller->switchToA();
            if (editedThere)
                edit (outGain, -2.0);
            // What the active state holds just before the copy: its value from before the edit to
            // 3, or -2 when edited there; every undo must bring this back.
            const auto held = param (outGain).getValue();

            if (toB)
                controller->copyAToB();
            else
                controller->copyBToA();

            // Undo, redo, undo in turn: the active state stays the one switched to, reading held
            // after each undo and 3.0, the copied value, after the redo.
            for (const bool undone : { true, false, true })
            {
                EXPECT_TRUE (undone ? controller->undo() : controller->redo());
                EXPECT_EQ (manager().isBActive(), toB);
                EXPECT_NEAR (param (outGain).getValue(), undone ? held : 3.0, 1e-5);
            }
            TearDown();
        }
    }
    SetUp();
}

TEST_F (ParamControllerTest, DeletingAFactoryPresetDoesNothing)
{
    controller->selectPreset (4);
    const auto count = history().undoCount();
    // Slot 4 is a factory preset: it stays current and no entry is added.
    controller->deleteCurrentUserPreset();
    EXPECT_EQ (manager().getCurrentSlot(), 4);
    EXPECT_EQ (history().undoCount(), count);
}

TEST_F (ParamControllerTest, DeletingAUserPresetForgetsItsHistory)
{
    // The steps: a switch from 0 to 3, a save moving from 3 into 21, a switch to 5, a switch back
    // to 21, an edit, then a rename.
    controller->selectPreset (3);
    controller->saveAsUserPreset (21, "Keeper");
    ASSERT_EQ (manager().getCurrentSlot(), 21);
    ASSERT_TRUE (manager().slotExists (21));

    controller->selectPreset (5);
    controller->selectPreset (21);
    edit (lowBandGain, 2.0);
    now += 5000;
    controller->renameCurrentPreset ("Renamed");
    controller->deleteCurrentUserPreset();

    // Back to the preset the user came from. What was done in the deleted one goes,
    // and so does the switch from it to 5 and the switch from 5 into it; the save
    // that moved from 3 into it stays as the way back to 3.
    EXPECT_EQ (manager().getCurrentSlot(), 5);
    EXPECT_FALSE (manager().slotExists (21));
    std::vector<int> presets;
    // Preset switches appear as the slot they go back to and any other kind as its negated kind,
    // so {0, 3} means two switch steps remain, returning to 0 and then to 3, and nothing else.
    for (const auto& e : entries())
        presets.push_back (e.kind == undoKindPresetSwitch ? e.presetIndex : -e.kind);
    EXPECT_EQ (presets, (std::vector<int> { 0, 3 }));
    EXPECT_FALSE (controller->canRedo());

    ASSERT_TRUE (controller->undo());
    EXPECT_EQ (manager().getCurrentSlot(), 3);
    ASSERT_TRUE (controller->undo());
    EXPECT_EQ (manager().getCurrentSlot(), 0);
    // After the deletion slot 20 is again the first free user slot.
    EXPECT_EQ (controller->findFreeUserPresetSlot(), 20);
    EXPECT_EQ (controller->getUserPresetCount(), 10);
}

//==============================================================================
TEST_F (ParamControllerTest, StateRestoresUndoOnlyWhileUndoChangedIsSet)
{
    // Two steps, an edit and a preset switch, go into the written state.
    edit (lowBandGain, 2.0);
    now += 5000;
    controller->selectPreset (6);

    juce::XmlElement state ("Vennbrook");
    controller->writeState (state);
    ASSERT_NE (state.getChildByName ("undo"), nullptr);

    ParamController other (makeProductParamManager(), settingsName, [this] { return now; });
    // other has no undo change of its own, so the written history is not read, though the preset
    // slot is.
    other.readState (state);
    EXPECT_TRUE (other.getUndoHistory().isEmpty());
    EXPECT_EQ (other.getParamManager().getCurrentSlot(), 6);

    other.setParameterFromEditor (outGain, 0.9);   // sets undoChanged
    other.readState (state);
    // With other's own edit setting the flag, the history is read: 3 counts the two written steps
    // and that edit.
    EXPECT_EQ (other.getUndoHistory().undoCount(), 3);
    EXPECT_TRUE (other.getUndoChanged());
}

TEST_F (ParamControllerTest, SampleRateMarksRateDependentParameters)
{
    // All marks are cleared, so afterwards only what the sample rate change sets can be seen.
    manager().markAllChanged (0);
    for (int i = 0; i < parameterCount; ++i)
        param (i).testAndClearChanged (0xffffffff);

    // A new rate marks the frequency parameters for the engine but not a gain; the same rate again
    // marks nothing.
    controller->setSampleRate (48000.0);
    EXPECT_TRUE (param (lowBandFreq).isChanged (Parameter::changedEngine));
    EXPECT_TRUE (param (hpFreq).isChanged (Parameter::changedEngine));
    EXPECT_FALSE (param (lowBandGain).isChanged (Parameter::changedEngine));

    param (lowBandFreq).testAndClearChanged (0xffffffff);
    controller->setSampleRate (48000.0);
    EXPECT_FALSE (param (lowBandFreq).isChanged (Parameter::changedEngine));
}

TEST_F (ParamControllerTest, ShortcutsAreIndexGuarded)
{
    edit (highBandGain, -6.0);
    // The first call returns the engine mark set by the edit and clears it, so the second returns
    // false.
    EXPECT_TRUE (controller->testAndClearChanged (highBandGain, Parameter::changedEngine));
    EXPECT_FALSE (controller->testAndClearChanged (highBandGain, Parameter::changedEngine));

    controller->markChanged (highBandGain, Parameter::changedEngine);
    // 0.501187 is 10^(-6/20), the -6 dB edit as a linear gain, and taking it clears the engine
    // mark set just before.
    EXPECT_NEAR (controller->takeDisplayValue (highBandGain), 0.501187, 1e-6);
    EXPECT_FALSE (param (highBandGain).isChanged (Parameter::changedEngine));

    EXPECT_EQ (controller->getParameterText (mode, 2.0), "Sum");
    EXPECT_EQ (controller->getMinInt (midBandFreq), 100);
    EXPECT_EQ (controller->getMaxInt (midBandFreq), 10000);
    EXPECT_EQ (controller->getValueAsInt (mode), 1);
    EXPECT_FALSE (controller->getValueAsBool (bypass));
    // Out-of-range indices, -3 and 500, give these fixed results instead of reading outside the
    // parameters.
    EXPECT_EQ (controller->takeValueAsInt (-3), 0);
    EXPECT_EQ (controller->getMaxInt (500), 1);

    float normalised = -1.0f;
    // "18" converts to normalised 1, the top of outGain's range, written through the reference
    // argument.
    EXPECT_TRUE (controller->textToNormalised (outGain, "18", normalised));
    EXPECT_FLOAT_EQ (normalised, 1.0f);

    controller->setParameterRange (lowBandGain, -12.0, 12.0, 0.0);
    EXPECT_EQ (param (lowBandGain).getMax(), 12.0);
}

//==============================================================================
TEST_F (ParamControllerTest, SettingsAreReadAndWrittenOnlyWhenChanged)
{
    juce::String value ("unset");
    // A setting never written returns false and leaves the passed value untouched.
    EXPECT_FALSE (controller->getSetting ("rendering", "always_highest_quality", "", value));
    EXPECT_EQ (value, "unset");

    controller->setSetting ("rendering", "always_highest_quality", "no");
    const auto file = controller->getSettingsFile();
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (controller->getSettingWithReload ("rendering", "always_highest_quality", value));
    EXPECT_EQ (value, "no");
    // The key "missing" does not exist, yet the value is found under the third name, with the
    // section written in capitals.
    EXPECT_TRUE (controller->getSetting ("RENDERING", "missing", "always_highest_quality", value));

    // Called once to take any change already seen, so the two calls below report only the writes
    // after it.
    controller->settingsChangedSinceLastLook();
    const auto stamp = FileStamp::of (file);
    const auto counter = SharedSettings::getChangeCounter();

    // Writing the value already stored leaves the file's stamp and the shared change counter as
    // they were: nothing is written.
    controller->setSetting ("rendering", "always_highest_quality", "no");
    EXPECT_EQ (FileStamp::of (file), stamp);
    EXPECT_EQ (SharedSettings::getChangeCounter(), counter);
    EXPECT_FALSE (controller->settingsChangedSinceLastLook());

    controller->setSetting ("rendering", "always_highest_quality", "yes");
    // A new value is reported once; the next look finds nothing new.
    EXPECT_TRUE (controller->settingsChangedSinceLastLook());
    EXPECT_FALSE (controller->settingsChangedSinceLastLook());
}

TEST_F (ParamControllerTest, SnapSettingOverridesTheSpec)
{
    // With no stored snap setting the values come from the spec string passed.
    controller->setSnapValues (lowBandGain, "-6,0,6", true);
    EXPECT_EQ (*param (lowBandGain).getSnapValues(), (std::vector<double> { -18, -6, 0, 6, 18 }));

    controller->setSetting ("snap", "lowBandGainParam", "");
    // Once the "snap" section holds a value for this parameter it overrides the spec, even an
    // empty one.
    controller->setSnapValues (lowBandGain, "-6,0,6", true);
    EXPECT_EQ (*param (lowBandGain).getSnapValues(), (std::vector<double> { 18 }));

    // With the last argument false the stored setting is not consulted and the spec's five values
    // come back.
    controller->setSnapValues (lowBandGain, "-6,0,6", false);
    EXPECT_EQ (param (lowBandGain).getSnapValues()->size(), 5u);
}

TEST_F (ParamControllerTest, HostileUndoStateCanBeWalkedSafely)
{
    controller->setParameterFromEditor (outGain, 0.25);   // undoChanged: the state's history is read

    // Malformed records: indices outside the parameters, a huge count, an unknown kind, a slot
    // outside the bank, an unknown data key and a value far outside 0..1.
    auto state = juce::parseXML ("<Vennbrook><undo>"
                                 "<ui op='2' pi='99'/>"
                                 "<ui op='8' n='2000000000' p0='3' v0='0.5' p1='700' v1='0.5'/>"
                                 "<ui op='1' pi='5000' nv='0.7'/>"
                                 "<ui op='3' ab='1' pn='Foreign'/>"
                                 "<ui op='9'><sp CUSTOM_MODEL_Soviet_NAME='Theirs' UNKNOWN='x'/></ui>"
                                 "<ui op='42'/>"
                                 "<ui op='5' ab='0' pvl0='1e300' pvl3='-7'/>"
                                 "</undo></Vennbrook>");
    controller->readState (*state);
    // Eight counts the seven records read plus the outGain edit made before, which is oldest;
    // walking from the newest, texts[1] is the op 42 record, texts[4] the op 1 and texts[5] the op
    // 8.
    ASSERT_EQ (history().undoCount(), 8);

    std::vector<juce::String> texts;
    while (controller->canUndo())
    {
        texts.push_back (controller->getUndoText());
        ASSERT_TRUE (controller->undo());
    }

    ASSERT_EQ (texts.size(), 8u);
    EXPECT_EQ (texts[1], "");   // the unknown kind
    EXPECT_EQ (texts[4], "Change \"invalid\" parameter value back to 1");
    EXPECT_EQ (texts[5], "Change \"MID Gain\" to 0.0 dB and \"invalid\" to 1");
    EXPECT_EQ (controller->getDataString ("CUSTOM_MODEL_Soviet_NAME"), "Theirs");
    EXPECT_EQ (controller->getDataString ("UNKNOWN"), "");
    EXPECT_EQ (manager().getCurrentSlot(), 0);   // the slot outside the bank read as absent

    // Redoing every step must also go through without fault; each redo leaves a readable undo
    // text.
    while (controller->redo())
        EXPECT_NE (controller->getUndoText(), juce::String ("x"));

    EXPECT_EQ (history().undoCount(), 8);
    // Redoing the op 9 record takes the data string it set away again.
    EXPECT_EQ (controller->getDataString ("CUSTOM_MODEL_Soviet_NAME"), "");

    // After every record has been undone and redone, each parameter's normalised value still lies
    // within 0..1.
    for (int i = 0; i < parameterCount; ++i)
    {
        EXPECT_GE (param (i).getNormalisedValue(), 0.0f) << i;
        EXPECT_LE (param (i).getNormalisedValue(), 1.0f) << i;
    }
}

// The EQ model's delivery reads the custom model from the data strings: texts that
// change while the model's value stays (an A/B switch between two states of one model,
// the undo of data strings a state brought) mark it for the engine, and only for it.
TEST_F (ParamControllerTest, DataStringsChangedUnderAnUnchangedModelMarkItForTheEngine)
{
    const juce::String key ("CUSTOM_MODEL_British_EXPRESSION");
    auto& model = param (eqModel);
    // Each check first requires that the host flag was not set, then takes the engine mark, so a
    // second call sees only later marks.
    const auto takeEngineMark = [&]
    {
        EXPECT_FALSE (model.isChanged (Parameter::changedHost));
        return model.testAndClearChanged (Parameter::changedEngine);
    };

    controller->copyAToB();   // A and B no longer linked
    controller->switchToB();
    {
        // The data strings are merged under the controller's lock, as its other paths change them;
        // the model's value does not change.
        const juce::ScopedLock lock (controller->getLock());
        manager().mergeDataStrings ({ { key, "filter(band, unity())" } });
    }
    EXPECT_TRUE (takeEngineMark());

    // A does not hold the text, so the switch changes the texts and marks the model; so does the
    // switch back to B.
    controller->switchToA();
    EXPECT_EQ (manager().getDataString (key), juce::String());
    EXPECT_TRUE (takeEngineMark());
    controller->switchToB();
    EXPECT_TRUE (takeEngineMark());
    controller->switchToB();   // the same texts again
    EXPECT_FALSE (takeEngineMark());

    // A data strings record pushed by hand, whose undo writes its text back, changes the texts
    // under the same model and so marks it.
    auto restored = history().makeRecord (undoKindDataStrings);
    restored.dataStrings = { { key, "filter(band, peak(gain, 1, freq))" } };
    history().push (restored);
    ASSERT_TRUE (controller->undo());
    EXPECT_EQ (manager().getDataString (key), restored.dataStrings[key]);
    EXPECT_TRUE (takeEngineMark());
}
