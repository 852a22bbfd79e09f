#pragma once

// The audio files the command-line tools read and write.

#include <juce_audio_formats/juce_audio_formats.h>

namespace toolsupport
{
// The longest file the tools read, in samples per channel.
constexpr juce::int64 maxFileLength = juce::int64 (1) << 28;

// A mono or stereo file (WAV, or another of JUCE's basic formats) into a buffer
// of its channel count, with its rate. False, leaving both alone, for a file
// that cannot be read, has another channel count or is longer than maxFileLength.
bool readAudioFile (const juce::File& file, juce::AudioBuffer<float>& audio, double& rate);

// The buffer as a 32-bit float WAV file, replacing any file there. False when
// the file cannot be written.
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate);
}   // namespace toolsupport
