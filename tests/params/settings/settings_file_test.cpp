// The product settings file: its text on disk, lookups, writes, reloads and sharing
// between processes.

#include "params/presets/ParamManager.h"
#include "params/presets/UserPresets.h"
#include "params/settings/GlobalParamList.h"
#include "params/settings/MakerData.h"
#include "params/settings/SharedSettings.h"
#include "tests/params/product_params_support.h"
#include "tests/support/FreshHomeTest.h"
#include "tests/support/FullDisk.h"
#include "tests/support/OrdinaryUser.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <utility>

using SettingsFileTest = FreshHomeTest;

namespace
{
const juce::String settingsName ("VBK KEL LustreEQ.conf");

juce::File settingsFile() { return juce::File (getMakerDataPath (settingsName)); }

// What a processor does at construction: every setting it needs that is missing
// is written with its default.
void writeMissingDefaults()
{
    const std::tuple<const char*, const char*, const char*> defaults[] = {
        { "rendering", "always_highest_quality", "no" },
        { "on_load", "AAX_stepped_force_old_behavior", "0" },
        { "on_load", "AAX_useLegacyPluginID", "0" },
    };
    for (const auto& [section, key, value] : defaults)
    {
        juce::String existing;
        if (! SharedSettings::lookup (settingsName, section, key, {}, existing))
            SharedSettings::store (settingsName, section, key, value);
    }
}

juce::String lookup (const juce::String& section, const juce::String& key)
{
    juce::String value;
    return SharedSettings::lookup (settingsName, section, key, {}, value) ? value : juce::String ("<absent>");
}

// Runs body in a child process (another process sharing only the files) and
// returns whether it exited cleanly.
template <typename Body>
bool inChildProcess (Body&& body)
{
    const pid_t child = fork();
    if (child == 0)
    {
        SharedSettings::free();   // a process of its own starts without a tree
        _exit (body() ? 0 : 1);
    }
    int status = 0;
    waitpid (child, &status, 0);
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

// Another instance's write that lands right after this process moved its own file in
// place: the next move onto `onto` is followed at once by the move of `from` there,
// before the writer can look at the file again.
struct MoveInRightAfter
{
    juce::File from, onto;
} moveInRightAfter;

// Another process's write that lands while this process writes its own: moved onto
// `onto` when this process makes its new file durable, before it is moved in place.
MoveInRightAfter moveInWhileWriting;

// Another process that writes while this process writes its own: run in a child
// process when this process makes its new file durable, before it is moved in place.
std::function<bool()> otherProcessWhileWriting;
}

// The stand-in for the C library's rename() in this test program, through which JUCE
// moves a written file in place.
extern "C" int rename (const char* from, const char* to) noexcept
{
    using Rename = int (*) (const char*, const char*);
    static const auto next = reinterpret_cast<Rename> (dlsym (RTLD_NEXT, "rename"));
    const int result = next (from, to);
    if (result == 0 && moveInRightAfter.onto == juce::File (juce::CharPointer_UTF8 (to)))
    {
        const auto other = std::exchange (moveInRightAfter, {});
        next (other.from.getFullPathName().toRawUTF8(), to);
    }
    return result;
}

// The stand-in for fsync(), which JUCE's file stream calls when a written file is flushed.
extern "C" int fsync (int descriptor)
{
    using Sync = int (*) (int);
    static const auto next = reinterpret_cast<Sync> (dlsym (RTLD_NEXT, "fsync"));
    if (moveInWhileWriting.onto != juce::File())
    {
        const auto other = std::exchange (moveInWhileWriting, {});
        ::rename (other.from.getFullPathName().toRawUTF8(), other.onto.getFullPathName().toRawUTF8());
    }
    if (otherProcessWhileWriting)
    {
        EXPECT_TRUE (inChildProcess (std::exchange (otherProcessWhileWriting, {})));
    }
    return next (descriptor);
}

TEST_F (SettingsFileTest, FreshHomeGetsTheDefaultsFile)
{
    ASSERT_FALSE (settingsFile().exists());
    writeMissingDefaults();

    const auto text = settingsFile().loadFileAsString();
    EXPECT_EQ (text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                     "<Vennbrook>\r\n"
                     "  <rendering always_highest_quality=\"no\"/>\r\n"
                     "  <on_load AAX_stepped_force_old_behavior=\"0\" AAX_useLegacyPluginID=\"0\"/>\r\n"
                     "</Vennbrook>\r\n");

    // A second start finds everything and writes nothing.
    const auto counter = SharedSettings::getChangeCounter();
    const auto stamp = FileStamp::of (settingsFile());
    SharedSettings::free();
    writeMissingDefaults();
    EXPECT_EQ (FileStamp::of (settingsFile()), stamp);
    EXPECT_EQ (SharedSettings::getChangeCounter(), counter + 1);   // the reload
}

TEST_F (SettingsFileTest, SectionsMatchIgnoringCaseKeysExactly)
{
    ASSERT_TRUE (ensureMakerDataFolder());
    ASSERT_TRUE (settingsFile().replaceWithText ("<VENNBROOK><UI_Scale value=\"1.25\" Other=\"x\"/>"
                                                 "<ui_scale value=\"2\"/></VENNBROOK>"));
    EXPECT_EQ (lookup ("ui_scale", "value"), "1.25");
    EXPECT_EQ (lookup ("ui_scale", "other"), "<absent>");

    juce::String value;
    EXPECT_TRUE (SharedSettings::lookup (settingsName, "ui_scale", "missing", "Other", value));
    EXPECT_EQ (value, "x");
}

TEST_F (SettingsFileTest, WritingTheStoredValueAgainWritesNothing)
{
    EXPECT_TRUE (SharedSettings::store (settingsName, "refreshRate", "fps", "25"));
    const auto counter = SharedSettings::getChangeCounter();
    const auto stamp = FileStamp::of (settingsFile());

    EXPECT_FALSE (SharedSettings::store (settingsName, "refreshRate", "fps", "25"));
    EXPECT_EQ (SharedSettings::getChangeCounter(), counter);
    EXPECT_EQ (FileStamp::of (settingsFile()), stamp);

    EXPECT_TRUE (SharedSettings::store (settingsName, "REFRESHRATE", "fps", "30"));
    EXPECT_EQ (SharedSettings::getChangeCounter(), counter + 1);
    EXPECT_EQ (lookup ("refreshRate", "fps"), "30");
}

TEST_F (SettingsFileTest, DamagedOrHostileFileIsLeftAloneAndReadAgain)
{
    ASSERT_TRUE (ensureMakerDataFolder());
    const juce::String hostile ("<?xml version=\"1.0\"?><!DOCTYPE v [<!ENTITY a \"yes\">]>"
                                "<Vennbrook><rendering always_highest_quality=\"&a;\"/></Vennbrook>");
    // A quote inside a comment once made the nesting guard pass a deep text on to
    // JUCE's parser, which then overflowed the stack.
    const auto crafted = "<!-- it's -->" + juce::String::repeatedString ("<Vennbrook>", 100000);
    // JUCE's parser reads an undefined entity as its name and a number beyond Unicode
    // as another character: written back, the user's text would be gone.
    const auto withReference = [] (const char* reference)
    {
        return "<Vennbrook><rendering always_highest_quality=\"yes\"/><presets><preset _No_=\"20\" _Name_=\""
               + juce::String (reference) + "\"/></presets></Vennbrook>";
    };
    for (const auto& text : { juce::String(), juce::String ("<Vennbrook><rendering"), hostile, crafted,
                              withReference ("&foo;"), withReference ("&#99999999;"), withReference ("&#x110000;") })
    {
        SharedSettings::free();
        ASSERT_TRUE (settingsFile().replaceWithText (text));
        EXPECT_EQ (lookup ("rendering", "always_highest_quality"), "<absent>");
        EXPECT_FALSE (SharedSettings::store (settingsName, "rendering", "always_highest_quality", "no"));
        juce::XmlElement values ("preset");
        values.setAttribute ("lowBandGainParam", "1");
        EXPECT_FALSE (UserPresetFile (settingsName).writeEntry (21, "Mine", values, {}));
        EXPECT_FALSE (UserPresetFile (settingsName).markDeleted (20));
        EXPECT_EQ (settingsFile().loadFileAsString(), text);
    }

    // Once repaired, the next check reads it.
    ASSERT_TRUE (settingsFile().replaceWithText ("<Vennbrook><rendering always_highest_quality=\"yes\"/></Vennbrook>"));
    SharedSettings::reloadIfChanged (settingsName);
    EXPECT_EQ (lookup ("rendering", "always_highest_quality"), "yes");
}

TEST_F (SettingsFileTest, DamagedFileIsReadOnceUntilItChanges)
{
    ASSERT_TRUE (ensureMakerDataFolder());
    const juce::String sound ("<Vennbrook><rendering always_highest_quality=\"yes\"/></Vennbrook>");
    const auto damaged = "#" + sound.substring (1);
    ASSERT_TRUE (settingsFile().replaceWithText (damaged));
    const auto path = settingsFile().getFullPathName().toStdString();
    struct stat before
    {
    };
    ASSERT_EQ (::stat (path.c_str(), &before), 0);

    EXPECT_EQ (lookup ("rendering", "always_highest_quality"), "<absent>");

    // The same file, size and modification time with sound content: a reader that
    // went back to the file at every lookup would now find the value.
    std::ofstream (path, std::ios::trunc | std::ios::binary) << sound;
    const timespec times[2] = { before.st_atim, before.st_mtim };
    ASSERT_EQ (::utimensat (AT_FDCWD, path.c_str(), times, 0), 0);
    ASSERT_EQ (FileStamp::of (settingsFile()).inode, (uint64_t) before.st_ino);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (lookup ("rendering", "always_highest_quality"), "<absent>");

    // Once the file changes, it is read again.
    ASSERT_EQ (::utimensat (AT_FDCWD, path.c_str(), nullptr, 0), 0);
    EXPECT_EQ (lookup ("rendering", "always_highest_quality"), "yes");
}

// A settings file larger than the cap is refused before it is read, whatever it
// holds, and left as it is. The cap lies far above the largest file the product
// writes itself: every user slot saved with long texts under every custom-model key.
TEST_F (SettingsFileTest, FileOverTheSizeCapIsRefusedUnreadAndLeftAlone)
{
    auto manager = product_params::makeProductParamManager();
    manager->loadUserPresets (settingsName);
    DataStringMap strings;
    for (const auto& key : product_params::dataKeys())
        strings[key] = juce::String::repeatedString ("0.5*x+", 70);   // 420 characters
    manager->mergeDataStrings (strings);
    for (int slot = manager->getFirstUserSlot(); slot < ParamManager::bankSize; ++slot)
        ASSERT_TRUE (manager->saveAsUserPreset (settingsName, slot, "Preset " + juce::String (slot)));
    writeMissingDefaults();
    const auto largestWritten = settingsFile().getSize();
    RecordProperty ("largestWrittenBytes", juce::String (largestWritten).toStdString());
    EXPECT_LT (largestWritten * 8, maxSettingsFileBytes);

    // A sound file padded with white space to the cap is read; one byte more is not.
    const juce::String head ("<Vennbrook><rendering always_highest_quality=\"yes\"/>");
    const juce::String tail ("</Vennbrook>");
    for (const auto size : { maxSettingsFileBytes, maxSettingsFileBytes + 1 })
    {
        SharedSettings::free();
        const auto padding = juce::String::repeatedString (" ", (int) size - head.length() - tail.length());
        ASSERT_TRUE (settingsFile().replaceWithText (head + padding + tail));
        ASSERT_EQ (settingsFile().getSize(), size);
        const auto stamp = FileStamp::of (settingsFile());
        const bool withinCap = size <= maxSettingsFileBytes;

        EXPECT_EQ (lookup ("rendering", "always_highest_quality"), withinCap ? "yes" : "<absent>") << size;
        if (withinCap)
            continue;

        EXPECT_FALSE (SharedSettings::store (settingsName, "rendering", "always_highest_quality", "no"));
        auto reader = product_params::makeProductParamManager();
        reader->loadUserPresets (settingsName);
        EXPECT_FALSE (reader->saveAsUserPreset (settingsName, 20, "Kept out"));
        EXPECT_EQ (FileStamp::of (settingsFile()), stamp);
    }
}

TEST_F (SettingsFileTest, ReadOnlyFileIsLeftAloneAndWritesFail)
{
    EXPECT_TRUE (SharedSettings::store (settingsName, "ui_scale", "value", "1.0"));
    ASSERT_TRUE (settingsFile().setReadOnly (true));
    const auto text = settingsFile().loadFileAsString();
    const auto stamp = FileStamp::of (settingsFile());

    const auto counter = SharedSettings::getChangeCounter();
    EXPECT_FALSE (SharedSettings::store (settingsName, "ui_scale", "value", "2.0"));
    // The refused value neither passes for stored nor tells the open editors of a
    // change: they keep what they show.
    juce::String value;
    EXPECT_TRUE (SharedSettings::lookup (settingsName, "ui_scale", "value", {}, value));
    EXPECT_EQ (value, "1.0");
    EXPECT_EQ (SharedSettings::getChangeCounter(), counter);
    auto manager = product_params::makeProductParamManager();
    manager->loadUserPresets (settingsName);
    EXPECT_FALSE (manager->saveAsUserPreset (settingsName, 20, "Kept out"));

    EXPECT_EQ (FileStamp::of (settingsFile()), stamp);
    EXPECT_EQ (settingsFile().loadFileAsString(), text);
    struct stat info
    {
    };
    ASSERT_EQ (::stat (settingsFile().getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH), 0u);

    // Once the file takes writes again, the same value is written.
    ASSERT_TRUE (settingsFile().setReadOnly (false));
    EXPECT_TRUE (SharedSettings::store (settingsName, "ui_scale", "value", "2.0"));
    EXPECT_TRUE (settingsFile().loadFileAsString().contains ("\"2.0\""));
}

TEST_F (SettingsFileTest, WriteCutShortByAFullDiskFailsAndLeavesTheFilesAsTheyWere)
{
    EXPECT_TRUE (SharedSettings::store (settingsName, "ui_scale", "value", "1.0"));
    GlobalParamList global;
    global.createPreferences();
    global.setFile (GlobalParamList::defaultFileName);
    const auto globalFile = juce::File (global.getFilePath());
    const auto settingsBefore = readBytes (settingsFile());
    const auto globalBefore = readBytes (globalFile);

    // Each write, refused by the disk part way through, must say so.
    const std::pair<const char*, std::function<bool()>> writes[] = {
        { "setting", [] { return ! SharedSettings::store (settingsName, "ui_scale", "value", "1.25"); } },
        { "preset",
          []
          {
              auto manager = product_params::makeProductParamManager();
              manager->loadUserPresets (settingsName);
              return ! manager->saveAsUserPreset (settingsName, 20, "Cut short");
          } },
        { "preference",
          []
          {
              GlobalParamList list;
              list.createPreferences();
              list.setFile (GlobalParamList::defaultFileName);
              list.getParam (GlobalParamList::mouseSensitivity).setValue (150.0, false);
              return ! list.saveAndStamp();
          } },
    };
    for (const auto& [what, write] : writes)
    {
        SCOPED_TRACE (what);
        for (const auto& [file, text] :
             { std::pair (settingsFile(), settingsBefore), std::pair (globalFile, globalBefore) })
            ASSERT_TRUE (file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()));
        EXPECT_TRUE (inChildProcess (
            [&write = write]
            {
                const FullDisk disk (64);
                return disk.isFull() && write();
            }));
        EXPECT_EQ (readBytes (settingsFile()), settingsBefore);
        EXPECT_EQ (readBytes (globalFile), globalBefore);
        EXPECT_EQ (makerFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
    }
}

// Another instance's file moved in right after this process wrote its own is read
// again: it must not pass for the file this process wrote.
TEST_F (SettingsFileTest, AFileMovedInRightAfterThisWriteIsReadAgain)
{
    GlobalParamList global;
    global.createPreferences();
    global.setFile (GlobalParamList::defaultFileName);
    const auto globalFile = juce::File (global.getFilePath());

    struct Case
    {
        const char* what;
        juce::File file;
        const char* otherText;
        std::function<bool()> write;
        std::function<bool()> readsOther;
    };
    const auto otherSetting = [] { return lookup ("ui_scale", "value") == "2.0"; };
    const Case cases[] = {
        { "setting", settingsFile(), "<Vennbrook><ui_scale value=\"2.0\"/></Vennbrook>",
          [] { return SharedSettings::store (settingsName, "ui_scale", "value", "1.5"); }, otherSetting },
        { "preset", settingsFile(), "<Vennbrook><ui_scale value=\"2.0\"/></Vennbrook>",
          []
          {
              auto manager = product_params::makeProductParamManager();
              manager->loadUserPresets (settingsName);
              return manager->saveAsUserPreset (settingsName, 20, "Mine");
          },
          otherSetting },
        { "preference", globalFile, "<Vennbrook><mouseSensitivity>150</mouseSensitivity></Vennbrook>",
          [&global]
          {
              global.getParam (GlobalParamList::mouseSensitivity).setValue (120.0, false);
              return global.saveAndStamp();
          },
          [&global]
          {
              global.reloadIfFileChanged();
              return global.getParam (GlobalParamList::mouseSensitivity).getValueAsInt() == 150;
          } },
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.what);
        SharedSettings::store (settingsName, "ui_scale", "value", "1.0");   // this process's file
        const auto other = test.file.getSiblingFile ("other instance's write");
        ASSERT_TRUE (other.replaceWithText (test.otherText));
        moveInRightAfter = { other, test.file };

        EXPECT_TRUE (test.write());
        ASSERT_FALSE (other.exists());   // moved in
        SharedSettings::reloadIfChanged (settingsName);
        EXPECT_TRUE (test.readsOther());
    }
}

// The same on a first start, where reading the preferences writes their defaults.
TEST_F (SettingsFileTest, AFileMovedInRightAfterTheFirstStartWroteItsDefaultsIsReadAgain)
{
    const juce::File globalFile (getMakerDataPath (GlobalParamList::defaultFileName));
    ASSERT_TRUE (globalFile.getParentDirectory().createDirectory());
    const auto other = globalFile.getSiblingFile ("other instance's write");
    ASSERT_TRUE (other.replaceWithText ("<Vennbrook><mouseSensitivity>150</mouseSensitivity></Vennbrook>"));
    moveInRightAfter = { other, globalFile };

    GlobalParamList global;
    global.createPreferences();
    global.setFile (GlobalParamList::defaultFileName);
    ASSERT_FALSE (other.exists());   // moved in

    global.reloadIfFileChanged();
    EXPECT_EQ (global.getParam (GlobalParamList::mouseSensitivity).getValueAsInt(), 150);
}

TEST_F (SettingsFileTest, ReloadHappensOnlyWhenTheFileChanged)
{
    SharedSettings::store (settingsName, "ui_scale", "value", "1.0");
    const auto counter = SharedSettings::getChangeCounter();
    SharedSettings::reloadIfChanged (settingsName);
    EXPECT_EQ (SharedSettings::getChangeCounter(), counter);

    // Rewritten by someone else within the same second: size and inode tell.
    ASSERT_TRUE (settingsFile().replaceWithText ("<Vennbrook><ui_scale value=\"1.5\"/></Vennbrook>"));
    SharedSettings::reloadIfChanged (settingsName);
    EXPECT_EQ (SharedSettings::getChangeCounter(), counter + 1);
    EXPECT_EQ (lookup ("ui_scale", "value"), "1.5");
}

TEST_F (SettingsFileTest, AnotherProcessSeesASettingAfterItsReload)
{
    SharedSettings::store (settingsName, "ui_scale", "value", "1.0");

    ASSERT_TRUE (inChildProcess (
        [] {
            return lookup ("ui_scale", "value") == "1.0"
                   && SharedSettings::store (settingsName, "ui_scale", "value", "1.5");
        }));

    EXPECT_EQ (lookup ("ui_scale", "value"), "1.0");   // not yet looked at the file
    SharedSettings::reloadIfChanged (settingsName);
    EXPECT_EQ (lookup ("ui_scale", "value"), "1.5");

    ASSERT_TRUE (inChildProcess (
        []
        {
            SharedSettings::reloadIfChanged (settingsName);
            return lookup ("ui_scale", "value") == "1.5";
        }));
}

TEST_F (SettingsFileTest, SettingPutBackAfterAnotherProcessChangedItIsWritten)
{
    // This process still holds the old value when the user sets it again: the file,
    // not the tree read before the other process wrote, decides whether to write.
    SharedSettings::store (settingsName, "ui_scale", "value", "1.0");
    ASSERT_TRUE (inChildProcess ([] { return SharedSettings::store (settingsName, "ui_scale", "value", "1.5"); }));

    EXPECT_TRUE (SharedSettings::store (settingsName, "ui_scale", "value", "1.0"));
    EXPECT_EQ (lookup ("ui_scale", "value"), "1.0");
    ASSERT_TRUE (inChildProcess ([] { return lookup ("ui_scale", "value") == "1.0"; }));
}

// Two processes change a preference each at about the same time, the other one while
// this one writes its change or, on a first start, its defaults: the file written last
// must not put back its old value of the other's preference.
TEST_F (SettingsFileTest, PreferencesChangedInTwoProcessesAtOnceAreBothKept)
{
    const auto instance = []
    {
        auto list = std::make_unique<GlobalParamList>();
        list->createPreferences();
        list->setFile (GlobalParamList::defaultFileName);
        return list;
    };
    // As the settings page stores a preference.
    const auto change = [] (GlobalParamList& list, int index, const char* text)
    {
        list.reloadIfFileChanged();
        list.getParam (index).setValueFromText (text);
        return list.saveAndStamp();
    };

    // What this instance starts from: a file an earlier start wrote, no file (a first
    // start, which writes the defaults) or a damaged file, which gives no values.
    struct Start
    {
        const char* what;
        bool first;
        const char* damaged;
    };
    for (const auto& [what, firstStart, damaged] :
         { Start { "change", false, nullptr }, Start { "first start", true, nullptr },
           Start { "damaged file", false, "<Vennbrook><mouseSensitivity>120" } })
    {
        SCOPED_TRACE (what);
        const juce::File file (getMakerDataPath (GlobalParamList::defaultFileName));
        file.deleteFile();
        ASSERT_TRUE (damaged == nullptr || file.replaceWithText (damaged));
        auto mine = firstStart ? nullptr : instance();
        otherProcessWhileWriting = [&] { return change (*instance(), GlobalParamList::mouseSensitivity, "150"); };

        if (firstStart)
            mine = instance();
        else
            EXPECT_TRUE (change (*mine, GlobalParamList::sliderMode, "linear"));
        ASSERT_FALSE (otherProcessWhileWriting);   // the other process wrote

        const auto fresh = instance();
        for (const auto* list : { mine.get(), fresh.get() })
        {
            EXPECT_EQ (list->getParam (GlobalParamList::sliderMode).getValueText(), firstStart ? "velocity" : "linear");
            EXPECT_EQ (list->getParam (GlobalParamList::mouseSensitivity).getValueAsInt(), 150);
        }
    }
}

TEST_F (SettingsFileTest, PresetSavedInOneProcessSurvivesASettingWrittenInAnother)
{
    SharedSettings::store (settingsName, "ui_scale", "value", "1.0");   // this process holds the tree

    ASSERT_TRUE (inChildProcess (
        []
        {
            auto manager = product_params::makeProductParamManager();
            manager->loadUserPresets (settingsName);
            manager->getParam (product_params::midBandGain).setValue (4.0, false);
            return manager->saveAsUserPreset (settingsName, 20, "From the other process");
        }));

    EXPECT_TRUE (SharedSettings::store (settingsName, "ui_scale", "value", "1.25"));

    const auto root = readOutsideXmlFile (settingsFile());
    ASSERT_NE (root, nullptr);
    const auto* presets = findChildIgnoringCase (*root, "presets");
    ASSERT_NE (presets, nullptr);
    ASSERT_NE (presets->getChildByAttribute ("_No_", "1000"), nullptr);
    EXPECT_EQ (presets->getChildByAttribute ("_No_", "1000")->getStringAttribute ("midBandGainParam"), "4.0");
    EXPECT_EQ (lookup ("ui_scale", "value"), "1.25");
}

TEST_F (SettingsFileTest, SettingWrittenInOneProcessSurvivesAPresetSavedInAnother)
{
    auto manager = product_params::makeProductParamManager();
    manager->loadUserPresets (settingsName);
    SharedSettings::store (settingsName, "ui_scale", "value", "1.0");

    ASSERT_TRUE (inChildProcess ([] { return SharedSettings::store (settingsName, "sliderIncrement", "step", "2"); }));

    ASSERT_TRUE (manager->saveAsUserPreset (settingsName, 20, "Here"));
    EXPECT_EQ (lookup ("sliderIncrement", "step"), "2");   // the save took the file as it is now
    EXPECT_TRUE (SharedSettings::store (settingsName, "ui_scale", "value", "1.5"));

    const auto text = settingsFile().loadFileAsString();
    EXPECT_TRUE (text.contains ("step=\"2\""));
    EXPECT_TRUE (text.contains ("value=\"1.5\""));
    EXPECT_TRUE (text.contains ("_No_=\"1000\" _Name_=\"Here\""));
}

TEST_F (SettingsFileTest, AFileKeptElsewhereThroughALinkIsWrittenThere)
{
    // The user keeps the file in a folder of their own (synchronised between computers)
    // and links it into the maker's folder, directly or through a second link.
    ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
    const auto kept = home.getChildFile ("synced/settings.conf");
    ASSERT_TRUE (kept.getParentDirectory().createDirectory());
    ASSERT_TRUE (kept.replaceWithText ("<Vennbrook><ui_scale value=\"1.0\"/></Vennbrook>"));
    const auto hop = home.getChildFile ("synced/hop.conf");
    ASSERT_TRUE (kept.createSymbolicLink (hop, true));

    for (const auto& via : { kept, hop })
    {
        SCOPED_TRACE (via.getFileName());
        SharedSettings::free();
        settingsFile().deleteFile();
        ASSERT_TRUE (via.createSymbolicLink (settingsFile(), false));
        const auto value = juce::String (via == kept ? "1.25" : "1.5");
        EXPECT_TRUE (SharedSettings::store (settingsName, "ui_scale", "value", value));
        auto manager = product_params::makeProductParamManager();
        manager->loadUserPresets (settingsName);
        EXPECT_TRUE (manager->saveAsUserPreset (settingsName, 20, "Kept " + value));

        EXPECT_TRUE (settingsFile().isSymbolicLink());
        EXPECT_TRUE (hop.isSymbolicLink());
        const auto text = kept.loadFileAsString();
        EXPECT_TRUE (text.contains ("value=\"" + value + "\""));
        EXPECT_TRUE (text.contains ("_Name_=\"Kept " + value + "\""));
        SharedSettings::reloadIfChanged (settingsName);
        EXPECT_EQ (lookup ("ui_scale", "value"), value);
    }

    // A folder there that takes no new file keeps the save out, as the maker's own does.
    const auto folder = kept.getParentDirectory().getFullPathName();
    ASSERT_EQ (::chmod (folder.toRawUTF8(), 0555), 0);
    const auto changes = OrdinaryUser::run (home,
                                            []
                                            {
                                                auto manager = product_params::makeProductParamManager();
                                                manager->loadUserPresets (settingsName);
                                                int changed = 0;
                                                if (manager->saveAsUserPreset (settingsName, 21, "Kept out"))
                                                    changed |= 1;
                                                if (manager->getSlotName (21) == "Kept out")
                                                    changed |= 2;
                                                return changed;
                                            });
    ::chmod (folder.toRawUTF8(), 0755);
    EXPECT_EQ (changes, 0);
    EXPECT_FALSE (kept.loadFileAsString().contains ("Kept out"));

    // A link that reaches no file any more (its folder gone) gives way to the file.
    ASSERT_TRUE (kept.getParentDirectory().deleteRecursively());
    EXPECT_TRUE (SharedSettings::store (settingsName, "ui_scale", "value", "1.0"));
    EXPECT_FALSE (settingsFile().isSymbolicLink());
    EXPECT_EQ (lookup ("ui_scale", "value"), "1.0");
    EXPECT_TRUE (settingsFile().loadFileAsString().contains ("value=\"1.0\""));
}

// One instance deletes a user preset and saves a new one, which takes the number set
// free; another instance, in this process or in another, still shows the deleted
// preset there. Saving or deleting that preset must leave the new one alone.
TEST_F (SettingsFileTest, APresetSavedInTheSlotOfOneDeletedElsewhereSurvivesTheOldOne)
{
    const auto instance = []
    {
        auto manager = product_params::makeProductParamManager();
        manager->loadUserPresets (settingsName);
        return manager;
    };
    const auto replaceTheFirst = [&instance]
    {
        auto manager = instance();
        manager->getParam (product_params::midBandGain).setValue (-3.0, false);
        return manager->deleteUserPreset (settingsName, 20) && manager->findFreeUserSlot (settingsName) == 20
               && manager->saveAsUserPreset (settingsName, 20, "New");
    };
    const std::pair<const char*, std::function<void (ParamManager&)>> actions[] = {
        { "saved", [] (ParamManager& manager) { manager.saveUserPreset (settingsName); } },
        { "deleted", [] (ParamManager& manager) { manager.deleteUserPreset (settingsName, 20); } },
    };

    for (const bool inAnotherProcess : { false, true })
        for (const auto& [what, act] : actions)
        {
            SCOPED_TRACE (juce::String (what) + (inAnotherProcess ? ", other process" : ", this process"));
            SharedSettings::free();
            settingsFile().deleteFile();
            ASSERT_TRUE (instance()->saveAsUserPreset (settingsName, 20, "Old"));
            auto stale = instance();
            stale->selectPreset (20, true);

            ASSERT_TRUE (inAnotherProcess ? inChildProcess (replaceTheFirst) : replaceTheFirst());
            stale->getParam (product_params::midBandGain).setValue (5.0, false);
            act (*stale);

            const auto fresh = instance();
            EXPECT_TRUE (fresh->slotExists (20));
            EXPECT_EQ (fresh->getSlotName (20), "New");
            EXPECT_EQ (fresh->getSlot (20).getValue (product_params::midBandGain), -3.0);
        }
}

// Another process writes the file while this one is writing its own change: the
// change of each reaches the file.
TEST_F (SettingsFileTest, AWriteOfAnotherProcessDuringThisOneIsKept)
{
    const std::pair<const char*, std::function<bool()>> writes[] = {
        { "setting", [] { return SharedSettings::store (settingsName, "sliderIncrement", "mode", "0"); } },
        { "preset",
          []
          {
              auto manager = product_params::makeProductParamManager();
              manager->loadUserPresets (settingsName);
              return manager->saveAsUserPreset (settingsName, 20, "Mine");
          } },
    };
    for (const auto& [what, write] : writes)
    {
        SCOPED_TRACE (what);
        SharedSettings::store (settingsName, "ui_scale", "value", "1.0");
        const auto other = settingsFile().getSiblingFile ("other process's write");
        ASSERT_TRUE (other.replaceWithText (settingsFile().loadFileAsString().replace ("\"1.0\"", "\"2.0\"")));
        moveInWhileWriting = { other, settingsFile() };

        EXPECT_TRUE (write());
        ASSERT_FALSE (other.exists());   // moved in
        const auto text = settingsFile().loadFileAsString();
        EXPECT_TRUE (text.contains ("value=\"2.0\"")) << text;
        EXPECT_TRUE (text.contains (juce::String (what) == "setting" ? "mode=\"0\"" : "_Name_=\"Mine\"")) << text;
        SharedSettings::free();
        settingsFile().deleteFile();
    }
}
