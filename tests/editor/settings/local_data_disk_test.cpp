// The local-data import as the disk sees it: how often it syncs. The C library's
// fsync and syncfs are replaced in this test program by counting versions that pass
// the call on to the kernel.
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
