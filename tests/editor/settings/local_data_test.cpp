#include "editor/settings/LocalDataManager.h"
#include "tests/editor/settings/local_data_support.h"
#include "tests/gui/support/GuiTestSupport.h"
#include "tests/support/BoundedRun.h"
#include "tests/support/FreshHomeTest.h"
#include "tests/support/FullDisk.h"
#include "tests/support/OrdinaryUser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
class LocalDataTest : public FreshHomeTest
{
protected:
    void SetUp() override
    {
        FreshHomeTest::SetUp();
        data = LocalDataManager::getDataFolder();
        writeTree (data, original);
    }

    juce::File data;
    const Files original { { "global.conf", "<global/>" },
                           { "VBK KEL LustreEQ.conf", "<settings a=\"1\"/>" },
                           { "presets/Mine.xml", "<preset/>" } };
};
}   // namespace

TEST_F (LocalDataTest, ExportListsEveryFileByRelativePathAndSkipsLinks)
{
    ASSERT_TRUE (home.createSymbolicLink (data.getChildFile ("outside-link"), true));
    const auto target = home.getChildFile ("out.zip");
    ASSERT_TRUE (target.replaceWithText ("old content"));

    const auto result = LocalDataManager::exportLocalData (target);

    EXPECT_TRUE (result.succeeded) << result.message;
    EXPECT_EQ (result.title, "Local data export complete");
    EXPECT_EQ (entryNames (target), juce::StringArray ({ "VBK KEL LustreEQ.conf", "global.conf", "presets/Mine.xml" }));
    EXPECT_EQ (home.findChildFiles (juce::File::findFiles, false, "*out.zip*").size(), 1)
        << "no temporary file is left beside the target";
}

// A write cut short (the host killed mid-save) leaves its temporary copy beside the
// file it was to replace, under the file's name with "_temp" and hex digits: the
// export leaves such copies out, and keeps a name of that form without its file.
TEST_F (LocalDataTest, ExportLeavesOutTheCopiesOfWritesCutShort)
{
    writeTree (data, { { "VBK KEL LustreEQ_temp3f9a01c.conf", "<settin" },
                       { "presets/.Mine_tempffffffff.xml", "<pre" },
                       { "global_temp0.conf", "<glo" },
                       { "presets/Other_temp12.xml", "<kept/>" },
                       { "presets/Mine_tempo.xml", "<kept/>" } });
    const auto target = home.getChildFile ("out.zip");

    const auto result = LocalDataManager::exportLocalData (target);

    EXPECT_TRUE (result.succeeded) << result.message;
    EXPECT_EQ (entryNames (target), juce::StringArray ({ "VBK KEL LustreEQ.conf", "global.conf", "presets/Mine.xml",
                                                         "presets/Mine_tempo.xml", "presets/Other_temp12.xml" }));
}

// A package the user keeps elsewhere (a synced folder, say) and links to is replaced
// where the link leads: the link stays, and no copy is left behind under either name.
TEST_F (LocalDataTest, ExportThroughALinkReplacesTheFileItLeadsTo)
{
    const auto kept = home.getChildFile ("sync/backup.zip");
    ASSERT_TRUE (kept.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (kept.replaceWithText ("old backup"));
    const auto link = home.getChildFile ("backup.zip");
    ASSERT_TRUE (kept.createSymbolicLink (link, true));
    const auto chain = home.getChildFile ("chain.zip");
    ASSERT_TRUE (link.createSymbolicLink (chain, true));

    for (const auto& chosen : { link, chain })
    {
        ASSERT_TRUE (kept.replaceWithText ("old backup"));
        const auto result = LocalDataManager::exportLocalData (chosen);

        EXPECT_TRUE (result.succeeded) << result.message;
        EXPECT_TRUE (chosen.isSymbolicLink());
        EXPECT_EQ (entryNames (kept),
                   juce::StringArray ({ "VBK KEL LustreEQ.conf", "global.conf", "presets/Mine.xml" }));
        EXPECT_EQ (home.findChildFiles (juce::File::findFiles, false, "*").size(), 2) << "the two links";
        EXPECT_EQ (kept.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*").size(), 1);
    }
}

TEST_F (LocalDataTest, ExportFailureKeepsTheOldContentAndExportWithoutGlobalConfIsRefused)
{
    // A folder in the target's place: the finished package cannot be moved there.
    const auto target = home.getChildFile ("out.zip");
    ASSERT_TRUE (target.createDirectory().wasOk());
    ASSERT_TRUE (target.getChildFile ("kept.txt").replaceWithText ("old content"));

    const auto failed = LocalDataManager::exportLocalData (target);
    EXPECT_FALSE (failed.succeeded);
    EXPECT_EQ (target.getChildFile ("kept.txt").loadFileAsString(), "old content");
    EXPECT_EQ (home.findChildFiles (juce::File::findFiles, false, "*out*").size(), 0) << "no temporary file is left";

    // Without a global.conf of its own, whose package the import would refuse: none,
    // or a link to one outside, which the export does not follow.
    const auto outside = home.getChildFile ("dotfiles/global.conf");
    ASSERT_TRUE (outside.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (outside.replaceWithText ("<global/>"));
    for (const bool linked : { false, true })
    {
        SCOPED_TRACE (linked ? "a link" : "none");
        data.getChildFile ("global.conf").deleteFile();
        if (linked)
        {
            ASSERT_TRUE (outside.createSymbolicLink (data.getChildFile ("global.conf"), true));
        }
        const auto refused = LocalDataManager::exportLocalData (home.getChildFile ("new.zip"));
        EXPECT_EQ (refused.title, "Can't find local data");
        EXPECT_EQ (refused.message, "Error: Invalid local data structure.");
        EXPECT_FALSE (home.getChildFile ("new.zip").exists());
    }
}

// A package the disk takes only in part (full) is no package: the export says it could
// not be written, whether the disk stopped it early or took all but the package's
// last bytes, and the package already at the target stays as it was.
TEST_F (LocalDataTest, AnExportTheDiskCutsShortIsToldAndKeepsTheOldPackage)
{
    const auto whole = home.getChildFile ("whole.zip");
    ASSERT_TRUE (LocalDataManager::exportLocalData (whole).succeeded);
    const auto size = (rlim_t) whole.getSize();
    const auto target = home.getChildFile ("out.zip");

    for (const auto limit : { size - 1, size - 2, size - 10, size / 2, (rlim_t) 0 })
    {
        SCOPED_TRACE (limit);
        ASSERT_TRUE (target.replaceWithText ("old package"));
        LocalDataManager::Result result;
        {
            const FullDisk disk (limit);
            ASSERT_TRUE (disk.isFull());
            result = LocalDataManager::exportLocalData (target);
        }
        EXPECT_FALSE (result.succeeded);
        EXPECT_EQ (result.title, "Local data export failed");
        EXPECT_EQ (result.message, "The local data package could not be written to " + target.getFullPathName() + ".");
        EXPECT_EQ (target.loadFileAsString(), "old package");
        EXPECT_EQ (home.findChildFiles (juce::File::findFiles, false, "*out*").size(), 1);
    }

    EXPECT_TRUE (LocalDataManager::exportLocalData (target).succeeded);
    juce::MemoryBlock written, expected;
    ASSERT_TRUE (target.loadFileAsData (written) && whole.loadFileAsData (expected));
    EXPECT_EQ (written, expected);
}

// The export writes only packages the import takes back: a data folder the import
// would refuse, or unpack elsewhere, is refused before anything is written, with the
// import's reason, and the file at the target stays as it was. Just within each limit,
// the package goes out and comes back whole.
TEST_F (LocalDataTest, ExportRefusesWhatTheImportWouldRefuseAndWritesNothing)
{
    // The SetUp's three files take 35 bytes.
    static constexpr LocalDataManager::PackageLimits testLimits { 4, 4096 };
    const auto unsafeName =
        juce::String ("It holds a file whose name is unsafe to unpack (too long, too deep, or leading outside the "
                      "local data folder). The file is ");
    const auto longName = juce::String::repeatedString ("n", 200) + "/" + juce::String::repeatedString ("n", 200) + "/";
    const auto deepName = juce::String::repeatedString ("a/", 31);
    struct Case
    {
        juce::String what;
        Files extra;
        juce::String reason;   // empty: exported and imported whole
    };
    const Case cases[] = {
        { "a name starting with ~", { { "~lock.xml", "x" } }, unsafeName + "\"~lock.xml\"." },
        { "a drive-like name", { { "C:drive.xml", "x" } }, unsafeName + "\"C:drive.xml\"." },
        { "a backslash, unpacked as a folder",
          { { "presets\\Mine.xml", "x" } },
          unsafeName + "\"presets\\Mine.xml\"." },
        { "513 characters",
          { { longName + juce::String::repeatedString ("n", 111), "x" } },
          unsafeName + (longName + juce::String::repeatedString ("n", 111)).quoted() + "." },
        { "512 characters", { { longName + juce::String::repeatedString ("n", 110), "x" } }, {} },
        { "32 levels deep", { { deepName + "a/x", "x" } }, unsafeName + "\"" + deepName + "a/x\"." },
        { "31 levels deep", { { deepName + "x", "x" } }, {} },
        { "5 files", { { "a", "1" }, { "b", "2" } }, "It holds more than 4 files." },
        { "4 files", { { "a", "1" } }, {} },
        { "4097 bytes",
          { { "big.bin", juce::String::repeatedString ("b", 4062) } },
          "Its files would take more than 4 KB." },
        { "4096 bytes", { { "big.bin", juce::String::repeatedString ("b", 4061) } }, {} },
    };

    const auto target = home.getChildFile ("out.zip");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        home.getChildFile (".config").deleteRecursively();
        writeTree (data, original);
        // By the whole path: JUCE takes a child's name beginning with ~ for a home.
        for (const auto& [path, text] : c.extra)
        {
            const juce::File file (data.getFullPathName() + "/" + path);
            file.getParentDirectory().createDirectory();
            ASSERT_TRUE (file.replaceWithText (text));
        }
        const auto before = readTree (data);
        ASSERT_TRUE (target.replaceWithText ("old content"));

        const auto result = LocalDataManager::exportLocalData (target, testLimits);

        if (c.reason.isEmpty())
        {
            EXPECT_TRUE (result.succeeded) << result.message;
            writeTree (data, { { "global.conf", "<changed/>" } });
            const auto imported = LocalDataManager::importLocalData (target, testLimits);
            EXPECT_TRUE (imported.succeeded) << imported.message;
            EXPECT_EQ (readTree (data), before);
            continue;
        }
        EXPECT_FALSE (result.succeeded);
        EXPECT_EQ (result.title, "Local data export failed");
        EXPECT_EQ (result.message, "The local data could not be exported, as the import would refuse the package. "
                                       + c.reason + " Nothing was written.");
        EXPECT_EQ (target.loadFileAsString(), "old content");
        EXPECT_EQ (home.findChildFiles (juce::File::findFiles, false, "*").size(), 1) << "no temporary file is left";
        EXPECT_EQ (readTree (data), before);
    }
}

TEST_F (LocalDataTest, ExportThenImportRestoresTheFilesAndKeepsThePreviousOnesInOld)
{
    const auto package = home.getChildFile ("package.zip");
    ASSERT_TRUE (LocalDataManager::exportLocalData (package).succeeded);

    data.getChildFile ("VBK KEL LustreEQ.conf").replaceWithText ("changed");
    data.getChildFile ("added.txt").replaceWithText ("added later");
    LocalDataManager::getPreviousDataFolder().getChildFile ("stale.txt").create();
    const auto beforeImport = readTree (data);

    const auto result = LocalDataManager::importLocalData (package);

    EXPECT_TRUE (result.succeeded) << result.message;
    EXPECT_EQ (result.title, "Local data import complete");
    EXPECT_TRUE (result.message.contains (LocalDataManager::getPreviousDataFolder().getFullPathName()));
    EXPECT_EQ (readTree (data), original);
    EXPECT_EQ (readTree (LocalDataManager::getPreviousDataFolder()), beforeImport);
    EXPECT_FALSE (LocalDataManager::getTemporaryFolder().exists());
}

TEST_F (LocalDataTest, RefusedPackagesChangeNothingAndWriteNothingOutside)
{
    // The product's caps (256 MiB, 10000 entries) work the same way; small ones keep
    // the test quick.
    static constexpr LocalDataManager::PackageLimits testLimits { 3, 4096 };
    struct Case
    {
        const char* what;
        std::function<juce::File (const juce::File&)> make;
        const char* reason;   // the message's second sentence; null when there is none
    };
    const Files good { { "global.conf", "<g/>" } };
    auto withExtra = [good] (const juce::String& name)
    {
        return [good, name] (const juce::File& f)
        {
            auto entries = good;
            entries[name] = "escaped";
            return makePackage (f, entries);
        };
    };
    const auto unsafeName =
        "It holds a file whose name is unsafe to unpack (too long, too deep, or leading outside the local data folder).";
    const Case cases[] = {
        { "no global.conf",
          [] (const juce::File& f) {
              return makePackage (f, { { "other.conf", "x" } });
          },
          nullptr },
        { "global.conf in a sub-folder",
          [] (const juce::File& f) {
              return makePackage (f, { { "sub/global.conf", "x" } });
          },
          nullptr },
        { "empty file",
          [] (const juce::File& f)
          {
              f.create();
              return f;
          },
          nullptr },
        { "not a ZIP",
          [] (const juce::File& f)
          {
              f.replaceWithText ("just text, no archive");
              return f;
          },
          nullptr },
        { "../x", withExtra ("../x"), unsafeName },
        { "/tmp/x", withExtra ("/tmp/lustre-escape-x"), unsafeName },
        { "~/x", withExtra ("~/x"), unsafeName },
        { "..\\x", withExtra ("..\\x"), unsafeName },
        { "a/../../x", withExtra ("a/../../x"), unsafeName },
        { "C:/x", withExtra ("C:/x"), unsafeName },
        { "the folder ../", withExtra ("../"), unsafeName },
        { "the folder /", withExtra ("/"), unsafeName },
        { "a name of 513 characters", withExtra (juce::String::repeatedString ("n", 513)), unsafeName },
        { "a name 33 levels deep", withExtra (juce::String::repeatedString ("a/", 33) + "x"), unsafeName },
        { "symlink entry",
          [this] (const juce::File& f)
          {
              const auto source = home.getChildFile ("source");
              writeTree (source, { { "global.conf", "<g/>" } });
              home.createSymbolicLink (source.getChildFile ("link"), true);
              juce::ZipFile::Builder builder;
              builder.addFile (source.getChildFile ("global.conf"), 0, "global.conf");
              builder.addFile (source.getChildFile ("link"), 0, "link");
              juce::FileOutputStream out (f);
              builder.writeToStream (out, nullptr);
              return f;
          },
          "It holds a link." },
        { "over the size cap",
          [] (const juce::File& f)
          {
              juce::ZipFile::Builder builder;
              builder.addEntry (new juce::MemoryInputStream ("<g/>", 4, true), 0, "global.conf", {});
              juce::MemoryBlock big ((size_t) testLimits.maxBytes + 1, true);
              builder.addEntry (new juce::MemoryInputStream (big, true), 9, "big.bin", {});
              juce::FileOutputStream out (f);
              builder.writeToStream (out, nullptr);
              return f;
          },
          "Its files would take more than 4 KB." },
        { "over the entry cap",
          [] (const juce::File& f) {
              return makePackage (f, { { "global.conf", "<g/>" }, { "a", "1" }, { "b", "2" }, { "c", "3" } });
          },
          "It holds more than 3 files." },
    };

    const auto homeBefore = readTree (home);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto package = c.make (home.getChildFile ("crafted.zip"));
        const auto dataBefore = readTree (data);
        const auto others = readTree (home);

        const auto result = LocalDataManager::importLocalData (package, testLimits);

        EXPECT_FALSE (result.succeeded);
        EXPECT_EQ (result.title, "Invalid local data package");
        const juce::String reason = c.reason != nullptr ? juce::String (c.reason) + " " : juce::String();
        EXPECT_EQ (result.message, "The file doesn't appear to be a valid local data package. " + reason
                                       + "Only packages created via the export function can be imported.");
        EXPECT_EQ (readTree (data), dataBefore);
        EXPECT_EQ (readTree (home), others);
        EXPECT_FALSE (LocalDataManager::getPreviousDataFolder().exists());
        EXPECT_FALSE (LocalDataManager::getTemporaryFolder().exists());
        EXPECT_FALSE (home.getChildFile ("x").exists());
        EXPECT_FALSE (juce::File ("/tmp/lustre-escape-x").exists());
        home.getChildFile ("source").deleteRecursively();
        package.deleteFile();
    }
    EXPECT_EQ (readTree (home), homeBefore);
}

TEST_F (LocalDataTest, SanitisedNamesTable)
{
    const std::pair<const char*, const char*> table[] = {
        { "global.conf", "global.conf" },
        { "presets\\Mine.xml", "presets/Mine.xml" },
        { "./a//b", "a/b" },
        { "../x", "" },
        { "/tmp/x", "" },
        { "~/x", "" },
        { "..\\x", "" },
        { "C:\\x", "" },
        { "a/../b", "" },
    };
    for (const auto& [name, expected] : table)
        EXPECT_EQ (LocalDataManager::sanitiseEntryName (name), juce::String (expected)) << name;
}

TEST_F (LocalDataTest, DeleteRemovesTheDataFolderWithItsSiblings)
{
    LocalDataManager::getPreviousDataFolder().getChildFile ("a").create();
    LocalDataManager::getTemporaryFolder().getChildFile ("b").create();
    // Where an import cut short by a crash left the .old of the import before.
    const auto setAside = data.getSiblingFile ("Vennbrook Works.old.replaced");
    setAside.getChildFile ("c").create();

    const auto result = LocalDataManager::deleteLocalData();

    EXPECT_EQ (result.title, "Local data deleted");
    EXPECT_EQ (result.message, "Local data has been deleted.");
    for (const auto& folder :
         { data, LocalDataManager::getPreviousDataFolder(), LocalDataManager::getTemporaryFolder(), setAside })
        EXPECT_FALSE (folder.exists()) << folder.getFullPathName();
}

// Layouts that an import cut short by a crash may have left before imports marked
// their swap: the user's data only in ".old", no data folder. The next import keeps
// it there and says so.
TEST_F (LocalDataTest, WithoutADataFolderTheOldFolderIsKept)
{
    const auto previous = LocalDataManager::getPreviousDataFolder();
    const auto setAside = data.getSiblingFile ("Vennbrook Works.old.replaced");
    const auto package = makePackage (home.getChildFile ("new.zip"), { { "global.conf", "<new/>" } });
    const Files before { { "global.conf", "<before/>" } };

    for (const bool withSetAside : { true, false })
    {
        SCOPED_TRACE (withSetAside ? "the .old of the import before set aside" : "no .old before");
        home.getChildFile (".config").deleteRecursively();
        writeTree (previous, original);
        writeTree (LocalDataManager::getTemporaryFolder(), { { "global.conf", "<cut/>" } });
        if (withSetAside)
            writeTree (setAside, before);

        const auto result = LocalDataManager::importLocalData (package);

        EXPECT_TRUE (result.succeeded) << result.message;
        EXPECT_TRUE (result.message.contains (previous.getFullPathName())) << result.message;
        EXPECT_EQ (readTree (data), (Files { { "global.conf", "<new/>" } }));
        EXPECT_EQ (readTree (previous), original);
        EXPECT_FALSE (setAside.exists());
        EXPECT_FALSE (LocalDataManager::getTemporaryFolder().exists());
    }

    // With neither a data folder nor an .old, the message claims no kept data.
    home.getChildFile (".config").deleteRecursively();
    const auto result = LocalDataManager::importLocalData (package);
    EXPECT_TRUE (result.succeeded) << result.message;
    EXPECT_FALSE (result.message.contains (previous.getFullPathName())) << result.message;
    EXPECT_FALSE (previous.exists());
}

namespace
{
bool ownerMayWrite (const juce::File& f)
{
    struct stat info
    {
    };
    return ::stat (f.getFullPathName().toRawUTF8(), &info) == 0 && (info.st_mode & S_IWUSR) != 0;
}
}   // namespace

TEST_F (LocalDataTest, WriteCheckRepairsTheOwnersWriteBitNeverThroughLinksAndLeavesNoProbe)
{
    const auto outside = home.getChildFile ("outside.txt");
    outside.create();
    outside.setReadOnly (true);
    outside.createSymbolicLink (data.getChildFile ("link-out"), true);
    data.getChildFile ("presets").setReadOnly (true, true);
    data.setReadOnly (true);

    const auto result = LocalDataManager::ensureWritable();

    EXPECT_TRUE (result.succeeded) << result.message;
    EXPECT_TRUE (result.isSilent());
    EXPECT_FALSE (data.getChildFile (".tmp").exists());
    for (const auto& f : { data, data.getChildFile ("presets"), data.getChildFile ("presets/Mine.xml") })
        EXPECT_TRUE (ownerMayWrite (f)) << f.getFullPathName();
    EXPECT_FALSE (ownerMayWrite (outside)) << "links are never followed";
    outside.setReadOnly (false);
}

// A folder the user made read-only inside the local data (a set of factory files
// kept safe, say) travels into ".old" with the first import and is set aside by the
// second; the third import finds the folders as the second left them.
TEST_F (LocalDataTest, AReadOnlyFolderInTheDataDoesNotBlockLaterImports)
{
    const auto kept = data.getChildFile ("factory");
    writeTree (kept, { { "kept.xml", "<kept/>" } });
    ASSERT_EQ (::chmod (kept.getFullPathName().toRawUTF8(), 0555), 0);
    const auto previous = LocalDataManager::getPreviousDataFolder();
    const Files second { { "global.conf", "<second/>" } }, third { { "global.conf", "<third/>" } };
    makePackage (home.getChildFile ("first.zip"), { { "global.conf", "<first/>" } });
    makePackage (home.getChildFile ("second.zip"), second);
    makePackage (home.getChildFile ("third.zip"), third);

    const auto imported =
        OrdinaryUser::run (home,
                           [this]
                           {
                               int done = 0;
                               for (const auto* name : { "first.zip", "second.zip", "third.zip" })
                                   if (LocalDataManager::importLocalData (home.getChildFile (name)).succeeded)
                                       ++done;
                               return done;
                           });

    EXPECT_EQ (imported, 3);
    EXPECT_EQ (readTree (data), third);
    EXPECT_EQ (readTree (previous), second);
    const auto setAside = data.getSiblingFile ("Vennbrook Works.old.replaced");
    EXPECT_FALSE (setAside.exists());

    // A set-aside folder that such a folder kept behind is removed by the next import.
    writeTree (setAside.getChildFile ("factory"), { { "kept.xml", "<kept/>" } });
    ASSERT_EQ (::chmod (setAside.getChildFile ("factory").getFullPathName().toRawUTF8(), 0555), 0);
    EXPECT_EQ (OrdinaryUser::run (
                   home, [this]
                   { return LocalDataManager::importLocalData (home.getChildFile ("first.zip")).succeeded ? 1 : 0; }),
               1);
    EXPECT_FALSE (setAside.exists());
    EXPECT_EQ (readTree (previous), third);
}

TEST_F (LocalDataTest, WriteCheckCreatesAMissingFolder)
{
    data.deleteRecursively();
    EXPECT_TRUE (LocalDataManager::ensureWritable().succeeded);
    EXPECT_TRUE (data.isDirectory());
    EXPECT_EQ (data.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (LocalDataTest, AHugeDeepNameIsRefusedWhilePlanningInBoundedTimeAndMemory)
{
    // The name field's limit: "a/" 32,000 times and "x", beside a sound global.conf.
    const auto package =
        makePackage (home.getChildFile ("deep.zip"),
                     { { "global.conf", "<g/>" }, { juce::String::repeatedString ("a/", 32000) + "x", "1" } });
    ASSERT_EQ (entryNames (package).size(), 2);
    const auto dataBefore = readTree (data);

    LocalDataManager::Result result;
    const auto outcome = BoundedRun::run ([&] { result = LocalDataManager::importLocalData (package); });
    ASSERT_TRUE (outcome.finished);
    EXPECT_EQ (result.title, "Invalid local data package");
    EXPECT_TRUE (result.message.contains ("unsafe")) << result.message;
    EXPECT_LT (outcome.peakGrowthBytes, 256ll << 20);
    EXPECT_EQ (readTree (data), dataBefore);
    EXPECT_FALSE (LocalDataManager::getTemporaryFolder().exists());
}

namespace
{
// A ZIP of stored and deflated entries written byte by byte, as other ZIP tools write
// them: Python's zipfile, for one, deflates an empty file into the two bytes 03 00.
struct RawEntry
{
    juce::String name;
    juce::MemoryBlock data;   // as stored in the archive
    juce::uint32 uncompressedSize, crc;
    int method;   // 0 stored, 8 deflated
};

juce::File writeRawZip (const juce::File& file, const std::vector<RawEntry>& entries)
{
    juce::MemoryOutputStream zip;
    juce::MemoryOutputStream directory;
    for (const auto& e : entries)
    {
        const auto offset = (juce::uint32) zip.getPosition();
        const auto nameBytes = (short) std::strlen (e.name.toRawUTF8());   // raw: names may not be UTF-8
        const auto header = [&] (juce::OutputStream& out, bool central)
        {
            out.writeInt (central ? 0x02014b50 : 0x04034b50);
            if (central)
                out.writeShort (20);   // made by
            out.writeShort (20);   // version needed
            out.writeShort (0);   // flags
            out.writeShort ((short) e.method);
            out.writeInt (0);   // time and date
            out.writeInt ((int) e.crc);
            out.writeInt ((int) e.data.getSize());
            out.writeInt ((int) e.uncompressedSize);
            out.writeShort (nameBytes);
            out.writeShort (0);   // extra field
            if (central)
            {
                out.writeShort (0);   // comment
                out.writeShort (0);   // disk
                out.writeShort (0);   // internal attributes
                out.writeInt (0);   // external attributes
                out.writeInt ((int) offset);
            }
            out.write (e.name.toRawUTF8(), (size_t) nameBytes);
        };
        header (zip, false);
        zip << e.data;
        header (directory, true);
    }
    const auto directoryStart = (juce::uint32) zip.getPosition();
    zip << directory.getMemoryBlock();
    zip.writeInt (0x06054b50);
    zip.writeShort (0);
    zip.writeShort (0);
    zip.writeShort ((short) entries.size());
    zip.writeShort ((short) entries.size());
    zip.writeInt ((int) directory.getDataSize());
    zip.writeInt ((int) directoryStart);
    zip.writeShort (0);
    EXPECT_TRUE (file.replaceWithData (zip.getData(), zip.getDataSize()));
    return file;
}

RawEntry storedEntry (const juce::String& name, const juce::String& text)
{
    juce::MemoryBlock data (text.toRawUTF8(), text.getNumBytesAsUTF8());
    juce::uint32 sum = 0xffffffff;
    for (size_t i = 0; i < data.getSize(); ++i)
    {
        sum ^= (juce::uint8) data[i];
        for (int bit = 0; bit < 8; ++bit)
            sum = (sum >> 1) ^ (0xedb88320 & (0u - (sum & 1)));
    }
    return { name, data, (juce::uint32) data.getSize(), ~sum, 0 };
}
}   // namespace

TEST_F (LocalDataTest, AnEmptyDeflatedFileIsImported)
{
    const unsigned char emptyDeflate[] = { 0x03, 0x00 };
    const auto package =
        writeRawZip (home.getChildFile ("python.zip"),
                     { storedEntry ("global.conf", "<g/>"),
                       { "presets/empty.txt", juce::MemoryBlock (emptyDeflate, sizeof (emptyDeflate)), 0, 0, 8 } });

    const auto result = LocalDataManager::importLocalData (package);

    EXPECT_TRUE (result.succeeded) << result.title << ": " << result.message;
    EXPECT_EQ (readTree (data), (Files { { "global.conf", "<g/>" }, { "presets/empty.txt", "" } }));
}

// An import that fills the disk says so, where a package that cannot be unpacked as
// it is (a file that cannot be read as the archive declares it, entries in each
// other's way) says that; each leaves the local data as it was.
TEST_F (LocalDataTest, AFullDiskIsToldApartFromAPackageThatCannotBeUnpacked)
{
    auto cut = storedEntry ("presets/cut.xml", "<p/>");
    cut.uncompressedSize = 100;   // more than the archive holds
    const Files large { { "global.conf", juce::String::repeatedString ("x", 4096) } };
    const struct
    {
        const char* what;
        juce::File package;
        bool diskFull;
        const char* title;
        const char* message;
    } cases[] = {
        { "a full disk", makePackage (home.getChildFile ("large.zip"), large), true, "Local data import failed",
          "The new local data could not be written to disk. Nothing was changed." },
        { "a file shorter than declared",
          writeRawZip (home.getChildFile ("cut.zip"), { storedEntry ("global.conf", "<g/>"), cut }), false,
          "Opening file failed", "Failed to unzip the provided file." },
        { "a file in the place of a folder",
          makePackage (home.getChildFile ("clash.zip"),
                       { { "global.conf", "<g/>" }, { "presets", "x" }, { "presets/Mine.xml", "<p/>" } }),
          false, "Opening file failed", "Failed to unzip the provided file." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LocalDataManager::Result result;
        {
            std::optional<FullDisk> disk;
            if (c.diskFull)
            {
                disk.emplace (1024);
                ASSERT_TRUE (disk->isFull());
            }
            result = LocalDataManager::importLocalData (c.package);
        }
        EXPECT_FALSE (result.succeeded);
        EXPECT_EQ (result.title, c.title);
        EXPECT_EQ (result.message, c.message);
        EXPECT_EQ (readTree (data), original);
        EXPECT_FALSE (LocalDataManager::getTemporaryFolder().exists());
    }
}

// ZIP tools of other systems store names in their own code page, and JUCE takes every
// name for UTF-8: the bytes that are not read as U+FFFD, and the files are imported.
TEST_F (LocalDataTest, EntryNamesThatAreNotUtf8AreImportedWithReplacementCharacters)
{
    const auto package = writeRawZip (home.getChildFile ("latin.zip"),
                                      { storedEntry ("global.conf", "<g/>"),
                                        storedEntry (juce::String::fromUTF8 ("presets/Caf\xe9.xml"), "<p/>"),
                                        storedEntry (juce::String::fromUTF8 ("presets/cut\xf3"), "<q/>") });
    // JUCE's ZIP reader reports each such name it reads, as data from outside may be.
    const GuiTestSupport::ToleratedAssertion notUtf8 ("juce_String.cpp:2134");

    const auto result = LocalDataManager::importLocalData (package);

    const auto fffd = juce::String::charToString (0xfffd);
    EXPECT_TRUE (result.succeeded) << result.title << ": " << result.message;
    EXPECT_EQ (readTree (data), (Files { { "global.conf", "<g/>" },
                                         { "presets/Caf" + fffd + ".xml", "<p/>" },
                                         { "presets/cut" + fffd, "<q/>" } }));
}

// Tar-based ZIP tools (bsdtar, the tar of Windows and macOS) packing a folder's
// content store the folder itself first, as "./", and every file under "./".
TEST_F (LocalDataTest, APackageWhoseTopFolderIsStoredAsDotIsImported)
{
    for (const auto* top : { "./", ".\\", "././" })
    {
        SCOPED_TRACE (top);
        const auto package =
            writeRawZip (home.getChildFile ("tar.zip"),
                         { storedEntry (top, ""), storedEntry ("./global.conf", "<tar/>"),
                           storedEntry ("./presets/", ""), storedEntry ("./presets/Tar.xml", "<p/>") });

        const auto result = LocalDataManager::importLocalData (package);

        EXPECT_TRUE (result.succeeded) << result.title << ": " << result.message;
        EXPECT_EQ (readTree (data), (Files { { "global.conf", "<tar/>" }, { "presets/Tar.xml", "<p/>" } }));
    }
}

TEST_F (LocalDataTest, ExportSkipsANamedPipeWithoutOpeningIt)
{
    const auto pipe = data.getChildFile ("pipe");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto target = home.getChildFile ("out.zip");

    LocalDataManager::Result result;
    const auto outcome = BoundedRun::run ([&] { result = LocalDataManager::exportLocalData (target); });
    if (! outcome.finished)
    {
        // Let a reader blocked in open() go: a writer that comes and leaves at once.
        const auto writer = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close (writer);
    }
    ASSERT_TRUE (outcome.finished);
    EXPECT_TRUE (result.succeeded) << result.message;
    EXPECT_EQ (entryNames (target), juce::StringArray ({ "VBK KEL LustreEQ.conf", "global.conf", "presets/Mine.xml" }));
}

TEST_F (LocalDataTest, APackageChosenThroughALinkIsReadFromItsTarget)
{
    const auto package = home.getChildFile ("real/package.zip");
    ASSERT_TRUE (package.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (LocalDataManager::exportLocalData (package).succeeded);
    const auto link = home.getChildFile ("Desktop/link.zip");
    ASSERT_TRUE (link.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (package.createSymbolicLink (link, true));
    const auto chain = home.getChildFile ("chain.zip");
    ASSERT_TRUE (link.createSymbolicLink (chain, true));
    data.getChildFile ("VBK KEL LustreEQ.conf").replaceWithText ("changed");

    for (const auto& chosen : { link, chain })
    {
        const auto result = LocalDataManager::importLocalData (chosen);
        EXPECT_TRUE (result.succeeded) << result.message;
        EXPECT_EQ (readTree (data), original);
    }
    EXPECT_TRUE (link.isSymbolicLink());
}

TEST_F (LocalDataTest, APipeChosenDirectlyOrThroughALinkIsRefusedWithoutOpeningIt)
{
    const auto pipe = home.getChildFile ("pipe.zip");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto link = home.getChildFile ("link.zip");
    ASSERT_TRUE (pipe.createSymbolicLink (link, true));

    for (const auto& chosen : { pipe, link })
    {
        LocalDataManager::Result result;
        const auto outcome = BoundedRun::run ([&] { result = LocalDataManager::importLocalData (chosen); });
        if (! outcome.finished)
            if (const auto writer = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); writer >= 0)
                ::close (writer);
        ASSERT_TRUE (outcome.finished);
        EXPECT_EQ (result.title, "Invalid local data package");
        EXPECT_EQ (readTree (data), original);
    }
}

namespace
{
// A file created by its name's raw bytes, which need not be UTF-8.
void writeRawName (const std::string& folder, const char* name, const char* text)
{
    const auto path = folder + "/" + name;
    const auto fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE (fd, 0) << path;
    EXPECT_EQ (::write (fd, text, std::strlen (text)), (ssize_t) std::strlen (text));
    ::close (fd);
}
}   // namespace

// A name from a system with another code page is refused by the export, with its
// path, where its file was left out of a package reported complete (or, for an
// over-long form, the walk wrote past a string and hung); names in UTF-8, whatever
// their script, go out and come back as they were.
TEST_F (LocalDataTest, ExportRefusesANameThatIsNotUtf8AndKeepsEveryOtherName)
{
    const auto fffd = juce::String::charToString (0xfffd);
    struct Case
    {
        const char* what;
        const char* folder;   // under the data folder, created by its raw name
        const char* name;
        juce::String shown;
    };
    const Case cases[] = {
        { "Latin-1", "presets", "Caf\xe9.xml", "presets/Caf" + fffd + ".xml" },
        { "an over-long form", "presets", "x\xc0\x80yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.xml",
          "presets/x" + fffd + fffd + "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.xml" },
        { "a folder", "Ordner \xfc", "a.xml", "Ordner " + fffd },
    };
    const auto target = home.getChildFile ("out.zip");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        home.getChildFile (".config").deleteRecursively();
        writeTree (data, original);
        const auto folder = data.getFullPathName().toStdString() + "/" + c.folder;
        ::mkdir (folder.c_str(), 0755);
        writeRawName (folder, c.name, "<raw/>");
        ASSERT_TRUE (target.replaceWithText ("old content"));

        LocalDataManager::Result result;
        ASSERT_TRUE (BoundedRun::run ([&] { result = LocalDataManager::exportLocalData (target); }).finished);

        EXPECT_FALSE (result.succeeded);
        EXPECT_EQ (result.title, "Local data export failed");
        EXPECT_EQ (result.message, "The local data could not be exported, as the import would refuse the package. It "
                                   "holds a file whose name is not UTF-8, which the import would not restore under "
                                   "that name. The file is \""
                                       + c.shown + "\". Nothing was written.");
        EXPECT_EQ (target.loadFileAsString(), "old content");
        // Removed by its raw name: JUCE's own walk would misread it as the export did.
        ::unlink ((folder + "/" + c.name).c_str());
        ::rmdir (folder.c_str());
    }

    home.getChildFile (".config").deleteRecursively();
    const Files names { { "global.conf", "<g/>" },
                        { juce::CharPointer_UTF8 ("presets/Caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\x9b.xml"),
                          "<p/>" },
                        { juce::CharPointer_UTF8 ("presets/Cafe\xcc\x81.xml"), "<decomposed/>" },
                        { juce::CharPointer_UTF8 ("\xc3\x9c"
                                                  "bung/.hidden"),
                          "" } };
    writeTree (data, names);
    const auto exported = LocalDataManager::exportLocalData (target);
    EXPECT_TRUE (exported.succeeded) << exported.message;
    writeTree (data, { { "global.conf", "<changed/>" } });
    const auto imported = LocalDataManager::importLocalData (target);
    EXPECT_TRUE (imported.succeeded) << imported.message;
    EXPECT_EQ (readTree (data), names);
}

// Names that are not UTF-8 in the data folder (the maker's other plug-ins or the user
// may put them there) leave with it: the second import removes them with the data it
// set aside, and "Delete local data" with the rest.
TEST_F (LocalDataTest, NamesThatAreNotUtf8AreRemovedWithTheFoldersThatHoldThem)
{
    const auto addRawNames = [] (const juce::File& folder)
    {
        const auto path = folder.getFullPathName().toStdString();
        writeRawName (path, "Caf\xe9.xml", "<latin/>");
        writeRawName (path, "x\xc0\x80yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.xml", "<over-long/>");
    };
    addRawNames (data.getChildFile ("presets"));
    const auto package = makePackage (home.getChildFile ("new.zip"), { { "global.conf", "<new/>" } });
    const auto previous = LocalDataManager::getPreviousDataFolder();

    for (int i = 0; i < 2; ++i)
    {
        LocalDataManager::Result result;
        ASSERT_TRUE (BoundedRun::run ([&] { result = LocalDataManager::importLocalData (package); }).finished);
        EXPECT_TRUE (result.succeeded) << result.message;
    }
    EXPECT_EQ (readTree (previous), (Files { { "global.conf", "<new/>" } }));
    EXPECT_FALSE (data.getSiblingFile ("Vennbrook Works.old.replaced").exists());

    addRawNames (data);
    addRawNames (previous);
    LocalDataManager::Result deleted;
    ASSERT_TRUE (BoundedRun::run ([&] { deleted = LocalDataManager::deleteLocalData(); }).finished);
    EXPECT_TRUE (deleted.succeeded) << deleted.message;
    EXPECT_FALSE (data.exists());
    EXPECT_FALSE (previous.exists());
}
