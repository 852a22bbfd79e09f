// User presets in the product settings file: what the preset operations write, and
// what the bank takes from the file.

#include "params/presets/ParamManager.h"
#include "params/settings/MakerData.h"
#include "params/settings/SharedSettings.h"
#include "tests/params/product_params_support.h"
#include "tests/support/FreshHomeTest.h"
#include "tests/support/FullDisk.h"
#include "tests/support/OrdinaryUser.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <utility>

using namespace product_params;

using UserPresetsTest = FreshHomeTest;

namespace
{
const juce::String settingsName ("VBK KEL LustreEQ.conf");

juce::File settingsFile() { return juce::File (getMakerDataPath (settingsName)); }

std::unique_ptr<juce::XmlElement> readPresets()
{
    auto root = readOutsideXmlFile (settingsFile());
    if (root == nullptr)
        return nullptr;
    auto* presets = findChildIgnoringCase (*root, "presets");
    return presets != nullptr ? std::make_unique<juce::XmlElement> (*presets) : nullptr;
}

const juce::XmlElement* entry (const juce::XmlElement& presets, const juce::String& number)
{
    return presets.getChildByAttribute ("_No_", number);
}

// A manager as a processor builds it: product parameters, two factory presets,
// then the user presets of the settings file.
std::unique_ptr<ParamManager> makeInstance()
{
    auto manager = makeProductParamManager();
    const auto factory =
        parseOutsideXml ("<presets>"
                         "<preset _Name_=\"Default\"><Vennbrook lowBandFreqParam=\"85\" autoGainParam=\"On\"/></preset>"
                         "<preset _Name_=\"Bright\"><Vennbrook highBandGainParam=\"3.0\"/></preset>"
                         "</presets>");
    manager->loadFactoryPresets (*factory);
    manager->loadUserPresets (settingsName);
    return manager;
}

double valueOf (const ParamManager& manager, int index) { return manager.getParam (index).getValue(); }

// What the bank shows and keeps: the state (current preset, values, edited slots, A
// and B), and every slot's name, presence and whether the file holds it.
juce::String bankOf (ParamManager& manager)
{
    juce::XmlElement state ("state");
    manager.writeState (state);
    auto text = state.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    for (int slot = 0; slot < ParamManager::bankSize; ++slot)
        text << "\n"
             << slot << " " << manager.getSlotName (slot) << (manager.slotExists (slot) ? " exists" : "")
             << (manager.isStoredInSettingsFile (slot) ? " in file" : "");
    return text << "\nmodified " << (int) manager.isCurrentPresetModified();
}

}

TEST_F (UserPresetsTest, FirstSaveCreatesTheFile)
{
    auto manager = makeInstance();
    manager->getParam (midBandGain).setValue (2.5, false);
    ASSERT_TRUE (manager->saveAsUserPreset (settingsName, 20, "First"));

    const auto root = readOutsideXmlFile (settingsFile());
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "Vennbrook");
    ASSERT_EQ (root->getNumChildElements(), 1);
    const auto* presets = root->getFirstChildElement();
    EXPECT_EQ (presets->getTagName(), "presets");
    ASSERT_EQ (presets->getNumChildElements(), 1);
    const auto* saved = presets->getFirstChildElement();
    EXPECT_EQ (saved->getAttributeName (0), "_No_");
    EXPECT_EQ (saved->getStringAttribute ("_No_"), "1000");
    EXPECT_EQ (saved->getAttributeName (1), "_Name_");
    EXPECT_EQ (saved->getStringAttribute ("_Name_"), "First");
    EXPECT_EQ (saved->getStringAttribute ("midBandGainParam"), "2.5");
    ASSERT_NE (findChildIgnoringCase (*saved, "logical"), nullptr);
    EXPECT_EQ (findChildIgnoringCase (*saved, "logical")->getDoubleAttribute ("midBandGainParam"), 2.5);
    EXPECT_TRUE (settingsFile().loadFileAsString().contains ("\r\n"));

    EXPECT_EQ (manager->getCurrentSlot(), 20);
    EXPECT_TRUE (manager->slotExists (20));
    EXPECT_FALSE (manager->isCurrentPresetModified());
    EXPECT_TRUE (manager->takeDirty());
}

TEST_F (UserPresetsTest, DeleteAndSaveAgainRewriteTheSameEntry)
{
    auto manager = makeInstance();
    ASSERT_TRUE (manager->saveAsUserPreset (settingsName, 20, "One"));
    manager->getParam (lowBandGain).setValue (1.0, false);
    ASSERT_TRUE (manager->saveAsUserPreset (settingsName, 21, "Two"));

    ASSERT_TRUE (manager->deleteUserPreset (settingsName, 21));
    auto presets = readPresets();
    ASSERT_NE (presets, nullptr);
    EXPECT_EQ (entry (*presets, "1001")->getStringAttribute ("_Deleted_"), "1");
    EXPECT_EQ (manager->findFreeUserSlot (settingsName), 21);

    manager->getParam (lowBandGain).setValue (-2.0, false);
    ASSERT_TRUE (manager->saveUserPreset (settingsName));   // slot 21 is still current
    presets = readPresets();
    EXPECT_EQ (presets->getNumChildElements(), 2);
    EXPECT_EQ (entry (*presets, "1001")->getStringAttribute ("_Deleted_"), "0");
    EXPECT_EQ (entry (*presets, "1001")->getStringAttribute ("lowBandGainParam"), "-2.0");
    EXPECT_EQ (manager->findFreeUserSlot (settingsName), 22);

    EXPECT_FALSE (manager->deleteUserPreset (settingsName, 30));
    EXPECT_FALSE (manager->saveAsUserPreset (settingsName, -1, "Bad"));
}

TEST_F (UserPresetsTest, TenLiveEntriesLeaveNoFreeSlot)
{
    auto manager = makeInstance();
    for (int slot = 20; slot < 30; ++slot)
    {
        EXPECT_EQ (manager->findFreeUserSlot (settingsName), slot);
        ASSERT_TRUE (manager->saveAsUserPreset (settingsName, slot, "P" + juce::String (slot)));
    }
    EXPECT_EQ (manager->findFreeUserSlot (settingsName), -1);
}

// Save As picks a free slot and writes it in a later read of the file: a preset another
// instance saved into that slot in between is kept, and the bank takes nothing the
// file does not hold.
TEST_F (UserPresetsTest, ASaveAsIntoASlotAnotherInstanceTookMeanwhileKeepsItsPreset)
{
    auto mine = makeInstance();
    auto theirs = makeInstance();
    const int slot = mine->findFreeUserSlot (settingsName);
    ASSERT_TRUE (theirs->saveAsUserPreset (settingsName, slot, "Theirs"));
    const auto text = settingsFile().loadFileAsString();
    const auto before = bankOf (*mine);

    EXPECT_FALSE (mine->saveAsUserPreset (settingsName, slot, "Mine"));
    EXPECT_EQ (bankOf (*mine), before);
    EXPECT_EQ (settingsFile().loadFileAsString(), text);
    EXPECT_EQ (makeInstance()->getSlotName (slot), "Theirs");
}

TEST_F (UserPresetsTest, UnparsableFileIsNeverWritten)
{
    ASSERT_TRUE (ensureMakerDataFolder());
    // A document of another root is no settings file either: no load reads presets from it.
    for (const auto* text : { "", "<Vennbrook><presets>", "<!DOCTYPE x><Vennbrook/>", "<Other><presets/></Other>" })
    {
        ASSERT_TRUE (settingsFile().replaceWithText (text));
        auto manager = makeInstance();
        manager->getParam (lowBandGain).setValue (5.0, false);

        EXPECT_FALSE (manager->saveAsUserPreset (settingsName, 20, "Lost?"));
        EXPECT_FALSE (manager->saveUserPreset (settingsName));
        EXPECT_FALSE (manager->overwriteDefaultPreset (settingsName));
        EXPECT_FALSE (manager->deleteUserPreset (settingsName, 20));
        EXPECT_EQ (settingsFile().loadFileAsString(), text);
        EXPECT_EQ (manager->findFreeUserSlot (settingsName), 20);
        EXPECT_EQ (manager->getCurrentSlot(), 0);
        EXPECT_EQ (valueOf (*manager, lowBandGain), 5.0);   // the edit is still there
        EXPECT_FALSE (manager->slotExists (20));
    }
}

TEST_F (UserPresetsTest, NewInstanceLoadsUserPresetsAndSkipsDeletedOnes)
{
    {
        auto manager = makeInstance();
        manager->getParam (highBandFreq).setValue (5000.0, false);
        manager->mergeDataStrings ({ { "CUSTOM_MODEL_German_NAME", "Deep" } });
        ASSERT_TRUE (manager->saveAsUserPreset (settingsName, 22, "Kept"));
        ASSERT_TRUE (manager->saveAsUserPreset (settingsName, 23, "Dropped"));
        ASSERT_TRUE (manager->deleteUserPreset (settingsName, 23));
    }

    auto fresh = makeInstance();
    EXPECT_EQ (fresh->getSlotName (22), "Kept");
    EXPECT_TRUE (fresh->slotExists (22));
    EXPECT_FALSE (fresh->slotExists (23));
    EXPECT_EQ (fresh->getSlotName (23), "USER004");
    EXPECT_EQ (fresh->getCurrentSlot(), 0);

    fresh->selectPreset (22, true);
    EXPECT_EQ (valueOf (*fresh, highBandFreq), 5000.0);
    EXPECT_EQ (fresh->getDataString ("CUSTOM_MODEL_German_NAME"), "Deep");
    EXPECT_FALSE (fresh->isCurrentPresetModified());
    fresh->getParam (highBandFreq).setValue (6000.0, false);
    EXPECT_TRUE (fresh->isCurrentPresetModified());

    fresh->revertCurrentPreset (settingsName);
    EXPECT_EQ (valueOf (*fresh, highBandFreq), 5000.0);
    EXPECT_EQ (fresh->getSlotName (22), "Kept");
    EXPECT_FALSE (fresh->isCurrentPresetModified());
}

TEST_F (UserPresetsTest, EmptiedDataStringLeavesTheSavedEntry)
{
    auto manager = makeInstance();
    manager->mergeDataStrings ({ { "CUSTOM_MODEL_Soviet_EXPRESSION", "g+1" } });
    ASSERT_TRUE (manager->saveAsUserPreset (settingsName, 20, "Model"));
    EXPECT_TRUE (entry (*readPresets(), "1000")->hasAttribute ("CUSTOM_MODEL_Soviet_EXPRESSION"));

    manager->mergeDataStrings ({ { "CUSTOM_MODEL_Soviet_EXPRESSION", "" } });
    ASSERT_TRUE (manager->saveUserPreset (settingsName));
    EXPECT_FALSE (entry (*readPresets(), "1000")->hasAttribute ("CUSTOM_MODEL_Soviet_EXPRESSION"));
}

TEST_F (UserPresetsTest, OverwrittenDefaultBecomesEveryNewInstancesDefault)
{
    {
        auto manager = makeInstance();
        manager->selectPreset (1, true);
        manager->getParam (outGain).setValue (-3.0, false);
        ASSERT_TRUE (manager->overwriteDefaultPreset (settingsName));
        EXPECT_EQ (manager->getCurrentSlot(), 0);
        EXPECT_TRUE (manager->slotExists (0));
        EXPECT_EQ (entry (*readPresets(), "1")->getStringAttribute ("outGainParam"), "-3.0");
    }

    auto fresh = makeInstance();
    EXPECT_EQ (valueOf (*fresh, outGain), -3.0);
    EXPECT_EQ (fresh->getParam (outGain).getDefault(), -3.0);
    EXPECT_EQ (valueOf (*fresh, highBandGain), 3.0);   // taken from "Bright" when it was saved
    EXPECT_FALSE (fresh->isCurrentPresetModified());

    fresh->revertDefaultPreset (settingsName);
    EXPECT_EQ (valueOf (*fresh, outGain), 0.0);
    EXPECT_EQ (fresh->getParam (outGain).getDefault(), 0.0);
    EXPECT_EQ (valueOf (*fresh, lowBandFreq), 85.0);
    EXPECT_EQ (entry (*readPresets(), "1")->getStringAttribute ("_Deleted_"), "1");

    auto third = makeInstance();
    EXPECT_EQ (valueOf (*third, outGain), 0.0);
}

TEST_F (UserPresetsTest, SaveAsFromAnEditedPresetLeavesTheOriginSaved)
{
    auto manager = makeInstance();
    ASSERT_TRUE (manager->saveAsUserPreset (settingsName, 20, "Origin"));
    manager->getParam (midBandFreq).setValue (700.0, false);   // edit the user preset

    ASSERT_TRUE (manager->saveAsUserPreset (settingsName, 21, "Copy"));
    EXPECT_EQ (manager->getCurrentSlot(), 21);
    EXPECT_EQ (valueOf (*manager, midBandFreq), 700.0);
    EXPECT_EQ (manager->getSlot (20).getValue (midBandFreq), 500.0);   // back to its saved form
    EXPECT_FALSE (manager->getSlot (20).isModified());

    // Saving as the preset one is on keeps the edits.
    manager->getParam (midBandFreq).setValue (900.0, false);
    ASSERT_TRUE (manager->saveAsUserPreset (settingsName, 21, "Renamed"));
    EXPECT_EQ (entry (*readPresets(), "1001")->getStringAttribute ("midBandFreqParam"), "900");
    EXPECT_EQ (entry (*readPresets(), "1001")->getStringAttribute ("_Name_"), "Renamed");
}

TEST_F (UserPresetsTest, RunningNumbersForEntriesWithoutNumbers)
{
    ASSERT_TRUE (ensureMakerDataFolder());
    ASSERT_TRUE (settingsFile().replaceWithText ("<vennbrook><ui_scale value=\"1\"/><PRESETS>"
                                                 "<preset _Name_=\"gone\" _Deleted_=\"1\"/>"
                                                 "<preset _Name_=\"My Default\" lowBandGainParam=\"1.5\"/>"
                                                 "<preset _Name_=\"Second\" highBandGainParam=\"-1.0\"/>"
                                                 "<preset _No_=\"1004\" _Name_=\"Five\"/>"
                                                 "</PRESETS></vennbrook>"));

    auto manager = makeInstance();
    EXPECT_EQ (manager->getSlotName (0), "My Default");
    EXPECT_EQ (manager->getSlotName (1), "Second");
    EXPECT_EQ (manager->getSlotName (24), "Five");
    EXPECT_EQ (valueOf (*manager, lowBandGain), 1.5);
    EXPECT_EQ (manager->getParam (lowBandGain).getDefault(), 1.5);
    EXPECT_EQ (manager->findFreeUserSlot (settingsName), 20);
}

// A file merged or edited by hand may hold several entries of one number, or an
// entry in the factory presets' form (its values in a child `Vennbrook`). A new
// instance takes the last live entry of a number, and the child's values: a save, a
// deletion and a revert must work on those same values, or the next start shows
// what was there before.
TEST_F (UserPresetsTest, PresetsAreSavedDeletedAndRevertedWhereTheLoadReadsThem)
{
    const juce::String first ("<preset _No_=\"1001\" _Name_=\"First\" lowBandGainParam=\"1.0\"/>");
    const juce::String deleted ("<preset _No_=\"1001\" _Name_=\"Gone\" _Deleted_=\"1\" lowBandGainParam=\"1.0\"/>");
    const juce::String last ("<preset _No_=\"1001\" _Name_=\"Last\" lowBandGainParam=\"2.0\"/>");
    const juce::String factoryForm (
        "<preset _No_=\"1001\" _Name_=\"Last\"><Vennbrook lowBandGainParam=\"2.0\"/></preset>");
    const auto editThen = [] (std::function<void (ParamManager&)> step)
    {
        return [step] (ParamManager& manager)
        {
            manager.selectPreset (21, true);
            manager.getParam (lowBandGain).setValue (4.0, false);
            step (manager);
        };
    };
    const auto save = editThen ([] (ParamManager& m) { EXPECT_TRUE (m.saveUserPreset (settingsName)); });
    const auto revert = editThen ([] (ParamManager& m) { m.revertCurrentPreset (settingsName); });
    const auto remove = [] (ParamManager& m) { EXPECT_TRUE (m.deleteUserPreset (settingsName, 21)); };

    const struct
    {
        const char* name;
        juce::String entries;
        std::function<void (ParamManager&)> operation;
        bool seenByANewInstance;   // else by the instance that carried it out
        bool exists;
        double value;
    } cases[] = {
        { "two live entries, saved", first + last, save, true, true, 4.0 },
        { "a deleted entry before the live one, saved", deleted + last, save, true, true, 4.0 },
        { "two live entries, reverted", first + last, revert, false, true, 2.0 },
        { "two live entries, deleted", first + last, remove, true, false, 0.0 },
        { "an entry in the factory presets' form, saved", factoryForm, save, true, true, 4.0 },
        { "an entry in the factory presets' form, reverted", factoryForm, revert, false, true, 2.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SharedSettings::free();
        ASSERT_TRUE (ensureMakerDataFolder());
        ASSERT_TRUE (settingsFile().replaceWithText ("<Vennbrook><presets>" + c.entries + "</presets></Vennbrook>"));

        auto manager = makeInstance();
        ASSERT_EQ (manager->getSlotName (21), "Last");
        c.operation (*manager);

        const auto fresh = makeInstance();
        const auto& bank = c.seenByANewInstance ? *fresh : *manager;
        EXPECT_EQ (bank.slotExists (21), c.exists);
        if (c.exists)
        {
            EXPECT_EQ (bank.getSlot (21).getValue (lowBandGain), c.value);
        }
    }
}

// Entries without `_No_` (a file written by hand) fill the slots by position, and an entry
// numbered 21 fills the first user slot as 1000 does: a save, a deletion and a revert
// of such a preset must reach the entry the load took it from, and leave every other
// preset where the load puts it.
TEST_F (UserPresetsTest, PresetsTheLoadNumberedAreSavedDeletedAndRevertedInTheirEntries)
{
    juce::String entries;
    std::vector<juce::String> names;
    for (int slot = 0; slot < 21; ++slot)
    {
        names.push_back ("Entry " + juce::String (slot));
        entries << "<preset _Name_=\"" << names.back() << "\" lowBandGainParam=\"" << slot % 9 + 1 << ".0\"/>";
    }
    names.push_back ("Numbered");
    entries << "<preset _No_=\"22\" _Name_=\"Numbered\" lowBandGainParam=\"2.0\"/>";

    const auto editThen = [] (int slot, std::function<void (ParamManager&)> step)
    {
        return [slot, step] (ParamManager& manager)
        {
            manager.selectPreset (slot, true);
            manager.getParam (lowBandGain).setValue (4.0, false);
            step (manager);
        };
    };
    const auto save = [] (ParamManager& m) { EXPECT_TRUE (m.saveUserPreset (settingsName)); };
    const auto revert = [] (ParamManager& m) { m.revertCurrentPreset (settingsName); };
    const auto remove = [] (int slot)
    { return [slot] (ParamManager& m) { EXPECT_TRUE (m.deleteUserPreset (settingsName, slot)); }; };

    const struct
    {
        const char* name;
        std::function<void (ParamManager&)> operation;
        int slot;
        bool seenByANewInstance;   // else by the instance that carried it out
        juce::String slotName;   // the name the slot shows afterwards
        double value;
    } cases[] = {
        { "the user's Default, reverted", [] (ParamManager& m) { m.revertDefaultPreset (settingsName); }, 0, true,
          "Default", 0.0 },
        { "a factory slot, saved", editThen (1, save), 1, true, names[1], 4.0 },
        { "a factory slot, reverted", editThen (1, revert), 1, false, names[1], 2.0 },
        { "a factory slot, deleted", remove (1), 1, true, "Bright", 0.0 },
        { "the first user slot by position, saved", editThen (20, save), 20, true, names[20], 4.0 },
        { "the first user slot by position, reverted", editThen (20, revert), 20, false, names[20], 3.0 },
        { "the first user slot by position, deleted", remove (20), 20, true, "USER001", 0.0 },
        { "a user slot numbered 22, saved", editThen (21, save), 21, true, names[21], 4.0 },
        { "a user slot numbered 22, deleted", remove (21), 21, true, "USER002", 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SharedSettings::free();
        ASSERT_TRUE (ensureMakerDataFolder());
        ASSERT_TRUE (settingsFile().replaceWithText ("<Vennbrook><presets>" + entries + "</presets></Vennbrook>"));

        auto manager = makeInstance();
        ASSERT_EQ (manager->getSlotName (20), names[20]);
        ASSERT_EQ (manager->getSlotName (21), names[21]);
        EXPECT_EQ (manager->findFreeUserSlot (settingsName), 22);
        c.operation (*manager);

        const auto fresh = makeInstance();
        const auto& bank = c.seenByANewInstance ? *fresh : *manager;
        for (int slot = 0; slot < (int) names.size(); ++slot)
            EXPECT_EQ (bank.getSlotName (slot), slot == c.slot ? c.slotName : names[(size_t) slot]) << slot;
        EXPECT_EQ (bank.getSlot (c.slot).getValue (lowBandGain), c.value);
    }
}

// A host's chunk that cannot be read (empty, damaged, another product's) sends the
// bank back to the Default: the one the user saved, with the user's presets still
// there, not the factory bank without them.
TEST_F (UserPresetsTest, ABankSentBackToTheDefaultKeepsTheUsersDefaultAndPresets)
{
    {
        auto manager = makeInstance();
        manager->getParam (outGain).setValue (-3.0, false);
        ASSERT_TRUE (manager->overwriteDefaultPreset (settingsName));
        manager->getParam (lowBandGain).setValue (2.0, false);
        ASSERT_TRUE (manager->saveAsUserPreset (settingsName, 20, "Mine"));
    }

    auto manager = makeInstance();
    manager->selectPreset (20, true);
    manager->getParam (lowBandGain).setValue (5.0, false);
    manager->resetBankToStoredCopy();

    EXPECT_EQ (manager->getCurrentSlot(), 0);
    EXPECT_EQ (valueOf (*manager, outGain), -3.0);
    EXPECT_EQ (valueOf (*manager, lowBandGain), 0.0);
    EXPECT_EQ (manager->getParam (outGain).getDefault(), -3.0);
    EXPECT_FALSE (manager->isCurrentPresetModified());
    EXPECT_TRUE (manager->slotExists (20));
    EXPECT_EQ (manager->getSlotName (20), "Mine");
    EXPECT_EQ (manager->getSlot (20).getValue (lowBandGain), 2.0);
    EXPECT_TRUE (manager->isStoredInSettingsFile (20));
}

TEST_F (UserPresetsTest, PresetAndSettingInOneProcessBothSurvive)
{
    auto manager = makeInstance();
    SharedSettings::store (settingsName, "ui_scale", "value", "1.0");
    ASSERT_TRUE (manager->saveAsUserPreset (settingsName, 20, "Mine"));
    SharedSettings::store (settingsName, "ui_scale", "value", "1.5");
    ASSERT_TRUE (manager->deleteUserPreset (settingsName, 20));
    SharedSettings::store (settingsName, "ui_scale", "value", "1.25");

    const auto text = settingsFile().loadFileAsString();
    EXPECT_TRUE (text.contains ("value=\"1.25\""));
    EXPECT_TRUE (text.contains ("_No_=\"1000\" _Name_=\"Mine\""));
    EXPECT_TRUE (text.contains ("_Deleted_=\"1\""));
}

TEST_F (UserPresetsTest, RevertWithADamagedFileKeepsTheLastSavedVersion)
{
    auto manager = makeInstance();
    manager->getParam (lowBandGain).setValue (2.0, false);
    ASSERT_TRUE (manager->saveAsUserPreset (settingsName, 20, "Saved"));
    manager->getParam (lowBandGain).setValue (7.0, false);

    ASSERT_TRUE (settingsFile().replaceWithText ("<Vennbrook><pres"));
    manager->revertCurrentPreset (settingsName);
    EXPECT_EQ (valueOf (*manager, lowBandGain), 2.0);
    EXPECT_TRUE (manager->slotExists (20));
    EXPECT_EQ (manager->getSlotName (20), "Saved");
    EXPECT_EQ (settingsFile().loadFileAsString(), "<Vennbrook><pres");

    // A deletion that reached the file is final.
    ASSERT_TRUE (settingsFile().deleteFile());
    ASSERT_TRUE (manager->saveUserPreset (settingsName));
    ASSERT_TRUE (manager->deleteUserPreset (settingsName, 20));
    manager->revertCurrentPreset (settingsName);
    EXPECT_FALSE (manager->slotExists (20));
    EXPECT_EQ (manager->getSlotName (20), "USER001");
}

// A folder that takes no new file (the user made it read-only) keeps every save from
// reaching the file, whose replacement is written beside it first: Save As and
// overwriting the Default change nothing, as with a read-only file.
TEST_F (UserPresetsTest, AFolderThatTakesNoNewFileLeavesTheBankAsItWas)
{
    SharedSettings::store (settingsName, "ui_scale", "value", "1.0");
    const auto text = settingsFile().loadFileAsString();
    const auto folder = settingsFile().getParentDirectory();
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0555), 0);

    const auto changes = OrdinaryUser::run (home,
                                            []
                                            {
                                                auto manager = makeInstance();
                                                manager->getParam (lowBandGain).setValue (5.0, false);
                                                int changed = 0;
                                                if (manager->saveAsUserPreset (settingsName, 20, "Kept out"))
                                                    changed |= 1;
                                                if (manager->getCurrentSlot() != 0)
                                                    changed |= 2;
                                                if (manager->getSlotName (20) != "USER001")
                                                    changed |= 4;
                                                if (manager->overwriteDefaultPreset (settingsName))
                                                    changed |= 8;
                                                if (manager->getSlot (0).getValue (lowBandGain) == 5.0)
                                                    changed |= 16;
                                                return changed;
                                            });

    EXPECT_EQ (changes, 0);
    ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
    EXPECT_EQ (settingsFile().loadFileAsString(), text);
}

// A save that the disk refuses part way through (full) says so and leaves the bank as
// it was: no new preset, and no name or values in memory that the file does not hold.
TEST_F (UserPresetsTest, ASaveTheDiskRefusesLeavesTheBankAsItWas)
{
    auto manager = makeInstance();
    ASSERT_TRUE (manager->saveAsUserPreset (settingsName, 20, "Saved"));
    manager->getParam (lowBandGain).setValue (5.0, false);   // edits a Save As takes away
    const auto text = settingsFile().loadFileAsString();
    const auto before = bankOf (*manager);

    const std::pair<const char*, std::function<bool()>> saves[] = {
        { "save as", [&manager] { return manager->saveAsUserPreset (settingsName, 21, "Refused"); } },
        { "overwrite default", [&manager] { return manager->overwriteDefaultPreset (settingsName); } },
    };
    for (const auto& [what, save] : saves)
    {
        SCOPED_TRACE (what);
        {
            const FullDisk disk (64);
            ASSERT_TRUE (disk.isFull());
            EXPECT_FALSE (save());
        }
        EXPECT_EQ (bankOf (*manager), before);
        EXPECT_EQ (settingsFile().loadFileAsString(), text);
    }
}

// A revert to the Default whose deletion of the user's Default the disk refuses (full)
// leaves the user's Default in place, as the file still holds it and every new
// instance starts with it: the bank does not show the factory Default as if it were
// back.
TEST_F (UserPresetsTest, ARevertToTheDefaultTheDiskRefusesKeepsTheUsersDefault)
{
    auto manager = makeInstance();
    manager->getParam (lowBandGain).setValue (4.0, false);
    ASSERT_TRUE (manager->overwriteDefaultPreset (settingsName));
    manager->getParam (lowBandGain).setValue (6.0, false);   // an edit the revert takes away
    const auto text = settingsFile().loadFileAsString();

    {
        const FullDisk disk (64);
        ASSERT_TRUE (disk.isFull());
        manager->revertDefaultPreset (settingsName);
    }

    EXPECT_EQ (settingsFile().loadFileAsString(), text);
    EXPECT_EQ (manager->getCurrentSlot(), 0);
    EXPECT_EQ (valueOf (*manager, lowBandGain), 4.0);
    EXPECT_EQ (manager->getSlot (0).getValue (lowBandGain), 4.0);
    EXPECT_TRUE (manager->isStoredInSettingsFile (0));
    EXPECT_FALSE (manager->isCurrentPresetModified());
    EXPECT_EQ (makeInstance()->getSlot (0).getValue (lowBandGain), 4.0);
}

// A file edited by hand may hold values at or beyond a parameter's ends: each
// preset loads with the parameters at the nearer end, and is not modified.
TEST_F (UserPresetsTest, PresetValuesBeyondTheRangeLoadAtItsEndsUnmodified)
{
    ASSERT_TRUE (makerFolder().createDirectory());
    ASSERT_TRUE (settingsFile().replaceWithText (
        "<Vennbrook><presets>"
        "<preset _No_=\"1000\" _Name_=\"Ends\" lowBandGainParam=\"18.0\" lowBandFreqParam=\"30\""
        " highBandFreqParam=\"40000\" modeParam=\"Right\"/>"
        "<preset _No_=\"1001\" _Name_=\"Beyond\" lowBandGainParam=\"18.5\" lowBandFreqParam=\"29\""
        " highBandFreqParam=\"40001\" modeParam=\"6\"/>"
        "<preset _No_=\"1002\" _Name_=\"Far\" lowBandGainParam=\"1e6\" lowBandFreqParam=\"-5\""
        " highBandFreqParam=\"90k\" modeParam=\"-1\"><logical modeParam=\"-1\"/></preset>"
        "</presets></Vennbrook>"));
    auto manager = makeInstance();

    const std::pair<int, std::array<double, 4>> table[] = { { 20, { 18.0, 30.0, 40000.0, 5.0 } },
                                                            { 21, { 18.0, 30.0, 40000.0, 5.0 } },
                                                            { 22, { 18.0, 30.0, 40000.0, 0.0 } } };
    for (const auto& [slot, expected] : table)
    {
        manager->selectPreset (slot, true);
        EXPECT_EQ (valueOf (*manager, lowBandGain), expected[0]) << slot;
        EXPECT_EQ (valueOf (*manager, lowBandFreq), expected[1]) << slot;
        EXPECT_EQ (valueOf (*manager, highBandFreq), expected[2]) << slot;
        EXPECT_EQ (valueOf (*manager, mode), expected[3]) << slot;
        EXPECT_FALSE (manager->isCurrentPresetModified()) << slot;
    }

    // The value stays as the file gave it, for a custom model's wider range to take.
    manager->getParam (lowBandGain).setMinMax (-30.0, 30.0);
    EXPECT_EQ (valueOf (*manager, lowBandGain), 30.0);
    EXPECT_FALSE (manager->isCurrentPresetModified());
}
