// The local-data import as the disk sees it: how often it syncs, and what a rename
// that fails during the swap leaves behind. The C library's fsync, syncfs and rename
// are replaced in this test program by counting (and, on request, failing) versions
// that pass everything else on to the kernel.
#include "editor/settings/LocalDataManager.h"
#include "tests/editor/settings/local_data_support.h"
#include "tests/support/FreshHomeTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
std::atomic<int> fsyncCalls { 0 }, syncfsCalls { 0 };
// A rename whose source path ends with this text fails (empty: none does).
std::string failingRenameSource;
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
    if (! failingRenameSource.empty() && source.size() >= failingRenameSource.size()
        && source.compare (source.size() - failingRenameSource.size(), failingRenameSource.size(), failingRenameSource)
               == 0)
    {
        errno = EBUSY;
        return -1;
    }
    return ::renameat (AT_FDCWD, from, AT_FDCWD, to);
}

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
