/*
 * Tests how GlobalParamList reads, writes and reloads the shared preferences file "global.conf"
 * under the maker's folder. A stat() interposer lets a test delete that folder in the instant
 * after the list looks at the file, which stands for another process acting between a look and a
 * write. FakeClock drives the list's reload throttle without waiting in real time. makeList and
 * makeFileList build lists the way a processor does: preferences, then snap values, then the file.
 */
#include "params/settings/GlobalParamList.h"
#include "params/settings/MakerData.h"

#include "tests/support/FreshHomeTest.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <utility>

namespace
{
// Another process deletes the maker's folder (the user deleting the local data there)
// right after this process's next look at the state of a "global.conf".
juce::File folderDeletedAfterNextLook;
}

// The stand-in for the C library's stat(), through which this list looks at its file.
extern "C" int stat (const char* path, struct stat* info) noexcept
{
    using Stat = int (*) (const char*, struct stat*);
    // The next stat is looked up once, through RTLD_NEXT, so every call after the first goes
    // straight to the C library's stat.
    static const auto next = reinterpret_cast<Stat> (dlsym (RTLD_NEXT, "stat"));
    // The real stat runs before any deletion, so the caller receives the state from before the
    // folder went. That is the race being simulated.
    const int result = next (path, info);
    // An empty juce::File means no deletion is armed. The substring test matches any path naming a
    // "global.conf", in whatever folder.
    if (folderDeletedAfterNextLook != juce::File() && std::string (path).find ("/global.conf") != std::string::npos)
        std::exchange (folderDeletedAfterNextLook, {}).deleteRecursively();
    return result;
}

namespace
{
struct FakeClock
{
    // The time starts well above zero, so the first reloadIfChanged falls outside any throttle
    // window measured from zero.
    int64_t now = 1'000'000;
    MonotonicClock function()
    {
        // The lambda captures this, so the FakeClock must outlive every list given its function.
        return [this] { return now; };
    }
};

std::unique_ptr<GlobalParamList> makeList (MonotonicClock clock = {})
{
    auto list = std::make_unique<GlobalParamList> (std::move (clock));
    // The preferences are created and their snap values built before any file is set, so setFile
    // has entries to fill or write.
    list->createPreferences();
    list->buildDefaultSnapValues();
    return list;
}

// A list of the six preferences on "global.conf", as a processor sets it up.
std::unique_ptr<GlobalParamList> makeFileList (MonotonicClock clock = {})
{
    auto list = makeList (std::move (clock));
    list->setFile ("global.conf");
    return list;
}

// Collects only the direct children's tag names, in document order, so tests can check both which
// elements a save wrote and where it placed them.
juce::StringArray childTags (const juce::XmlElement& root)
{
    juce::StringArray tags;
    for (auto* child : root.getChildIterator())
        tags.add (child->getTagName());
    return tags;
}
}

class GlobalParamListTest : public FreshHomeTest
{
protected:
    juce::File confFile() const { return makerFolder().getChildFile ("global.conf"); }
    void writeConf (const juce::String& text) const
    {
        // The maker's folder is created first because replaceWithText does not create missing
        // parent folders.
        ASSERT_TRUE (makerFolder().createDirectory());
        ASSERT_TRUE (confFile().replaceWithText (text));
    }
};

TEST_F (GlobalParamListTest, MakerPathLivesUnderTheUsersConfigFolder)
{
    EXPECT_EQ (getMakerDataPath ("global.conf"), makerFolder().getChildFile ("global.conf").getFullPathName());
    // An empty name yields the folder itself, with no trailing slash.
    EXPECT_EQ (getMakerDataPath ({}), makerFolder().getFullPathName());
    EXPECT_FALSE (getMakerDataPath ({}).endsWith ("/"));
    // Asking for the path must not create the folder as a side effect.
    EXPECT_FALSE (makerFolder().exists()) << "the path rule creates nothing";
}

TEST_F (GlobalParamListTest, FreshHomeGetsTheDefaultFile)
{
    auto list = makeList();
    // With no file present, setFile writes the defaults. The bytes below show the UTF-8
    // declaration, CRLF line ends and one element per preference in list order.
    list->setFile ("global.conf");

    ASSERT_TRUE (confFile().existsAsFile());
    const juce::String expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                  "\r\n"
                                  "<Vennbrook>\r\n"
                                  "  <sliderMode>velocity</sliderMode>\r\n"
                                  "  <mouseSensitivity>100</mouseSensitivity>\r\n"
                                  "  <useOpenGL>no</useOpenGL>\r\n"
                                  "  <checkForUpdate>no</checkForUpdate>\r\n"
                                  "  <showUpdateNotifications>no</showUpdateNotifications>\r\n"
                                  "  <cacheAnalyzedAudioFiles>no</cacheAnalyzedAudioFiles>\r\n"
                                  "</Vennbrook>\r\n";
    EXPECT_EQ (readBytes (confFile()), expected);
    EXPECT_EQ (list->getParam (GlobalParamList::mouseSensitivity).getValueAsInt(), 100);
    EXPECT_EQ (list->getFilePath(), confFile().getFullPathName());
    // After that first write the list holds a stamp of the file, which later checks compare
    // against.
    EXPECT_FALSE (list->getFileStamp().isMissing());
}

TEST_F (GlobalParamListTest, ReadsValuesIgnoringTagCase)
{
    // The root and child tags differ in case from the defaults. " 150 " is trimmed to 150. "maybe"
    // is no choice of useOpenGL, so it keeps "no".
    writeConf ("<VENNBROOK><SliderMode>linear</SliderMode><mousesensitivity> 150 </mousesensitivity>"
               "<useOpenGL>maybe</useOpenGL><checkForUpdate>YES</checkForUpdate></VENNBROOK>");
    auto list = makeList();
    list->setFile ("global.conf");

    EXPECT_EQ (list->getParam (GlobalParamList::sliderMode).getValueText(), "linear");
    EXPECT_EQ (list->getParam (GlobalParamList::mouseSensitivity).getValueAsInt(), 150);
    EXPECT_EQ (list->getParam (GlobalParamList::useOpenGL).getValueText(), "no") << "unreadable text leaves it";
    EXPECT_EQ (list->getParam (GlobalParamList::checkForUpdate).getValueText(), "yes");
    // A value taken from the file sets change bits, so open editors learn of it.
    EXPECT_TRUE (list->getParam (GlobalParamList::sliderMode).isChanged (0xffff));
}

// A file laid out by hand or by an editor that indents puts white space around the
// values: a choice was then not recognised, kept its default, and the next save of
// any preference wrote that default over the user's choice.
TEST_F (GlobalParamListTest, ChoicesWithWhiteSpaceAroundThemAreReadAndKept)
{
    // The values carry CR, LF, tabs and spaces. Each must be trimmed to a recognised choice.
    writeConf ("<Vennbrook>\r\n  <sliderMode>\r\n    linear\r\n  </sliderMode>\r\n"
               "  <useOpenGL>\tyes </useOpenGL>\n  <checkForUpdate>\nyes\n</checkForUpdate>\r\n</Vennbrook>\r\n");
    auto list = makeFileList();
    list->getParam (GlobalParamList::mouseSensitivity).setValueFromText ("120");
    // Saving a different preference rewrites all of them. The fresh list then proves the choices
    // were written back as read, not as defaults.
    ASSERT_TRUE (list->saveAndStamp());

    const auto fresh = makeFileList();
    for (const auto* read : { list.get(), fresh.get() })
    {
        EXPECT_EQ (read->getParam (GlobalParamList::sliderMode).getValueText(), "linear");
        EXPECT_EQ (read->getParam (GlobalParamList::useOpenGL).getValueText(), "yes");
        EXPECT_EQ (read->getParam (GlobalParamList::checkForUpdate).getValueText(), "yes");
        EXPECT_EQ (read->getParam (GlobalParamList::mouseSensitivity).getValueAsInt(), 120);
    }
}

TEST_F (GlobalParamListTest, SaveKeepsForeignElementsInPlace)
{
    // otherPluginSetting belongs to no preference, and "note" is nested inside one. Both must
    // survive a save.
    writeConf ("<Vennbrook><sliderMode>linear<note kept=\"1\"/></sliderMode>"
               "<otherPluginSetting>42</otherPluginSetting><useOpenGL>yes</useOpenGL></Vennbrook>");
    auto list = makeList();
    list->setFile ("global.conf");
    list->getParam (GlobalParamList::sliderMode).setValueFromText ("velocity");
    ASSERT_TRUE (list->saveAndStamp());

    const auto root = readXmlFile (confFile());
    ASSERT_NE (root, nullptr);
    // Elements already in the file keep their places. The missing preferences are appended after
    // them in the list's own order.
    EXPECT_EQ (childTags (*root),
               juce::StringArray ({ "sliderMode", "otherPluginSetting", "useOpenGL", "mouseSensitivity",
                                    "checkForUpdate", "showUpdateNotifications", "cacheAnalyzedAudioFiles" }));
    EXPECT_EQ (root->getChildByName ("otherPluginSetting")->getAllSubText(), "42");
    const auto* slider = root->getChildByName ("sliderMode");
    EXPECT_EQ (slider->getAllSubText(), "velocity");
    ASSERT_NE (slider->getChildByName ("note"), nullptr) << "nested elements survive";
    EXPECT_EQ (root->getChildByName ("useOpenGL")->getAllSubText(), "yes");
}

TEST_F (GlobalParamListTest, DamagedOrForeignFileLeavesValuesAndFileAlone)
{
    // Covers a truncated document, an empty file, text that is not XML, a foreign root, a DOCTYPE
    // entity, an undefined entity, and a reference beyond Unicode. The file reader refuses each
    // one.
    const juce::String texts[] = {
        "<Vennbrook><sliderMode>linear",
        "",
        "not xml at all",
        "<Other><sliderMode>linear</sliderMode></Other>",
        "<!DOCTYPE v [<!ENTITY a \"linear\">]><Vennbrook><sliderMode>&a;</sliderMode></Vennbrook>",
        "<Vennbrook><sliderMode>linear</sliderMode><note>&foo;</note></Vennbrook>",
        "<Vennbrook><sliderMode>linear</sliderMode><note>&#99999999;</note></Vennbrook>",
    };
    for (const auto& text : texts)
    {
        writeConf (text);
        auto list = makeList();
        list->setFile ("global.conf");
        EXPECT_EQ (list->getParam (GlobalParamList::sliderMode).getValueText(), "velocity") << text;
        // Loading leaves the file's bytes as they were. Only an explicit save replaces the file.
        EXPECT_EQ (readBytes (confFile()), text) << "loading never rewrites a damaged file";

        ASSERT_TRUE (list->saveAndStamp());
        const auto root = readXmlFile (confFile());
        ASSERT_NE (root, nullptr);
        EXPECT_EQ (root->getTagName(), "Vennbrook");
        // The save builds a fresh Vennbrook root holding exactly the six preferences, dropping the
        // refused text.
        EXPECT_EQ (root->getNumChildElements(), 6) << "a save replaces it with this list's entries";
    }
}

TEST_F (GlobalParamListTest, NotStoredEntriesAreNotWritten)
{
    GlobalParamList list;
    list.setParam (0, std::make_unique<Parameter> ("kept", "", "", 0, 10, 3, 0, "", 0));
    // Only the last argument matters to this test: flagNotStored keeps "secret" out of the written
    // file.
    list.setParam (1, std::make_unique<Parameter> ("secret", "", "", 0, 10, 4, 0, "", Parameter::flagNotStored));
    ASSERT_TRUE (list.save ("global.conf"));
    const auto root = readXmlFile (confFile());
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (childTags (*root), juce::StringArray ({ "kept" }));
}

TEST_F (GlobalParamListTest, UnwritableFolderFailsCleanly)
{
    // A plain file named .config blocks creation of the folder, so every write must fail.
    ASSERT_TRUE (home.getChildFile (".config").replaceWithText ("a file where the folder should be"));
    auto list = makeList();
    list->setFile ("global.conf");
    EXPECT_FALSE (list->saveAndStamp());
    EXPECT_EQ (list->getParam (GlobalParamList::mouseSensitivity).getValueAsInt(), 100);
    // A reload after the failed save runs with no file and no usable stamp.
    list->reloadIfChanged();
}

TEST_F (GlobalParamListTest, PollsAtMostOncePerSecond)
{
    FakeClock clock;
    const auto writer = makeFileList();
    const auto reader = makeFileList (clock.function());

    // The first call looks at the file at once and records the clock time.
    reader->reloadIfChanged();   // the first call checks at once (nothing changed)
    writer->getParam (GlobalParamList::mouseSensitivity).setValueFromText ("150");
    ASSERT_TRUE (writer->saveAndStamp());

    // Only 500 have passed since the last look, so the reader must not look at the file yet.
    clock.now += 500;
    reader->reloadIfChanged();
    EXPECT_EQ (reader->getParam (GlobalParamList::mouseSensitivity).getValueAsInt(), 100) << "throttled";

    // The total reaches 1000 since the last look, which allows a look, and it finds the writer's
    // 150.
    clock.now += 500;
    reader->reloadIfChanged();
    EXPECT_EQ (reader->getParam (GlobalParamList::mouseSensitivity).getValueAsInt(), 150);
}

TEST_F (GlobalParamListTest, TwoRewritesWithinOneSecondAreBothSeen)
{
    FakeClock clock;
    const auto writer = makeFileList();
    const auto reader = makeFileList (clock.function());
    auto& seen = reader->getParam (GlobalParamList::sliderMode);

    // Each rewrite is one second of clock time after the previous one, but the real file may keep
    // the same modification time. The stamp must still catch each change, including the return to
    // "linear".
    for (const auto* text : { "linear", "velocity", "linear" })
    {
        writer->getParam (GlobalParamList::sliderMode).setValueFromText (text);
        ASSERT_TRUE (writer->saveAndStamp());
        clock.now += 1000;
        // Clearing first means the change check below sees only what this reload marked.
        seen.testAndClearChanged (0xffff);
        reader->reloadIfChanged();
        EXPECT_EQ (seen.getValueText(), text);
        EXPECT_TRUE (seen.isChanged (Parameter::changedEditor)) << "a reload marks 0xffff";
    }
}

TEST_F (GlobalParamListTest, OwnWriteIsNotReloaded)
{
    FakeClock clock;
    auto list = makeList (clock.function());
    list->setFile ("global.conf");
    list->getParam (GlobalParamList::mouseSensitivity).setValueFromText ("120");
    ASSERT_TRUE (list->saveAndStamp());
    // The change bits from the list's own edit are cleared, so any bit seen later could only come
    // from a reload.
    list->getParam (GlobalParamList::mouseSensitivity).testAndClearChanged (0xffff);

    clock.now += 5000;
    list->reloadIfChanged();
    // saveAndStamp recorded the stamp of its own write, so the later look matches it and marks
    // nothing.
    EXPECT_EQ (list->getParam (GlobalParamList::mouseSensitivity).getChangeMask(), 0u);
}

// The user deletes the local data (from this instance's settings page or another's):
// an instance that had read the preferences must not write them back at its next
// look, nor with its next change.
TEST_F (GlobalParamListTest, DeletedPreferencesStayDeleted)
{
    const auto writer = makeFileList();
    const auto reader = makeFileList();
    writer->getParam (GlobalParamList::mouseSensitivity).setValueFromText ("150");
    ASSERT_TRUE (writer->saveAndStamp());
    // The reader takes the writer's 150 before the folder is deleted.
    reader->reloadIfFileChanged();
    ASSERT_EQ (reader->getParam (GlobalParamList::mouseSensitivity).getValueAsInt(), 150);

    ASSERT_TRUE (makerFolder().deleteRecursively());
    for (auto* list : { writer.get(), reader.get() })
    {
        // Each list sees that the file is gone. It must not recreate the file, and it falls back
        // to the default 100.
        list->reloadIfFileChanged();
        EXPECT_FALSE (confFile().exists());
        EXPECT_EQ (list->getParam (GlobalParamList::mouseSensitivity).getValueAsInt(), 100);
    }

    reader->getParam (GlobalParamList::sliderMode).setValueFromText ("linear");
    // A later change writes only the defaults for the other preferences, not the 150 the reader
    // had read earlier.
    ASSERT_TRUE (reader->saveAndStamp());
    const auto root = readXmlFile (confFile());
    ASSERT_NE (root, nullptr);
    ASSERT_NE (root->getChildByName ("mouseSensitivity"), nullptr);
    EXPECT_EQ (root->getChildByName ("mouseSensitivity")->getAllSubText(), "100");
    EXPECT_EQ (root->getChildByName ("sliderMode")->getAllSubText(), "linear");
}

// The local data is deleted, in another process, in the moment between this list's look
// at the file and its write of a preference: the write must not bring back the other
// preferences the deletion took.
TEST_F (GlobalParamListTest, PreferencesDeletedBetweenALookAndAWriteStayDeleted)
{
    const auto list = makeFileList();
    list->getParam (GlobalParamList::mouseSensitivity).setValueFromText ("150");
    ASSERT_TRUE (list->saveAndStamp());

    // This look still finds the file. The folder is deleted after it and before the save.
    list->reloadIfFileChanged();
    list->getParam (GlobalParamList::sliderMode).setValueFromText ("linear");
    ASSERT_TRUE (makerFolder().deleteRecursively());
    // The save notices the file is gone and writes defaults for everything except the one changed
    // preference. Both the list and a fresh reader then agree on 100 and "linear".
    ASSERT_TRUE (list->saveAndStamp());

    const auto fresh = makeFileList();
    for (const auto* read : { list.get(), fresh.get() })
    {
        EXPECT_EQ (read->getParam (GlobalParamList::mouseSensitivity).getValueAsInt(), 100);
        EXPECT_EQ (read->getParam (GlobalParamList::sliderMode).getValueText(), "linear");
    }
}

// The local data is deleted, in another process, right after this list saw that another
// instance had changed the file: the reload must not write the preferences back.
TEST_F (GlobalParamListTest, PreferencesDeletedRightAfterALookAtTheirChangedFileStayDeleted)
{
    const auto list = makeFileList();
    list->getParam (GlobalParamList::sliderMode).setValueFromText ("linear");
    ASSERT_TRUE (list->saveAndStamp());
    const auto other = makeFileList();
    other->getParam (GlobalParamList::mouseSensitivity).setValueFromText ("150");
    ASSERT_TRUE (other->saveAndStamp());

    // Arms the stat hook. The reload's look at the file, which other changed, triggers the
    // deletion of the folder.
    folderDeletedAfterNextLook = makerFolder();
    list->reloadIfFileChanged();
    // An empty value shows the hook fired during that reload.
    ASSERT_EQ (folderDeletedAfterNextLook, juce::File()) << "the folder went after the look";
    EXPECT_FALSE (makerFolder().exists());

    // The next look finds no file. The list must not write one back, and its own "linear" reverts
    // to the default.
    list->reloadIfFileChanged();
    EXPECT_FALSE (makerFolder().exists());
    EXPECT_EQ (list->getParam (GlobalParamList::sliderMode).getValueText(), "velocity");
}

// Another writer's element nested in a preference, text and all, is no part of its
// value: read with it, the choice was not recognised, and the next save wrote the
// default over the user's choice.
TEST_F (GlobalParamListTest, TextOfNestedElementsIsNoPartOfTheValue)
{
    writeConf ("<Vennbrook><sliderMode>linear<note>set by another plug-in</note></sliderMode>"
               "<useOpenGL><tag>no</tag> yes </useOpenGL></Vennbrook>");
    auto list = makeFileList();
    EXPECT_EQ (list->getParam (GlobalParamList::sliderMode).getValueText(), "linear");
    EXPECT_EQ (list->getParam (GlobalParamList::useOpenGL).getValueText(), "yes");

    list->getParam (GlobalParamList::mouseSensitivity).setValueFromText ("120");
    ASSERT_TRUE (list->saveAndStamp());
    const auto fresh = makeFileList();
    EXPECT_EQ (fresh->getParam (GlobalParamList::sliderMode).getValueText(), "linear");
    EXPECT_EQ (fresh->getParam (GlobalParamList::useOpenGL).getValueText(), "yes");
    const auto root = readXmlFile (confFile());
    ASSERT_NE (root, nullptr);
    // The save replaced the value but kept the nested element, with its text, intact.
    EXPECT_EQ (root->getChildByName ("sliderMode")->getChildByName ("note")->getAllSubText(), "set by another plug-in");
}
