// The host the plug-in life-cycle test runs in a process of its own: it loads one
// plug-in through JUCE's hosting classes, opens and closes its editor twice in a
// window, renders, lets go of the plug-in and shuts down, which unloads it. This
// host's own JUCE reports go to stdout, each line starting "host: ", so its stderr
// holds only what the plug-in (and the libraries under it) printed; that goes into
// the file named, for the test to read.
// Usage: <plug-in path> <format name: VST3, VST> <stderr file>. Prints "unloaded" and
// exits with 0 when it ran through.
#include "tests/support/PluginCreation.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <fcntl.h>
#include <unistd.h>

#include <iostream>
#include <memory>

namespace
{
class HostLogger final : public juce::Logger
{
    void logMessage (const juce::String& message) override { std::cout << "host: " << message << std::endl; }
};

void pump (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormatManager& formats, const juce::String& path,
                                                 const juce::String& formatName)
{
    juce::String error;
    auto instance = createPlugin (formats, path, formatName, 44100.0, 512, error);

    if (error.isNotEmpty())
        std::cout << "host: " << error << std::endl;

    return instance;
}

// The plug-in's window inside a host window on the desktop for a few of its frames,
// then closed as a host closes it.
bool showEditor (juce::AudioPluginInstance& plugin)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());

    if (editor == nullptr)
        return false;

    juce::DocumentWindow window ("Host", juce::Colours::black, juce::DocumentWindow::closeButton, true);
    window.setContentNonOwned (editor.get(), true);
    window.setVisible (true);
    pump (500);
    window.clearContentComponent();
    editor.reset();
    pump (50);
    return true;
}

void render (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    juce::Random random (1);

    for (int block = 0; block < 16; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);

        plugin.processBlock (buffer, midi);
    }
}

int run (const juce::String& path, const juce::String& formatName)
{
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    auto plugin = load (formats, path, formatName);

    if (plugin == nullptr)
    {
        std::cout << "host: could not load " << path << std::endl;
        return 2;
    }

    plugin->prepareToPlay (44100.0, 512);

    for (int round = 0; round < 2; ++round)
    {
        if (! showEditor (*plugin))
        {
            std::cout << "host: the plug-in made no editor" << std::endl;
            return 3;
        }
    }

    render (*plugin);
    plugin->releaseResources();
    plugin.reset();
    return 0;
}
}   // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::cout << "usage: " << argv[0] << " <plug-in path> <format name> <stderr file>" << std::endl;
        return 64;
    }

    // Before anything could print on it.
    const auto file = ::open (argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644);

    if (file < 0 || ::dup2 (file, STDERR_FILENO) < 0)
        return 65;

    ::close (file);

    HostLogger logger;
    juce::Logger::setCurrentLogger (&logger);
    int result = 0;
    {
        // Its end unloads the plug-in's module, as a host's shut-down does.
        const juce::ScopedJuceInitialiser_GUI gui;
        result = run (argv[1], argv[2]);
    }
    juce::Logger::setCurrentLogger (nullptr);

    if (result == 0)
        std::cout << "unloaded" << std::endl;

    return result;
}
