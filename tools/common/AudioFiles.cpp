/*
 * Reads a mono or stereo audio file through a fresh manager of JUCE's basic formats, and writes a
 * buffer as a 32-bit float WAV file. Each call builds its own format objects and shares no state
 * with the other.
 */
#include "tools/common/AudioFiles.h"

#include <memory>

namespace toolsupport
{
bool readAudioFile (const juce::File& file, juce::AudioBuffer<float>& audio, double& rate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    // Checking the length before the cast below keeps the int conversion in range, since
    // maxFileLength (2^28) is well under the int limit.
    if (reader == nullptr || reader->numChannels < 1 || reader->numChannels > 2
        || reader->lengthInSamples > maxFileLength)
        return false;

    const int length = static_cast<int> (reader->lengthInSamples);
    juce::AudioBuffer<float> read (static_cast<int> (reader->numChannels), length);
    // Reading into a separate buffer first means a failed read leaves the caller's audio and rate
    // untouched.
    if (! reader->read (&read, 0, length, 0, true, true))
        return false;
    audio = std::move (read);
    rate = reader->sampleRate;
    return true;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
{
    // Deleting first matters because JUCE's createOutputStream appends to an existing file rather
    // than truncating it.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), rate, static_cast<unsigned> (audio.getNumChannels()), 32, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();   // the writer owns it now
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}
}   // namespace toolsupport
