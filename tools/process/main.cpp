// lustre-process: renders audio offline through the whole plug-in processor, the way
// a host bounces a track: presets, parameter texts and saved states as a host sets them.
//
//   lustre-process --in in.wav --out out.wav --preset 10
//   lustre-process --in in.wav --out out.wav --set highBandGainParam=6 --set qualityParam=Eco
//   lustre-process --impulse --rate 96000 --latency
//
// The processor reads and writes the product settings of the user running it, as the
// plug-in does in a host.

#include "processor/VennbrookAudioProcessorParameter.h"
#include "processor/VennbrookTemplateAudioProcessor.h"
#include "tools/common/AudioFiles.h"
#include "tools/common/CommandLine.h"

#include <iostream>

namespace
{
// Printed on its own by toolsupport::answerUsage, and after the error text when parse fails.
const char* const usage =
    "usage: lustre-process (--in FILE.wav | --impulse [--rate HZ] [--length SECONDS]) [--out FILE.wav]\n"
    "                      [--state FILE] [--preset N] [--set ID=TEXT ...] [--block N] [--realtime] [--latency]\n"
    "  --state   a saved state chunk (as written by --save-state) to restore first\n"
    "  --preset  program number 0..29 of the preset bank\n"
    "  --set     a parameter by id with a value text, e.g. outGainParam=-3.5 or modeParam=Mono\n"
    "  --save-state FILE   writes the processor's state chunk after the render\n";

// Options holds the command-line choices. An empty File means the flag was not given, and a preset
// of -1 means the program is left unchanged. The rate and length apply only to a generated
// impulse.
struct Options
{
    juce::File input, output, state, saveState;
    bool impulse = false;
    double rate = 44100.0;
    double lengthSeconds = 1.0;
    int preset = -1;
    juce::StringArray settings;
    int blockSize = 512;
    bool realtime = false;
    bool printLatency = false;
};

// Reads the flags left to right, each value flag taking the argument that follows it. A repeated
// flag overwrites the earlier one, except --set, which collects every occurrence. Returns an error
// text, or an empty one on success.
juce::String parse (const juce::StringArray& args, Options& options)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        const auto next = [&] { return toolsupport::nextArgument (args, i); };

        // Relative paths are resolved against the current working directory, here and for --out,
        // --state and --save-state.
        if (arg == "--in")
            options.input = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else if (arg == "--out")
            options.output = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else if (arg == "--state")
            options.state = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else if (arg == "--save-state")
            options.saveState = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else if (arg == "--impulse")
            options.impulse = true;
        else if (arg == "--rate")
            options.rate = next().getDoubleValue();
        else if (arg == "--length")
            options.lengthSeconds = next().getDoubleValue();
        else if (arg == "--preset")
            options.preset = next().getIntValue();
        else if (arg == "--set")
            options.settings.add (next());
        else if (arg == "--block")
            options.blockSize = next().getIntValue();
        else if (arg == "--realtime")
            options.realtime = true;
        else if (arg == "--latency")
            options.printLatency = true;
        else
            return "unknown argument " + arg;
    }

    // Exactly one source must be chosen. Giving both --impulse and --in makes both sides true, and
    // giving neither makes both false, so both cases fail.
    if (options.impulse == (options.input != juce::File()))
        return "give either --in or --impulse";
    // getDoubleValue and getIntValue give 0 for text that is not a number, so "--rate fast" also
    // fails here.
    if (options.rate <= 0.0 || options.lengthSeconds <= 0.0 || options.blockSize <= 0)
        return "rate, length and block size must be positive";
    return {};
}

// A file sets rate from its own header, so --rate and --length only shape the impulse.
bool readInput (const Options& options, juce::AudioBuffer<float>& audio, double& rate)
{
    if (options.impulse)
    {
        rate = options.rate;
        // The length is at least one sample: 1 s at 44100 Hz gives 44100 samples, and 0.00001 s
        // rounds down to 0 and is raised to 1.
        audio.setSize (2, juce::jmax (1, (int) (options.lengthSeconds * rate)));
        audio.clear();
        audio.setSample (0, 0, 1.0f);
        audio.setSample (1, 0, 1.0f);
        return true;
    }

    return toolsupport::readAudioFile (options.input, audio, rate);
}

int findParameter (VennbrookAudioProcessor& processor, const juce::String& id)
{
    const auto& manager = processor.getParamController().getParamManager();
    for (int i = 0; i < manager.getCount(); ++i)
        if (manager.getParam (i).getID() == id)
            return i;
    return -1;
}

// The order matches a host's: the saved state loads first, then the preset, then each --set value.
// Each later step overrides what an earlier one set.
juce::String applySettings (VennbrookAudioProcessor& processor, const Options& options)
{
    if (options.state != juce::File())
    {
        juce::MemoryBlock chunk;
        if (! options.state.loadFileAsData (chunk))
            return "cannot read " + options.state.getFullPathName();
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    }

    if (options.preset >= 0)
        processor.setCurrentProgram (options.preset);

    for (const auto& setting : options.settings)
    {
        // Only the first '=' splits the text: "outGainParam=-3.5" gives id "outGainParam" and
        // value "-3.5". Text without '=' becomes the whole id with an empty value.
        const auto id = setting.upToFirstOccurrenceOf ("=", false, false);
        const auto index = findParameter (processor, id);
        if (index < 0)
            return "no parameter " + id;
        // The index from findParameter is passed straight to getHostParameter.
        if (! processor.getHostParameter (index)->setValueFromText (setting.fromFirstOccurrenceOf ("=", false, false)))
            return "cannot read the value of " + setting;
    }
    return {};
}

// Processes audio in place, in blocks of blockSize, with the last block shorter. For example, 1000
// samples at 512 give blocks of 512 and 488. Each block refers to the caller's channel data at
// offset start, so the results land in audio itself.
void render (juce::AudioProcessor& processor, juce::AudioBuffer<float>& audio, int blockSize)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        const auto n = juce::jmin (blockSize, audio.getNumSamples() - start);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, n);
        // Holds the processor's callback lock around each block, as a host does around its audio
        // callback.
        const juce::ScopedLock lock (processor.getCallbackLock());
        processor.processBlock (block, midi);
    }
}
}   // namespace

int main (int argc, char* argv[])
{
    const juce::StringArray args = toolsupport::commandLineArguments (argc, argv);
    // When answerUsage returns a code, the program exits with it and renders nothing.
    if (const auto exitCode = toolsupport::answerUsage (args, usage))
        return *exitCode;

    Options options;
    if (const auto error = parse (args, options); error.isNotEmpty())
    {
        std::cerr << error << "\n" << usage;
        return 1;
    }

    // JUCE is initialised only after the arguments parse, so argument errors exit before it
    // starts.
    const juce::ScopedJuceInitialiser_GUI juceInit;
    juce::AudioBuffer<float> audio;
    double rate = 0.0;
    if (! readInput (options, audio, rate))
    {
        std::cerr << "cannot read " << options.input.getFullPathName() << " (mono or stereo WAV expected)\n";
        return 1;
    }

    VennbrookTemplateAudioProcessor processor;
    // The buses follow the input: a mono file gets mono in and out, and anything else, including
    // the impulse, gets stereo.
    const auto set = audio.getNumChannels() == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    processor.setBusesLayout (layout);

    if (const auto error = applySettings (processor, options); error.isNotEmpty())
    {
        std::cerr << error << "\n";
        return 1;
    }

    // Runs offline by default, and --realtime switches the processor to live playback.
    processor.setNonRealtime (! options.realtime);
    // rate is the file's rate, or --rate for the impulse.
    processor.setRateAndBufferSizeDetails (rate, options.blockSize);
    processor.prepareToPlay (rate, options.blockSize);
    render (processor, audio, options.blockSize);
    processor.releaseResources();

    // The latency is read after the render, once prepareToPlay has run.
    if (options.printLatency)
        std::cout << "latency " << processor.getLatencySamples() << " samples\n";

    if (options.saveState != juce::File())
    {
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        // A failed state write is reported but does not change the exit code.
        if (! options.saveState.replaceWithData (chunk.getData(), chunk.getSize()))
            std::cerr << "cannot write " << options.saveState.getFullPathName() << "\n";
    }

    // Without --out the rendered audio is discarded, which still lets --latency and --save-state
    // be used.
    if (options.output != juce::File() && ! toolsupport::writeWav (options.output, audio, rate))
    {
        std::cerr << "cannot write " << options.output.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
