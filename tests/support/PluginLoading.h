#pragma once

// Loading the built plug-ins through JUCE's hosting classes, for the test hosts.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>

/** The plug-in at the path, through the manager's format of that name ("VST3",
    "VST"); nullptr when the format or the plug-in is not there. An error text from
    the format fails the running test. */
inline std::unique_ptr<juce::AudioPluginInstance> loadPlugin (juce::AudioPluginFormatManager& formats,
                                                              const juce::String& path, const juce::String& formatName,
                                                              double rate = 44100.0, int blockSize = 512)
{
    for (auto* format : formats.getFormats())
    {
        if (format->getName() != formatName)
            continue;

        juce::OwnedArray<juce::PluginDescription> types;
        format->findAllTypesForFile (types, path);

        if (types.isEmpty())
            return nullptr;

        juce::String error;
        auto instance = formats.createPluginInstance (*types[0], rate, blockSize, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }

    return nullptr;
}
