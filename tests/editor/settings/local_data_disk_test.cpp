// The local-data import as the disk sees it: how often it syncs, what a rename that
// fails during the swap leaves behind, and what a crash at each rename leaves for the
// next import. The C library's fsync, syncfs and rename are replaced in this test
// program by counting (and, on request, failing, crashing or letting another process
// write first) versions that pass everything else on to the kernel.
#include "editor/settings/LocalDataManager.h"
#include "params/settings/GlobalParamList.h"
#include "params/settings/SharedSettings.h"
#include "processor/ProductParameterSet.h"
#include "tests/editor/settings/local_data_support.h"
#include "tests/support/BoundedRun.h"
#include "tests/support/FreshHomeTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
std::atomic<int> fsyncCalls { 0 }, syncfsCalls { 0 };
// A rename whose source path ends with this text fails (empty: none does).
std::string failingRenameSource;

// A rename whose source path ends with this text ends the process, as a crash of the
// host would, before or after the rename is done (empty: none does).
std::string crashingRenameSource;
bool crashAfterRename = false;
constexpr int crashedExitCode = 42;

// At the rename whose source path ends with this text, before it is done, another
// process runs this and ends (empty: none does); otherProcessSucceeded tells how.
std::string racedRenameSource;
std::function<bool()> otherProcess;
bool otherProcessSucceeded = false;

bool endsWith (const std::string& text, const std::string& ending)
{
    return ! ending.empty() && text.size() >= ending.size()
           && text.compare (text.size() - ending.size(), ending.size(), ending) == 0;
}
}   // namespace

extern "C" int fsync (int fd)
{
    ++fsyncCalls;
    return (int) ::syscall (SYS_fsync, fd);
}

extern "C" int syncfs (int fd) noexcept
{
    ++syncfsCalls;
    return (int) ::syscall (SYS_syncfs, fd);
}

extern "C" int rename (const char* from, const char* to) noexcept
{
    const std::string source (from);
    if (endsWith (source, failingRenameSource))
    {
        errno = EBUSY;
        return -1;
    }
    if (endsWith (source, racedRenameSource))
    {
        racedRenameSource.clear();
        const pid_t child = fork();
        if (child == 0)
            _exit (otherProcess() ? 0 : 1);
        int status = 0;
        waitpid (child, &status, 0);
        otherProcessSucceeded = WIFEXITED (status) && WEXITSTATUS (status) == 0;
    }
    const auto crashes = endsWith (source, crashingRenameSource);
    if (crashes && ! crashAfterRename)
        _exit (crashedExitCode);
    const auto result = ::renameat (AT_FDCWD, from, AT_FDCWD, to);
    if (crashes)
        _exit (crashedExitCode);
    return result;
}

namespace
{
// A file opened for reading whose path ends with this text is first replaced, as
// another program could do at that moment: by a link to swapLinkTarget, or, when that
// is empty, by a named pipe (empty: no file is).
std::string swappedOnOpen, swapLinkTarget;

// A file opened for reading whose path ends with this text first grows by 4 KiB, as
// one another program appends to (empty: none does).
std::string grownOnOpen;

void swapBeforeOpen (const char* path, int flags)
{
    if ((flags & O_ACCMODE) != O_RDONLY)
        return;
    if (endsWith (path, grownOnOpen))
    {
        grownOnOpen.clear();
        const std::string more (4096, 'g');
        if (const auto fd = (int) ::syscall (SYS_openat, AT_FDCWD, path, O_WRONLY | O_APPEND); fd >= 0)
        {
            ::write (fd, more.data(), more.size());
            ::close (fd);
        }
    }
    if (! endsWith (path, swappedOnOpen))
        return;
    swappedOnOpen.clear();
    ::unlink (path);
    if (swapLinkTarget.empty())
        ::mkfifo (path, 0600);
    else
        ::symlink (swapLinkTarget.c_str(), path);
}

int openWithMode (const char* path, int flags, va_list modeArgument)
{
    swapBeforeOpen (path, flags);
    const auto mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg (modeArgument, int) : 0;
    return (int) ::syscall (SYS_openat, AT_FDCWD, path, flags, mode);
}
}   // namespace

extern "C" int open (const char* path, int flags, ...)
{
    va_list modeArgument;
    va_start (modeArgument, flags);
    const auto fd = openWithMode (path, flags, modeArgument);
    va_end (modeArgument);
    return fd;
}

extern "C" int open64 (const char* path, int flags, ...) __attribute__ ((alias ("open")));

namespace
{
class LocalDataDiskTest : public FreshHomeTest
{
protected:
    void SetUp() override
    {
        FreshHomeTest::SetUp();
        data = LocalDataManager::getDataFolder();
        writeTree (data, { { "global.conf", "<now/>" } });
    }

    void TearDown() override
    {
        failingRenameSource.clear();
        FreshHomeTest::TearDown();
    }

    juce::File data;
};
}   // namespace

TEST_F (LocalDataDiskTest, ManyFilesAreMadeDurableWithOneSyncNotOnePerFile)
{
    Files entries { { "global.conf", "<g/>" } };
    for (int i = 0; i < 200; ++i)
        entries["presets/p" + juce::String (i) + ".xml"] = juce::String (i);
    const auto package = makePackage (home.getChildFile ("many.zip"), entries);

    fsyncCalls = syncfsCalls = 0;
    const auto result = LocalDataManager::importLocalData (package);

    EXPECT_TRUE (result.succeeded) << result.message;
    EXPECT_EQ (readTree (data), entries);
    EXPECT_LE (fsyncCalls + syncfsCalls, 2) << "fsync " << fsyncCalls << ", syncfs " << syncfsCalls;
    EXPECT_GE (fsyncCalls + syncfsCalls, 1) << "the import is made durable before it is swapped in";
}

TEST_F (LocalDataDiskTest, ASwapThatFailsKeepsTheBackupOfTheImportBefore)
{
    const auto previous = LocalDataManager::getPreviousDataFolder();
    writeTree (previous, { { "global.conf", "<before/>" } });
    const auto package = makePackage (home.getChildFile ("new.zip"), { { "global.conf", "<new/>" } });

    // The data folder cannot be moved aside, and then the new data cannot be put in place.
    for (const auto* failing : { "/Vennbrook Works", "/Vennbrook Works.temp" })
    {
        SCOPED_TRACE (failing);
        failingRenameSource = failing;
        const auto result = LocalDataManager::importLocalData (package);
        failingRenameSource.clear();

        EXPECT_FALSE (result.succeeded);
        EXPECT_EQ (result.title, "Local data import failed");
        EXPECT_TRUE (result.message.contains ("Nothing was changed") || result.message.contains ("was restored"))
            << result.message;
        EXPECT_EQ (readTree (data), (Files { { "global.conf", "<now/>" } }));
        EXPECT_EQ (readTree (previous), (Files { { "global.conf", "<before/>" } }));
        EXPECT_FALSE (LocalDataManager::getTemporaryFolder().exists());
    }

    // Then a swap that works: the new data in place, the data before it in ".old".
    const auto result = LocalDataManager::importLocalData (package);
    EXPECT_TRUE (result.succeeded) << result.message;
    EXPECT_EQ (readTree (data), (Files { { "global.conf", "<new/>" } }));
    EXPECT_EQ (readTree (previous), (Files { { "global.conf", "<now/>" } }));
    EXPECT_EQ (home.getChildFile (".config").findChildFiles (juce::File::findDirectories, false, "*").size(), 2)
        << "nothing but the data folder and its .old";
}

namespace
{
// Runs an import in a child process that dies at the given rename, and reports
// whether it died there.
bool importCrashingAt (const juce::File& package, const std::string& source, bool afterRename)
{
    const pid_t child = fork();
    if (child == 0)
    {
        crashingRenameSource = source;
        crashAfterRename = afterRename;
        LocalDataManager::importLocalData (package);
        _exit (0);
    }
    int status = 0;
    waitpid (child, &status, 0);
    return WIFEXITED (status) && WEXITSTATUS (status) == crashedExitCode;
}

juce::String foldersIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& child : folder.findChildFiles (juce::File::findDirectories, false, "*"))
        names.add (child.getFileName());
    names.sort (false);
    return names.joinIntoString (" | ");
}
}   // namespace

// A host that dies at any rename of an import, before or after it, loses nothing: the
// next import puts the new data in place with the data from before the cut import in
// ".old" (or, when the cut import had finished its swap, that import's data), and
// "Delete local data" leaves none of the folders behind. Also when the plug-ins made
// the data folder anew after the crash, as they do when they find none.
TEST_F (LocalDataDiskTest, AnImportCutShortAtAnyRenameLosesNothing)
{
    // Each rename of the swap, before and after it, with and without the ".old" of an
    // import before (only then is there one to set aside).
    struct CrashPoint
    {
        const char* source;
        bool after, hadPrevious;
    };
    std::vector<CrashPoint> points;
    for (const auto* source : { "/Vennbrook Works.old", "/Vennbrook Works", "/Vennbrook Works.temp" })
        for (const bool after : { false, true })
            for (const bool hadPrevious : { true, false })
                if (hadPrevious || juce::String (source) != "/Vennbrook Works.old")
                    points.push_back ({ source, after, hadPrevious });

    const auto previous = LocalDataManager::getPreviousDataFolder();
    const auto cut = makePackage (home.getChildFile ("cut.zip"), { { "global.conf", "<cut/>" } });
    const auto next = makePackage (home.getChildFile ("next.zip"), { { "global.conf", "<next/>" } });
    const Files now { { "global.conf", "<now/>" } }, cutData { { "global.conf", "<cut/>" } };

    for (const auto& point : points)
    {
        for (const bool madeAnew : { false, true })
        {
            for (const bool thenDelete : { false, true })
            {
                SCOPED_TRACE (juce::String (point.source) + (point.after ? " after" : " before")
                              + (point.hadPrevious ? ", with an .old" : "") + (madeAnew ? ", made anew" : "")
                              + (thenDelete ? ", then deleted" : ", then imported"));
                home.getChildFile (".config").deleteRecursively();
                writeTree (data, now);
                if (point.hadPrevious)
                    writeTree (previous, { { "global.conf", "<before/>" } });

                ASSERT_TRUE (importCrashingAt (cut, point.source, point.after));
                if (madeAnew)
                {
                    // What the settings page and a plug-in starting up do: their defaults
                    // go only into a data folder without its own.
                    ASSERT_TRUE (LocalDataManager::ensureWritable().succeeded);
                    if (! data.getChildFile ("global.conf").exists())
                        writeTree (data, { { "global.conf", "<defaults/>" } });
                }

                if (thenDelete)
                {
                    const auto result = LocalDataManager::deleteLocalData();
                    EXPECT_TRUE (result.succeeded) << result.message;
                    EXPECT_EQ (foldersIn (home.getChildFile (".config")), "");
                    continue;
                }

                const auto result = LocalDataManager::importLocalData (next);
                EXPECT_TRUE (result.succeeded) << result.message;
                EXPECT_TRUE (result.message.contains (previous.getFullPathName())) << result.message;
                EXPECT_EQ (readTree (data), (Files { { "global.conf", "<next/>" } }));
                // Once the new data was in place, the cut import had done all but tidy up.
                const auto newDataWasIn = point.after && juce::String (point.source) == "/Vennbrook Works.temp";
                EXPECT_EQ (readTree (previous), newDataWasIn ? cutData : now);
                EXPECT_EQ (foldersIn (home.getChildFile (".config")), "Vennbrook Works | Vennbrook Works.old");
            }
        }
    }
}

// A host that dies after an import moved the data folder to ".old" and before the new
// data took its place starts again with the user's data and preferences, not with a
// folder made anew: what is saved after that start is still there when the next import
// settles the swap.
TEST_F (LocalDataDiskTest, AStartAfterAnImportCutShortBeforeTheNewDataWasInFindsTheUsersData)
{
    const juce::String settingsName ("VBK KEL LustreEQ.conf");
    const auto previous = LocalDataManager::getPreviousDataFolder();
    const auto cut = makePackage (home.getChildFile ("cut.zip"), { { "global.conf", "<cut/>" } });
    const auto next = makePackage (home.getChildFile ("next.zip"), { { "global.conf", "<next/>" } });
    const Files before { { "global.conf", "<before/>" } };
    const Files now { { "global.conf", "<Vennbrook><mouseSensitivity>150</mouseSensitivity></Vennbrook>" } };

    for (const auto& [source, after] : { std::pair { "/Vennbrook Works", true }, { "/Vennbrook Works.temp", false } })
    {
        for (const bool hadPrevious : { true, false })
        {
            SCOPED_TRACE (juce::String (source) + (after ? " after" : " before")
                          + (hadPrevious ? ", with an .old" : ""));
            home.getChildFile (".config").deleteRecursively();
            writeTree (data, now);
            ASSERT_TRUE (
                ProductParameters::makeParamManagerWithoutPresets()->saveAsUserPreset (settingsName, 20, "Mine"));
            const auto userData = readTree (data);
            if (hadPrevious)
                writeTree (previous, before);
            ASSERT_TRUE (importCrashingAt (cut, source, after));

            // What a processor reads as it starts: the user presets, then the preferences.
            const auto presets = ProductParameters::makeParamManagerWithoutPresets();
            presets->loadUserPresets (settingsName);
            EXPECT_EQ (presets->getSlotName (20), juce::String ("Mine"));
            GlobalParamList preferences;
            preferences.createPreferences();
            preferences.setFile (GlobalParamList::defaultFileName);
            EXPECT_EQ (preferences.getParam (GlobalParamList::mouseSensitivity).getValueAsInt(), 150);
            EXPECT_EQ (readTree (data), userData);
            writeTree (data, { { "presets.xml", "<saved after the start/>" } });

            const auto result = LocalDataManager::importLocalData (next);
            EXPECT_TRUE (result.succeeded) << result.message;
            EXPECT_EQ (readTree (data), (Files { { "global.conf", "<next/>" } }));
            auto savedSince = userData;
            savedSince["presets.xml"] = "<saved after the start/>";
            EXPECT_EQ (readTree (previous), savedSince);
            EXPECT_EQ (foldersIn (home.getChildFile (".config")), "Vennbrook Works | Vennbrook Works.old");
        }
    }
}

// Another host's plug-in writes a preference or a setting in the moment an import has
// moved the data folder to ".old" and not yet put the new data in its place: finding no
// data folder, it takes the swap for one cut short and puts the user's data back. The
// import then fails, and must say where the data is and leave the ".old" of the import
// before in its place, so that a second try imports.
TEST_F (LocalDataDiskTest, AWriteOfAnotherProcessInTheMiddleOfTheSwapLeavesTheDataWhereTheImportSays)
{
    const juce::String settingsName ("VBK KEL LustreEQ.conf");
    const auto previous = LocalDataManager::getPreviousDataFolder();
    const auto package = makePackage (home.getChildFile ("new.zip"), { { "global.conf", "<new/>" } });
    const Files before { { "global.conf", "<before/>" } };
    struct Write
    {
        const char* what;
        std::function<bool()> write;
        juce::String file, written;
    };
    const Write writes[] = {
        { "preference",
          []
          {
              GlobalParamList preferences;
              preferences.createPreferences();
              preferences.setFile (GlobalParamList::defaultFileName);
              preferences.getParam (GlobalParamList::sliderMode).setValueFromText ("linear");
              return preferences.saveAndStamp();
          },
          "global.conf", "<sliderMode>linear</sliderMode>" },
        { "setting", [&] { return SharedSettings::store (settingsName, "ui_scale", "value", "1.5"); }, settingsName,
          "value=\"1.5\"" },
    };

    for (const auto& test : writes)
    {
        SCOPED_TRACE (test.what);
        home.getChildFile (".config").deleteRecursively();
        writeTree (data, { { "global.conf", "<Vennbrook/>" } });
        writeTree (previous, before);
        racedRenameSource = "/Vennbrook Works.temp";
        otherProcess = test.write;
        otherProcessSucceeded = false;

        const auto result = LocalDataManager::importLocalData (package);
        EXPECT_TRUE (otherProcessSucceeded);
        EXPECT_FALSE (result.succeeded);
        EXPECT_EQ (result.message,
                   "The new local data could not be put in place. The previous local data was restored.");
        const auto userData = readTree (data);
        EXPECT_TRUE (data.getChildFile (test.file).loadFileAsString().contains (test.written));
        EXPECT_EQ (readTree (previous), before);
        EXPECT_EQ (foldersIn (home.getChildFile (".config")), "Vennbrook Works | Vennbrook Works.old");

        const auto again = LocalDataManager::importLocalData (package);
        EXPECT_TRUE (again.succeeded) << again.message;
        EXPECT_EQ (readTree (data), (Files { { "global.conf", "<new/>" } }));
        EXPECT_EQ (readTree (previous), userData);
    }
}

// A file of the data folder that another program swaps for a link or a pipe while the
// export runs (after it listed the files, before it reads this one) is never read
// through the link or left waiting on the pipe: nothing from outside the data folder
// reaches a package, and the export ends.
TEST_F (LocalDataDiskTest, AFileSwappedDuringTheExportIsNotFollowed)
{
    const auto outside = home.getChildFile ("outside.txt");
    ASSERT_TRUE (outside.replaceWithText ("outside the data"));
    const auto target = home.getChildFile ("out.zip");

    for (const bool toLink : { true, false })
    {
        SCOPED_TRACE (toLink ? "a link" : "a pipe");
        writeTree (data, { { "presets/swapped.xml", "<mine/>" } });
        target.deleteFile();
        swapLinkTarget = toLink ? outside.getFullPathName().toStdString() : std::string();
        swappedOnOpen = "/presets/swapped.xml";

        LocalDataManager::Result result;
        const auto outcome = BoundedRun::run ([&] { result = LocalDataManager::exportLocalData (target); });
        const auto swapped = data.getChildFile ("presets/swapped.xml").getFullPathName();
        if (! outcome.finished)
            if (const auto writer = ::open (swapped.toRawUTF8(), O_WRONLY | O_NONBLOCK); writer >= 0)
                ::close (writer);
        ASSERT_TRUE (outcome.finished);
        EXPECT_TRUE (swappedOnOpen.empty()) << "the export opened the file";

        EXPECT_FALSE (result.succeeded) << "the package would lack a file it listed";
        EXPECT_FALSE (target.exists());
        EXPECT_EQ (home.findChildFiles (juce::File::findFiles, false, "*").size(), 1) << "no temporary file is left";
        ::unlink (swapped.toRawUTF8());
    }
}

// A file that grows while the export runs, past what the import takes, fails the
// export: the finished package is checked as the import would check it.
TEST_F (LocalDataDiskTest, AFileThatGrowsPastTheLimitDuringTheExportFailsIt)
{
    writeTree (data, { { "presets/growing.xml", "<small/>" } });
    const auto target = home.getChildFile ("out.zip");
    ASSERT_TRUE (target.replaceWithText ("old content"));
    grownOnOpen = "/presets/growing.xml";

    const auto result = LocalDataManager::exportLocalData (target, { 10, 4096 });
    grownOnOpen.clear();

    EXPECT_FALSE (result.succeeded);
    EXPECT_EQ (result.title, "Local data export failed");
    EXPECT_EQ (result.message, "The local data could not be exported, as the import would refuse the package. Its "
                               "files would take more than 4 KB. Nothing was written.");
    EXPECT_EQ (target.loadFileAsString(), "old content");
    EXPECT_EQ (home.findChildFiles (juce::File::findFiles, false, "*").size(), 1) << "no temporary file is left";
}
