// Import of a local-data package at the entry cap (LocalDataManager::maxPackageEntries
// one-byte files, global.conf among them), the way "Import Zip" runs it on the message
// thread: plan, unpack into the temporary folder, one sync, swap. Runs in a fresh
// temporary HOME, never in the user's own folders. Reports milliseconds per import.

#include "editor/settings/LocalDataManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace
{
juce::File makeTemporaryHome()
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("lustre-bench-home.XXXXXX")
                       .getFullPathName()
                       .toStdString();
    if (mkdtemp (pattern.data()) == nullptr)
        return {};
    setenv ("HOME", pattern.c_str(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    return juce::File (pattern);
}

juce::File writePackageAtTheEntryCap (const juce::File& file)
{
    juce::ZipFile::Builder builder;
    builder.addEntry (new juce::MemoryInputStream ("<g/>", 4, true), 0, "global.conf", juce::Time::getCurrentTime());
    for (int i = 1; i < LocalDataManager::maxPackageEntries; ++i)
        builder.addEntry (new juce::MemoryInputStream ("x", 1, true), 0,
                          "presets/" + juce::String (i / 100) + "/p" + juce::String (i) + ".xml",
                          juce::Time::getCurrentTime());
    juce::FileOutputStream out (file);
    builder.writeToStream (out, nullptr);
    return file;
}

void importAtTheEntryCap (benchmark::State& state)
{
    const auto home = makeTemporaryHome();
    if (home == juce::File())
    {
        state.SkipWithError ("no temporary HOME");
        return;
    }
    LocalDataManager::getDataFolder().getChildFile ("global.conf").create();
    const auto package = writePackageAtTheEntryCap (home.getChildFile ("cap.zip"));

    for (auto _ : state)
    {
        const auto result = LocalDataManager::importLocalData (package);
        if (! result.succeeded)
            state.SkipWithError ("the import failed");
    }
    state.counters["entries"] = LocalDataManager::maxPackageEntries;
    home.deleteRecursively();
}
}   // namespace

BENCHMARK (importAtTheEntryCap)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();
