// A host in a process of its own (run_host/PluginRunHost.cpp) loads each built plug-in,
// opens and closes its editor twice, renders and unloads it, as a DAW's session does;
// what the plug-in printed on the host's stderr is read back. The deliverables print
// nothing of JUCE's, and the test variants, whose JUCE reports every assertion
// failure, report none: nothing the plug-in leaves running outlives its unloading.
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace
{
struct Plugin
{
    const char* name;
    const char* path;
    const char* format;
};

const Plugin plugins[] = { { "shipped VST3", LUSTRE_SHIPPED_VST3_BUNDLE_PATH, "VST3" },
                           { "shipped VST 2.4", LUSTRE_SHIPPED_VST2_PATH, "VST" },
                           { "test variant VST3", LUSTRE_VST3_BUNDLE_PATH, "VST3" },
                           { "test variant VST 2.4", LUSTRE_VST2_PATH, "VST" } };

bool saysSomethingOfJuces (const juce::String& text)
{
    return text.contains ("JUCE") || text.contains ("Leaked objects");
}
}   // namespace

TEST (PluginLifecycleHost, EditorTwiceRenderAndUnloadPrintNothingOfJuces)
{
    for (const auto& plugin : plugins)
    {
        SCOPED_TRACE (plugin.name);
        const juce::TemporaryFile stderrFile (".txt");
        const auto errors = stderrFile.getFile();

        juce::ChildProcess host;
        ASSERT_TRUE (host.start (
            juce::StringArray { LUSTRE_PLUGIN_RUN_HOST, plugin.path, plugin.format, errors.getFullPathName() },
            juce::ChildProcess::wantStdOut));
        const auto finished = host.waitForProcessToFinish (120000);

        if (! finished)
            host.kill();

        const auto output = host.readAllProcessOutput();
        const auto printed = errors.loadFileAsString();

        ASSERT_TRUE (finished) << output << printed;
        EXPECT_EQ (host.getExitCode(), 0u) << output << printed;
        EXPECT_TRUE (output.contains ("unloaded")) << output;
        EXPECT_FALSE (saysSomethingOfJuces (printed)) << printed;
        // The host's own JUCE (the hosting library, which logs assertions) is clean too.
        EXPECT_FALSE (saysSomethingOfJuces (output)) << output;
    }
}
