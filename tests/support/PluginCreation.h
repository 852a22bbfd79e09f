#pragma once

// Creating a built plug-in through JUCE's hosting classes, for the test hosts and the
// host programs they run.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The plug-in at the path, through the manager's format of that name ("VST3",
    "VST"); nullptr when the format or the plug-in is not there. The format's error
    text, if any, goes into error. */
inline std::unique_ptr<juce::AudioPluginInstance> createPlugin (juce::AudioPluginFormatManager& formats,
                                                                const juce::String& path,
                                                                const juce::String& formatName, double rate,
                                                                int blockSize, juce::String& error)
{
    for (auto* format : formats.getFormats())
    {
        if (format->getName() != formatName)
            continue;

        juce::OwnedArray<juce::PluginDescription> types;
        format->findAllTypesForFile (types, path);

        if (types.isEmpty())
            return nullptr;

        return formats.createPluginInstance (*types[0], rate, blockSize, error);
    }

    return nullptr;
}
