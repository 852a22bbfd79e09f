/*
 * Tests the processor from construction to the destruction of the last instance. This covers the
 * settings and preferences files written on first construction, numbering and renaming of
 * instances in the registry, shared objects freed with the last instance and read again
 * afterwards, the preset bank exposed as host programs, supported bus layouts, and the editor
 * factory. readSettings reads a settings XML file straight from disk. Two tests edit that file
 * behind the processor's back to check that a later construction or prepareToPlay picks the change
 * up.
 */
#include "processor_test_support.h"

#include "gui/text/SharedTypefaces.h"
#include "params/settings/SharedSettings.h"
#include "processor/InstanceRegistry.h"

using namespace processor_test;

namespace
{
// juce::parseXML returns null for a missing or unparsable file, which is what the ASSERT_NE checks
// guard against.
std::unique_ptr<juce::XmlElement> readSettings (const juce::File& file) { return juce::parseXML (file); }
}   // namespace

// Constructing a processor with no settings file writes one with exactly two children holding
// their defaults, plus global.conf with one child per preference.
TEST_F (ProcessorTest, FreshConstructionWritesItsSettingsAndThePreferencesFile)
{
    auto p = makeProcessor();

    const auto settings = readSettings (settingsFile());
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getTagName(), "Vennbrook");
    EXPECT_EQ (settings->getNumChildElements(), 2);

    const auto* rendering = settings->getChildByName ("rendering");
    ASSERT_NE (rendering, nullptr);
    EXPECT_EQ (rendering->getStringAttribute ("always_highest_quality"), "no");

    const auto* onLoad = settings->getChildByName ("on_load");
    ASSERT_NE (onLoad, nullptr);
    EXPECT_EQ (onLoad->getStringAttribute ("AAX_stepped_force_old_behavior"), "0");
    EXPECT_EQ (onLoad->getStringAttribute ("AAX_useLegacyPluginID"), "0");

    // global.conf lives in the maker data directory, next to the product's settings file.
    const auto global = readSettings (juce::File (getMakerDataPath ("global.conf")));
    ASSERT_NE (global, nullptr);
    EXPECT_EQ (global->getTagName(), "Vennbrook");
    EXPECT_EQ (global->getNumChildElements(), GlobalParamList::numPreferences);
}

// The freed number is reused: after instance (1) is destroyed, the next processor becomes (1)
// again, not (3), and two instances remain registered.
TEST_F (ProcessorTest, InstancesAreNumberedAndFreedNumbersAreTakenAgain)
{
    auto first = makeProcessor();
    auto second = makeProcessor();
    EXPECT_EQ (first->getInstanceName(), "VBK KEL LustreEQ (1)");
    EXPECT_EQ (second->getInstanceName(), "VBK KEL LustreEQ (2)");
    EXPECT_TRUE (first->isInstanceNameAutomatic());

    first.reset();
    auto third = makeProcessor();
    EXPECT_EQ (third->getInstanceName(), "VBK KEL LustreEQ (1)");
    EXPECT_EQ (InstanceRegistry::getCount(), 2);
}

// Renaming rules: a free name is taken as given; a taken name is either refused or numbered,
// depending on the flag and on whether it already ends in a number.
TEST_F (ProcessorTest, RenamingFollowsTheUniquenessRule)
{
    auto a = makeProcessor();
    auto b = makeProcessor();

    // Any explicit name, even one that looks automatic, clears the automatic flag.
    b->setInstanceName ("Bass", false);
    EXPECT_EQ (b->getInstanceName(), "Bass");
    EXPECT_FALSE (b->isInstanceNameAutomatic());

    a->setInstanceName ("Bass", false);   // taken, no number: unchanged
    EXPECT_EQ (a->getInstanceName(), "VBK KEL LustreEQ (1)");
    a->setInstanceName ("Bass", true);   // numbered form of a taken name
    EXPECT_EQ (a->getInstanceName(), "Bass (1)");
    // The automatic name is free again once a has been renamed "Bass (1)", so it is accepted as
    // is.
    a->setInstanceName ("VBK KEL LustreEQ (1)", false);
    EXPECT_EQ (a->getInstanceName(), "VBK KEL LustreEQ (1)");

    b->setInstanceName ("VBK KEL LustreEQ (1)", false);   // taken, ends in a number: next free one
    EXPECT_EQ (b->getInstanceName(), "VBK KEL LustreEQ (2)");

    a->setInstanceName (a->getInstanceName(), false);   // its own name is no clash
    EXPECT_EQ (a->getInstanceName(), "VBK KEL LustreEQ (1)");
    // The uniqueness query counts a's own current name as taken, while setInstanceName with that
    // same name keeps it.
    EXPECT_FALSE (a->isInstanceNameUnique ("VBK KEL LustreEQ (1)"));
    EXPECT_TRUE (a->isInstanceNameUnique ("Lead"));

    // An empty name is accepted as is, with no number added.
    a->setInstanceName ({}, false);
    EXPECT_EQ (a->getInstanceName(), "");
    EXPECT_FALSE (a->isInstanceNameAutomatic());
}

// Shared typefaces and the settings tree stay alive while any processor exists, and both are freed
// when the registry count drops to zero.
TEST_F (ProcessorTest, TheLastProcessorFreesTheSharedObjectsAndTheNextReadsTheFileAgain)
{
    {
        auto a = makeProcessor();
        auto b = makeProcessor();
        ASSERT_NE (SharedTypefaces::getInstance(), nullptr);
        a.reset();
        EXPECT_TRUE (SharedTypefaces::exists());
        EXPECT_TRUE (SharedSettings::hasTree());
    }

    EXPECT_EQ (InstanceRegistry::getCount(), 0);
    EXPECT_FALSE (SharedTypefaces::exists());
    EXPECT_FALSE (SharedSettings::hasTree());

    // Another process (or the user) changes the file while no processor is loaded.
    auto settings = readSettings (settingsFile());
    ASSERT_NE (settings, nullptr);
    // Editing the file while no processor exists proves that the next construction reads the file
    // rather than a cached tree.
    settings->getChildByName ("rendering")->setAttribute ("always_highest_quality", "yes");
    ASSERT_TRUE (settings->writeTo (settingsFile()));

    auto p = makeProcessor();
    EXPECT_TRUE (p->getAlwaysHighestQuality());
}

// prepareToPlay reads the setting from the file again while the processor is alive.
TEST_F (ProcessorTest, PrepareToPlayReadsASettingAnotherProcessChanged)
{
    auto p = makeProcessor();
    p->prepareToPlay (44100.0, 512);
    ASSERT_FALSE (p->getAlwaysHighestQuality());

    // Written behind the processor's back, as another instance's process would.
    auto settings = readSettings (settingsFile());
    ASSERT_NE (settings, nullptr);
    settings->getChildByName ("rendering")->setAttribute ("always_highest_quality", "yes");
    ASSERT_TRUE (settings->writeTo (settingsFile()));

    p->prepareToPlay (44100.0, 512);
    EXPECT_TRUE (p->getAlwaysHighestQuality());
}

// A fresh processor takes the default preset's values, with the defaults matching them, and its
// refresh thread is already running.
TEST_F (ProcessorTest, AFreshProcessorStartsFromTheDefaultPreset)
{
    auto p = makeProcessor();

    EXPECT_EQ (param (*p, Index::lowBandFreq).getValue(), 85.0);
    EXPECT_EQ (param (*p, Index::lowBandFreq).getDefault(), 85.0);
    EXPECT_EQ (param (*p, Index::midBandFreq).getValue(), 2500.0);
    EXPECT_EQ (param (*p, Index::highBandFreq).getValueTextWithUnit(), "10.0 kHz");
    EXPECT_EQ (param (*p, Index::hpFreq).getValueText(), "Off");
    EXPECT_EQ (param (*p, Index::mode).getValueText(), "Stereo");
    EXPECT_EQ (param (*p, Index::autoGain).getValue(), 1.0);
    EXPECT_EQ (param (*p, Index::autoGain).getDefault(), 1.0);
    EXPECT_TRUE (p->isRefreshThreadRunning());
}

TEST_F (ProcessorTest, ProgramsAreThePresetBank)
{
    auto p = makeProcessor();
    const juce::StringArray names { "Default",
                                    "E Channel",
                                    "N 1081",
                                    "Copper K",
                                    "W295B +3dB High",
                                    "Stereo width enhancement",
                                    "Mastering 1",
                                    "Freshmaker",
                                    "Millenium 4.8kHz",
                                    "Cooltec 5kHz",
                                    "MEQ 500Hz Bass Trick",
                                    "Adding Weight",
                                    "Mojo",
                                    "German Mastering",
                                    "Soviet Crisis",
                                    "2buss Presence",
                                    "2buss Cleaner",
                                    "Smile",
                                    "HF Tilt",
                                    "LF Tilt" };

    // 30 programs in all: the 20 named factory presets followed by user slots.
    EXPECT_EQ (p->getNumPrograms(), 30);
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ (p->getProgramName (i), names[i]) << i;

    // Slots beyond the factory presets take their names from the controller's preset list.
    EXPECT_EQ (p->getProgramName (25), p->getParamController().getPresetName (25));
    // Out-of-range indices on either side give an empty name.
    EXPECT_EQ (p->getProgramName (-1), "");
    EXPECT_EQ (p->getProgramName (30), "");

    // Renaming or selecting an out-of-range program changes nothing, so the current program stays
    // 0.
    p->changeProgramName (30, "Nowhere");
    p->setCurrentProgram (31);
    EXPECT_EQ (p->getCurrentProgram(), 0);
}

TEST_F (ProcessorTest, RecallingAPresetSetsItsValuesAndLeavesQuality)
{
    auto p = makeProcessor();
    // Quality 1 is Eco. Recalling preset 10 below must keep it, while the band values change.
    setHostValue (*p, Index::quality, 1);

    p->setCurrentProgram (10);
    EXPECT_EQ (p->getCurrentProgram(), 10);
    EXPECT_EQ (param (*p, Index::midBandFreq).getValue(), 503.0);
    EXPECT_EQ (param (*p, Index::midBandGain).getValueText(), "5.0");
    EXPECT_EQ (param (*p, Index::quality).getValueText(), "Eco");

    p->setCurrentProgram (1);
    EXPECT_EQ (param (*p, Index::highBandShape).getValueText(), "Bell");
    EXPECT_EQ (param (*p, Index::lowBandShape).getValueText(), "Shelf");
}

// Slot 25 is an empty user slot: recalling it keeps program 4 as current.
TEST_F (ProcessorTest, AnEmptyUserSlotChangesNothingButPendingChangesAreDelivered)
{
    auto p = makeProcessor();
    p->setCurrentProgram (4);
    clearEngineBits (*p);
    param (*p, Index::outSatModel).markChanged (Parameter::changedEngine);

    p->setCurrentProgram (25);
    EXPECT_EQ (p->getCurrentProgram(), 4);
    // The outSatModel change marked just before is still delivered, so no engine bit is left.
    EXPECT_TRUE (indicesWithEngineBit (*p).empty());
}

TEST_F (ProcessorTest, OnlyMatchingMonoOrStereoLayoutsAreSupported)
{
    auto p = makeProcessor();
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    // Builds a layout with one input bus and one output bus.
    const auto layout = [] (juce::AudioChannelSet in, juce::AudioChannelSet out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };

    EXPECT_TRUE (p->isBusesLayoutSupported (layout (mono, mono)));
    EXPECT_TRUE (p->isBusesLayoutSupported (layout (stereo, stereo)));
    EXPECT_FALSE (p->isBusesLayoutSupported (layout (mono, stereo)));
    EXPECT_FALSE (p->isBusesLayoutSupported (layout (stereo, mono)));
    // Matching but wider sets such as 5.1 are refused: only mono or stereo on both sides is
    // accepted.
    EXPECT_FALSE (p->isBusesLayoutSupported (
        layout (juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1())));
}

TEST_F (ProcessorTest, TheEditorComesFromTheFactoryTheProcessorWasMadeWith)
{
    // Tests and tools make processors without one: they have no editor.
    const auto plain = makeProcessor();
    EXPECT_FALSE (plain->hasEditor());
    EXPECT_EQ (plain->createEditor(), nullptr);

    // The plug-in hands in the product editor's factory, which is asked with the
    // processor itself.
    VennbrookTemplateAudioProcessor* askedFor = nullptr;
    const auto factory = [&askedFor] (VennbrookTemplateAudioProcessor& owner) -> juce::AudioProcessorEditor*
    {
        askedFor = &owner;
        return nullptr;
    };
    // A factory counts as having an editor even when it returns null. createEditor passes the
    // processor itself to the factory.
    VennbrookTemplateAudioProcessor withFactory (factory);
    EXPECT_TRUE (withFactory.hasEditor());
    EXPECT_EQ (withFactory.createEditor(), nullptr);
    EXPECT_EQ (askedFor, &withFactory);
}

TEST_F (ProcessorTest, TheCustomModelDataKeysExistEmpty)
{
    auto p = makeProcessor();
    const auto& keys = p->getParamController().getParamManager().getDataKeys();

    // 104 custom model data keys exist, each registered once, and their values start empty.
    EXPECT_EQ (keys.size(), 104u);
    EXPECT_EQ (keys.count ("CUSTOM_MODEL_Soviet_HIGH_GAIN_DEFAULT"), 1u);
    EXPECT_EQ (keys.count ("CUSTOM_MODEL_American_NAME"), 1u);
    EXPECT_EQ (keys.count ("CUSTOM_MODEL_German_MID_FREQ_SNAPMAP"), 1u);
    EXPECT_TRUE (p->getParamController().getDataString ("CUSTOM_MODEL_American_NAME").isEmpty());
}

TEST_F (ProcessorTest, ProductSnapSpecsGiveWayToSettingsEntries)
{
    {
        juce::XmlElement root ("Vennbrook");
        root.createNewChildElement ("snap")->setAttribute ("midBandFreqParam", "100,200,300");
        // The directory must exist before writeTo can create the settings file in it.
        ASSERT_TRUE (juce::File (getMakerDataPath ({})).createDirectory());
        // The snap entry is on disk before construction, so the processor reads it while building
        // its parameters.
        ASSERT_TRUE (root.writeTo (settingsFile()));
    }

    auto p = makeProcessor();
    // The settings entry replaces the product's snap list for the mid frequency.
    const auto mid = param (*p, Index::midBandFreq).getSnapValues();
    ASSERT_GE (mid->size(), 3u);
    EXPECT_EQ ((*mid)[0], 100.0);
    EXPECT_EQ ((*mid)[1], 200.0);
    EXPECT_EQ ((*mid)[2], 300.0);

    // Parameters without a settings entry keep the product's own snap lists.
    const auto low = param (*p, Index::lowBandFreq).getSnapValues();
    EXPECT_EQ (*low, (Parameter::SnapList { 30, 40, 60, 85, 120, 175, 250, 350, 500, 700, 1000 }));
    const auto gain = param (*p, Index::highBandGain).getSnapValues();
    EXPECT_EQ (gain->size(), 19u);
    EXPECT_EQ (gain->front(), -18.0);
    const auto hp = param (*p, Index::hpFreq).getSnapValues();
    EXPECT_EQ (hp->back(), 350.0);
}
