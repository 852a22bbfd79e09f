#pragma once

// Loading the built plug-ins through JUCE's hosting classes, for the test hosts.

#include "tests/support/PluginCreation.h"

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
    juce::String error;
    auto instance = createPlugin (formats, path, formatName, rate, blockSize, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}
