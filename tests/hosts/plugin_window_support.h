#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The plug-in's window inside a host window on the desktop, as a DAW shows it: the
    plug-in attaches its view to a real X window and starts its frames. Closed, and
    the editor deleted, when it goes. */
struct PluginWindow
{
    explicit PluginWindow (juce::AudioPluginInstance& plugin);
    ~PluginWindow();

    PluginWindow (const PluginWindow&) = delete;
    PluginWindow& operator= (const PluginWindow&) = delete;

    juce::DocumentWindow window { "Host", juce::Colours::black, juce::DocumentWindow::closeButton, true };
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
