// The preset bank, A/B states and the state XML, seen through the product's parameters.

#include "params/presets/ParamManager.h"
#include "params/settings/SharedSettings.h"
#include "tests/params/product_params_support.h"

#include <gtest/gtest.h>

using namespace product_params;

namespace
{
// Single-line XML with no header lets whole states be compared as strings.
juce::String oneLine (const juce::XmlElement& element)
{
    return element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

// A null parse records a failure that names the offending text.
std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    auto element = parseOutsideXml (text);
    EXPECT_NE (element, nullptr) << text;
    return element;
}

// Writes the manager's full state under the product's root element and flattens it, so two
// managers with equal state give equal strings.
juce::String stateOf (ParamManager& manager)
{
    juce::XmlElement root ("VBKKELLustreEQ");
    manager.writeState (root);
    return oneLine (root);
}

double valueOf (const ParamManager& manager, int index) { return manager.getParam (index).getValue(); }

// Three factory presets in the embedded form: values inside a `Vennbrook` child.
std::unique_ptr<juce::XmlElement> factoryPresets()
{
    // These entries carry no _No_ numbers, so they fill slots 0, 1 and 2 in order, as the later
    // slot-name and slot-value checks show.
    return parse ("<presets>"
                  "<preset _Name_=\"Default\"><Vennbrook lowBandFreqParam=\"85\" midBandFreqParam=\"2500\""
                  " highBandFreqParam=\"10000\" autoGainParam=\"On\" qualityParam=\"Full\"/></preset>"
                  "<preset _Name_=\"Bright\"><Vennbrook highBandGainParam=\"3.0\" qualityParam=\"Live\"/></preset>"
                  "<preset _Name_=\"Warm\"><Vennbrook lowBandGainParam=\"4.0\" eqModelParam=\"Soviet\"/></preset>"
                  "</presets>");
}
}

TEST (ParamManagerTest, SlotNumbersMapBothWays)
{
    const auto manager = makeProductParamManager();
    // Slots 0..19 are numbers 1..20 and slots 20..29 are numbers 1000..1009.
    const std::pair<int, int> table[] = { { 0, 1 }, { 19, 20 }, { 20, 1000 }, { 29, 1009 } };
    for (const auto& [slot, number] : table)
    {
        EXPECT_EQ (manager->slotToNumber (slot), number);
        EXPECT_EQ (manager->numberToSlot (number), slot);
    }
    // numberToSlot does not bound its result by the bank: 999 gives slot 998, which
    // readPresetsElement later skips. Number 0 gives -1.
    EXPECT_EQ (manager->numberToSlot (999), 998);
    EXPECT_EQ (manager->numberToSlot (0), -1);
    for (int number = 21; number <= 30; ++number)
        EXPECT_EQ (manager->numberToSlot (number), number - 1);
}

TEST (ParamManagerTest, PresetEntriesNamingNoSlotAreSkipped)
{
    auto manager = makeProductParamManager();
    // These entries are in flat form, with values as attributes of the preset element itself.
    // Numbers 999, 0 and 1010 map outside the 30 slots, and the extreme negative and overflowing
    // numbers must not wrap into one.
    const auto presets = parse ("<presets>"
                                "<preset _No_=\"999\" _Name_=\"outside\" lowBandGainParam=\"5.0\"/>"
                                "<preset _No_=\"0\" _Name_=\"zero\" lowBandGainParam=\"5.0\"/>"
                                "<preset _No_=\"1010\" _Name_=\"beyond\" lowBandGainParam=\"5.0\"/>"
                                "<preset _No_=\"-2147483648\" _Name_=\"negative\"/>"
                                "<preset _No_=\"99999999999999999999\" _Name_=\"huge\"/>"
                                "<preset _No_=\"1009\" _Name_=\"last\" lowBandGainParam=\"5.0\"/>"
                                "</presets>");
    // The result lists only the slots actually read; here that is slot 29, from number 1009.
    EXPECT_EQ (manager->readPresetsElement (*presets, false), std::vector<int> { 29 });
    EXPECT_EQ (manager->getSlotName (29), "last");
    EXPECT_EQ (manager->getSlot (29).getValue (lowBandGain), 5.0);
    for (int slot = 0; slot < 29; ++slot)
        EXPECT_FALSE (manager->getSlot (slot).exists()) << slot;
}

TEST (ParamManagerTest, SlotsStartWithTheirPlaceholderNames)
{
    const auto manager = makeProductParamManager();
    // Slot 0 is "Default", factory slots are named PRST with their slot number, and user slots are
    // named USER counted from 1. An index outside 0..29 gives an empty name.
    EXPECT_EQ (manager->getSlotName (0), "Default");
    EXPECT_EQ (manager->getSlotName (1), "PRST001");
    EXPECT_EQ (manager->getSlotName (19), "PRST019");
    EXPECT_EQ (manager->getSlotName (20), "USER001");
    EXPECT_EQ (manager->getSlotName (29), "USER010");
    EXPECT_EQ (manager->getSlotName (30), "");
    EXPECT_EQ (manager->getSlotName (-1), "");
}

TEST (ParamManagerTest, FreshStateHoldsValuesLogicalAndLinkedStates)
{
    auto manager = makeProductParamManager();
    const auto state = stateOf (*manager);

    // Top-level attributes hold display texts such as "Off", "Shelf" and one-decimal gains. The
    // logical child repeats the values as plain numbers (80.0).
    EXPECT_TRUE (state.startsWith (
        "<VBKKELLustreEQ lowBandGainParam=\"0.0\" lowBandFreqParam=\"80\" lowBandShapeParam=\"Shelf\""
        " midBandGainParam=\"0.0\" midBandFreqParam=\"500\" highBandGainParam=\"0.0\" highBandFreqParam=\"12000\""
        " highBandShapeParam=\"Shelf\" eqModelParam=\"American\" eqSatParam=\"Off\" hpFreqParam=\"Off\""
        " outSatModelParam=\"Linear\" outSatDriveParam=\"6.0\" outGainParam=\"0.0\" bypassParam=\"Off\""
        " modeParam=\"Stereo\" lowBandBypassParam=\"Off\" midBandBypassParam=\"Off\" highBandBypassParam=\"Off\""
        " autoGainParam=\"Off\" qualityParam=\"Full\"><logical lowBandGainParam=\"0.0\" lowBandFreqParam=\"80.0\""))
        << state;
    // The active preset is stored as its number, not its slot. A fresh B is marked linked to A.
    EXPECT_TRUE (state.endsWith (
        "<presets active=\"1\"/><A _Active_=\"1\"/><B _Active_=\"0\" _Linked_=\"1\"/></VBKKELLustreEQ>"))
        << state;
    // No CUSTOM_MODEL_ attribute is written while no data string is set.
    EXPECT_FALSE (state.contains ("CUSTOM_MODEL_"));

    // Restoring into a fresh manager must reproduce the exact same string.
    const auto root = parse (state);
    auto restored = makeProductParamManager();
    restored->restoreState (*root);
    EXPECT_EQ (stateOf (*restored), state);
}

TEST (ParamManagerTest, StateRoundTripCarriesSlotsDataStringsAndUnlinkedStates)
{
    auto manager = makeProductParamManager();
    manager->getParam (lowBandGain).setValue (3.5, false);
    // Slot 4 is preset number 5, hence active="5", and the kept edit is written into the number-1
    // entry.
    manager->selectPreset (4, true);   // slot 0 keeps the edit and becomes modified
    manager->getParam (midBandFreq).setValue (1234.0, false);
    manager->mergeDataStrings ({ { "CUSTOM_MODEL_German_NAME", "Mine" } });
    manager->copyAToB();
    manager->getParam (outGain).setValue (-6.0, false);   // only A follows now
    // After the switch the live values belong to B, so B's element stays empty and A's element
    // carries A's values.
    manager->switchAB (true);

    const auto state = stateOf (*manager);
    EXPECT_TRUE (
        state.contains ("<presets active=\"5\"><preset _No_=\"1\" _Name_=\"Default\" lowBandGainParam=\"3.5\""))
        << state;
    EXPECT_TRUE (state.contains ("<A _Active_=\"0\" lowBandGainParam")) << state;
    EXPECT_TRUE (state.contains ("<B _Active_=\"1\"/>")) << state;
    EXPECT_FALSE (state.contains ("_Linked_"));

    auto restored = makeProductParamManager();
    restored->restoreState (*parse (state));
    EXPECT_EQ (stateOf (*restored), state);
    EXPECT_EQ (restored->getCurrentSlot(), 4);
    EXPECT_TRUE (restored->isBActive());
    EXPECT_FALSE (restored->isLinked());
    EXPECT_EQ (restored->getDataString ("CUSTOM_MODEL_German_NAME"), "Mine");
    EXPECT_EQ (valueOf (*restored, outGain), 0.0);
    EXPECT_EQ (restored->getSlot (0).getValue (lowBandGain), 3.5);

    // Switching back brings A's later edits into the live parameters.
    restored->switchAB (false);
    EXPECT_EQ (valueOf (*restored, outGain), -6.0);
    EXPECT_EQ (valueOf (*restored, midBandFreq), 1234.0);
}

TEST (ParamManagerTest, CopyAToBUnlinksAndRestoresBothStates)
{
    auto manager = makeProductParamManager();
    // copyAToB unlinks the states, so only A receives the highBandGain edit, and the written state
    // stores B's copy in its own element.
    manager->copyAToB();
    manager->getParam (highBandGain).setValue (4.0, false);

    const auto state = stateOf (*manager);
    EXPECT_TRUE (state.contains ("<B _Active_=\"0\" lowBandGainParam=\"0.0\"")) << state;
    EXPECT_FALSE (state.contains ("_Linked_"));

    auto restored = makeProductParamManager();
    restored->restoreState (*parse (state));
    EXPECT_FALSE (restored->isBActive());
    EXPECT_FALSE (restored->isLinked());
    EXPECT_EQ (valueOf (*restored, highBandGain), 4.0);
    EXPECT_FALSE (restored->isABEqual());
    restored->switchAB (true);
    EXPECT_EQ (valueOf (*restored, highBandGain), 0.0);
    restored->switchAB (false);
    EXPECT_EQ (valueOf (*restored, highBandGain), 4.0);
}

TEST (ParamManagerTest, SwitchingLinkedStatesChangesNothing)
{
    // While linked, edits reach both states, so switching shows the same values.
    auto manager = makeProductParamManager();
    manager->getParam (midBandGain).setValue (2.0, false);
    EXPECT_TRUE (manager->isLinked());
    manager->switchAB (true);
    EXPECT_EQ (valueOf (*manager, midBandGain), 2.0);
    EXPECT_TRUE (manager->isABEqual());
}

// Selecting a preset leaves quality at its current Full (0), even though the slot stores Live. A/B
// switching does carry quality.
TEST (ParamManagerTest, QualitySurvivesPresetSelectionButNotABSwitch)
{
    auto manager = makeProductParamManager();
    manager->loadFactoryPresets (*factoryPresets());
    EXPECT_EQ (manager->getSlot (1).getValue (quality), 2.0);   // "Bright" stores Live

    manager->selectPreset (1, true);
    EXPECT_EQ (valueOf (*manager, highBandGain), 3.0);
    EXPECT_EQ (valueOf (*manager, quality), 0.0);

    manager->copyAToB();
    manager->getParam (quality).setValue (1.0, false);   // A: Eco, B: Full
    manager->switchAB (true);
    EXPECT_EQ (valueOf (*manager, quality), 0.0);
    manager->switchAB (false);
    EXPECT_EQ (valueOf (*manager, quality), 1.0);
}

TEST (ParamManagerTest, FactoryPresetsBecomeTheDefaults)
{
    auto manager = makeProductParamManager();
    // Loading also applies slot 0 to the live parameters and makes its values the parameter
    // defaults ("On" becomes 1). Slot 3 has no factory entry and keeps its placeholder name.
    manager->loadFactoryPresets (*factoryPresets());
    EXPECT_EQ (valueOf (*manager, lowBandFreq), 85.0);
    EXPECT_EQ (manager->getParam (lowBandFreq).getDefault(), 85.0);
    EXPECT_EQ (manager->getParam (autoGain).getDefault(), 1.0);
    EXPECT_EQ (manager->getSlotName (2), "Warm");
    EXPECT_EQ (manager->getSlotName (3), "PRST003");
    EXPECT_FALSE (manager->isCurrentPresetModified());

    manager->getParam (lowBandGain).setValue (1.0, false);
    EXPECT_TRUE (manager->isCurrentPresetModified());
    // Reverting restores the slot's stored values and clears the modified state.
    manager->revertToStoredCopy();
    EXPECT_EQ (valueOf (*manager, lowBandGain), 0.0);
    EXPECT_FALSE (manager->isCurrentPresetModified());
}

TEST (ParamManagerTest, PartialPresetChangesOnlyWhatItNames)
{
    auto manager = makeProductParamManager();
    manager->loadFactoryPresets (*factoryPresets());
    manager->mergeDataStrings ({ { "CUSTOM_MODEL_American_NAME", "Kept" } });
    manager->getParam (midBandGain).setValue (-3.0, false);

    // _No_ 3 is slot 2. The _Partial_ attribute marks the slot as partial, and values it does not
    // name keep the slot's earlier "Warm" contents.
    const auto presets = parse ("<presets><preset _No_=\"3\" _Name_=\"Lift\" _Partial_=\"yes\""
                                " lowBandGainParam=\"6.0\" CUSTOM_MODEL_Soviet_NAME=\"Added\"/></presets>");
    manager->readPresetsElement (*presets, false);
    EXPECT_TRUE (manager->getSlot (2).isPartial());
    EXPECT_EQ (manager->getSlot (2).getValue (eqModel), 3.0);   // "Warm" values stay in the slot

    // Selecting a partial slot applies only the values it names, so midBandGain keeps -3 and
    // eqModel stays at its live 0. Its data strings are merged with the existing ones rather than
    // replacing them.
    manager->selectPreset (2, true);
    EXPECT_EQ (valueOf (*manager, lowBandGain), 6.0);
    EXPECT_EQ (valueOf (*manager, midBandGain), -3.0);
    EXPECT_EQ (valueOf (*manager, eqModel), 0.0);
    EXPECT_EQ (manager->getDataString ("CUSTOM_MODEL_American_NAME"), "Kept");
    EXPECT_EQ (manager->getDataString ("CUSTOM_MODEL_Soviet_NAME"), "Added");
}

TEST (ParamManagerTest, ImportOfAFullElementFallsBackToConstructionDefaults)
{
    auto manager = makeProductParamManager();
    manager->loadFactoryPresets (*factoryPresets());   // LOW Freq default becomes 85
    manager->getParam (lowBandFreq).setValue (200.0, false);
    manager->mergeDataStrings ({ { "CUSTOM_MODEL_German_NAME", "Gone" } });

    // A full element resets every value it does not name to the construction default (80), not the
    // factory default (85), and clears the data strings.
    manager->importPresetXml (*parse ("<x lowBandGainParam=\"2.5\"/>"));
    EXPECT_EQ (valueOf (*manager, lowBandGain), 2.5);
    EXPECT_EQ (valueOf (*manager, lowBandFreq), 80.0);
    EXPECT_EQ (manager->getParam (lowBandFreq).getDefault(), 85.0);   // defaults untouched
    EXPECT_EQ (manager->getDataString ("CUSTOM_MODEL_German_NAME"), "");

    manager->getParam (lowBandFreq).setValue (200.0, false);
    // A partial import changes only the values it names.
    manager->importPresetXml (*parse ("<x _Partial_=\"1\" midBandGainParam=\"-1.0\"/>"));
    EXPECT_EQ (valueOf (*manager, lowBandFreq), 200.0);
    EXPECT_EQ (valueOf (*manager, midBandGain), -1.0);
}

TEST (ParamManagerTest, ValuesFallBackToTheLogicalNumbers)
{
    auto manager = makeProductParamManager();
    // An attribute whose text cannot be read falls back to the logical child. Without a logical
    // number the construction default is used. A logical number applies even when no attribute
    // names the parameter.
    manager->importPresetXml (*parse ("<x lowBandFreqParam=\"fast\" midBandGainParam=\"nonsense\">"
                                      "<logical lowBandFreqParam=\"123.25\" highBandGainParam=\"-2.5\"/></x>"));
    EXPECT_EQ (valueOf (*manager, lowBandFreq), 123.25);
    EXPECT_EQ (valueOf (*manager, midBandGain), 0.0);
    EXPECT_EQ (valueOf (*manager, highBandGain), -2.5);
}

TEST (ParamManagerTest, ExportWithoutLogicalGivesTheStateCode)
{
    auto manager = makeProductParamManager();
    manager->mergeDataStrings ({ { "CUSTOM_MODEL_Soviet_EXPRESSION", "g*2" }, { "UNREGISTERED", "x" } });
    juce::XmlElement code ("Vennbrook");
    // Without logical numbers the export has no children: one attribute per parameter plus the one
    // data string with a registered key. The unregistered key was never stored.
    manager->exportPresetXml (code, false);
    EXPECT_EQ (code.getNumChildElements(), 0);
    EXPECT_EQ (code.getNumAttributes(), parameterCount + 1);
    EXPECT_EQ (code.getStringAttribute ("CUSTOM_MODEL_Soviet_EXPRESSION"), "g*2");
    EXPECT_EQ (manager->getDataString ("UNREGISTERED"), "");
}

TEST (ParamManagerTest, DataStringEditAloneMarksASlotModified)
{
    auto manager = makeProductParamManager();
    // A data string edit alone is enough for slot 0 to be saved as modified when another preset is
    // selected.
    manager->mergeDataStrings ({ { "CUSTOM_MODEL_British_EXPRESSION", "f+1" } });
    manager->selectPreset (1, true);
    EXPECT_TRUE (manager->getSlot (0).isModified());
    EXPECT_EQ (manager->getSlot (0).getDataStrings().at ("CUSTOM_MODEL_British_EXPRESSION"), "f+1");
    EXPECT_TRUE (stateOf (*manager).contains ("<preset _No_=\"1\" _Name_=\"Default\""));
}

TEST (ParamManagerTest, UnknownDataKeysReadEmptyAndAddNothing)
{
    auto manager = makeProductParamManager();
    EXPECT_EQ (manager->getDataString ("NOPE"), "");
    EXPECT_TRUE (manager->getDataStrings().empty());
    // Every registered key gets an entry, 104 of them, even though none is stored.
    EXPECT_EQ (manager->getDataStringsOfAllKeys().size(), 104u);
}

TEST (ParamManagerTest, RenamingDefaultWaitsForASelectedPreset)
{
    auto manager = makeProductParamManager();
    // Slot 0 cannot be renamed until it has been selected. A successful rename sets the flag that
    // takeDirty reads and clears. Repeating the same name, or using an index outside 0..29,
    // returns false.
    EXPECT_FALSE (manager->renameSlot (0, "Mine"));
    EXPECT_TRUE (manager->renameSlot (3, "Three"));
    EXPECT_TRUE (manager->takeDirty());
    EXPECT_FALSE (manager->renameSlot (3, "Three"));
    EXPECT_FALSE (manager->renameSlot (30, "Bad"));
    EXPECT_FALSE (manager->renameSlot (-1, "Bad"));

    manager->selectPreset (0, true);
    EXPECT_TRUE (manager->renameSlot (0, "Mine"));
}

TEST (ParamManagerTest, PreviousAndNextSkipUserSlotsThatDoNotExist)
{
    auto manager = makeProductParamManager();
    // Number 1002 is slot 22.
    manager->readPresetsElement (*parse ("<presets><preset _No_=\"1002\" _Name_=\"Mine\"/></presets>"), false);
    // Factory slots count as present even when empty, so from 19 the next preset skips user slots
    // 20 and 21, which do not exist.
    manager->selectPreset (19, true);
    EXPECT_EQ (manager->nextPresetIndex(), 22);
    EXPECT_TRUE (manager->selectNextPreset());
    EXPECT_EQ (manager->getCurrentSlot(), 22);
    EXPECT_FALSE (manager->hasNextPreset());
    EXPECT_FALSE (manager->selectNextPreset());
    EXPECT_EQ (manager->previousPresetIndex(), 19);

    manager->selectPreset (0, true);
    EXPECT_FALSE (manager->selectPreviousPreset());
    // Selecting slots outside 0..29 is ignored and the current slot stays 0.
    manager->selectPreset (30, true);
    manager->selectPreset (-5, true);
    EXPECT_EQ (manager->getCurrentSlot(), 0);
}

TEST (ParamManagerTest, ResetBankReturnsToTheDefaultPresetLinked)
{
    auto manager = makeProductParamManager();
    manager->loadFactoryPresets (*factoryPresets());
    manager->selectPreset (2, true);
    manager->copyAToB();
    // The reset returns to slot 0 with A active and linked, taking values from the stored factory
    // Default.
    manager->resetBankToStoredCopy();
    EXPECT_EQ (manager->getCurrentSlot(), 0);
    EXPECT_TRUE (manager->isLinked());
    EXPECT_FALSE (manager->isBActive());
    EXPECT_EQ (valueOf (*manager, lowBandFreq), 85.0);
    EXPECT_EQ (valueOf (*manager, lowBandGain), 0.0);
}

TEST (ParamManagerTest, HostileStateIsRefusedOrBounded)
{
    auto manager = makeProductParamManager();
    // Values that overflow, are NaN or infinite, or are readable but out of range are refused
    // rather than clamped, each falling back to its logical number or else the construction
    // default. The overflowing active number ends at the last slot, 29. Number 1000 is slot 20,
    // whose out-of-range gain is refused.
    manager->restoreState (
        *parse ("<VBKKELLustreEQ lowBandGainParam=\"1e400\" midBandGainParam=\"1e300\" highBandGainParam=\"nan\""
                " lowBandFreqParam=\"-inf\"><logical lowBandGainParam=\"1e999\" midBandGainParam=\"-4.0\"/>"
                "<presets active=\"99999999999999999999\"><preset _No_=\"-99999999999\" _Name_=\"x\"/>"
                "<preset _No_=\"1000\" _Name_=\"ok\" lowBandGainParam=\"1e308\"/></presets>"
                "<A _Active_=\"0\"/><B _Active_=\"1\"/></VBKKELLustreEQ>"));

    EXPECT_EQ (valueOf (*manager, lowBandGain), 0.0);   // construction default
    EXPECT_EQ (valueOf (*manager, midBandGain), -4.0);   // the logical number
    EXPECT_EQ (valueOf (*manager, highBandGain), 0.0);
    EXPECT_EQ (valueOf (*manager, lowBandFreq), 80.0);
    EXPECT_EQ (manager->getCurrentSlot(), 29);
    EXPECT_EQ (manager->getSlot (20).getValue (lowBandGain), 0.0);
    EXPECT_TRUE (manager->isBActive());
    // Written numbers never use exponent notation.
    EXPECT_FALSE (stateOf (*manager).contains ("e+"));
}

TEST (ParamManagerTest, UnstoredParametersAndAlternativeIds)
{
    // With a manager built by hand, every parameter must be set before initPresetSlots.
    ParamManager manager (2);
    // The first id in the '|'-separated list is the one written; the second is also read on
    // import.
    manager.setParam (0, std::make_unique<DecibelParameter> ("gainParam|oldGain", "Gain", "dB", -18, 18, 0, "", 0));
    manager.setParam (1, std::make_unique<DecibelParameter> ("meterParam", "Meter", "dB", -60, 0, -60, "", 0x400));
    manager.initPresetSlots();
    manager.getParam (1).setValue (-12.0, false);

    juce::XmlElement exported ("x");
    // The meter parameter, built with flag 0x400, is absent from the export.
    manager.exportPresetXml (exported, true);
    EXPECT_EQ (oneLine (exported), "<x gainParam=\"0.0\"><logical gainParam=\"0.0\"/></x>");

    // "bad" cannot be read under the alternative id, so its logical number -7.5 applies.
    manager.importPresetXml (*parse ("<x oldGain=\"bad\"><logical oldGain=\"-7.5\" meterParam=\"-3.0\"/></x>"));
    EXPECT_EQ (valueOf (manager, 0), -7.5);
    EXPECT_EQ (valueOf (manager, 1), -3.0);   // read, as every parameter is, but never written

    manager.getParam (1).setValue (-12.0, false);
    manager.importPresetXml (*parse ("<x gainParam=\"2.0\"/>"));
    EXPECT_EQ (valueOf (manager, 1), -12.0);   // a full element that lacks it keeps the current value
}
