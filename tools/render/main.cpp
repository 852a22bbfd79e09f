// lustre-render: runs audio offline through the EQ engine pair.
//
//   lustre-render --in in.wav --out out.wav --mid 1000,6 --quality eco
//   lustre-render --impulse --rate 48000 --latency
//   lustre-render --response 100,1000,10000 --high 8000,12,0
//
// Input is a mono or stereo WAV file, or a generated impulse or sine; output is a 32-bit
// float WAV. --latency prints the reported latency and the measured impulse
// peak; --response prints the magnitude in dB at the given frequencies.

#include "render/RenderCore.h"
#include "tools/common/AudioFiles.h"
#include "tools/common/CommandLine.h"

#include <iostream>
#include <map>

using namespace lustre::dsp;

namespace
{
const char* const usage =
    "usage: lustre-render [input] [settings] [--out FILE.wav] [--latency] [--response HZ,HZ,...]\n"
    "input:    --in FILE.wav | --impulse | --sine HZ   (--rate HZ, --length SECONDS for generated input)\n"
    "settings: --quality full|eco  --mode mono|stereo|sum|diff|left|right  --mono-input\n"
    "          --low HZ,DB[,SHAPE] --mid HZ,DB[,SHAPE] --high HZ,DB[,SHAPE]  (shape: LOW/HIGH 0 shelf, 1 bell;\n"
    "                                                                         MID 1 narrow, 0 bell)\n"
    "          --hp HZ  --model american|british|german|soviet  --expression TEXT\n"
    "          --out-stage linear|silky|mellow|deep|funky  --drive DB  --eq-sat  --gain DB  --auto-gain  --bypass\n"
    "          --frame N (1..32, 0 = random mix; default 32)\n";

// Matches the trimmed text against the names, ignoring case, so " ECO " gives 1. Returns -1 when
// nothing matches, which each caller turns into an error.
int indexOf (const juce::String& text, const juce::StringArray& names) { return names.indexOf (text.trim(), true); }

// Parses "HZ,DB[,SHAPE]" and turns the band on: "1000,6" gives 1000 Hz and +6 dB with the default
// shape. Fails for fewer than two or more than three parts, or for a frequency that is zero,
// negative or not a number.
bool parseBand (const juce::String& text, render::BandSetting& band, int defaultShape)
{
    juce::StringArray parts;
    parts.addTokens (text, ",", "");
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    band.bypass = false;
    band.frequencyHz = parts[0].getDoubleValue();
    band.gainDb = parts[1].getDoubleValue();
    band.shape = parts.size() == 3 ? parts[2].getIntValue() : defaultShape;
    return band.frequencyHz > 0.0;
}

// A sineHz of 0 means the generated input is an impulse. A frame of 32 is the largest allowed
// frame length.
struct Options
{
    render::Settings settings;
    juce::String inputFile, outputFile;
    bool impulse = false;
    double sineHz = 0.0;
    double lengthSeconds = 1.0;
    int frame = 32;
    bool printLatency = false;
    std::vector<double> responseHz;
};

// Returns an error text, empty on success.
juce::String parseArguments (const juce::StringArray& args, Options& o)
{
    render::Settings& s = o.settings;
    for (int i = 0; i < args.size(); ++i)
    {
        const juce::String arg = args[i];
        auto value = [&] { return toolsupport::nextArgument (args, i); };

        if (arg == "--in")
            o.inputFile = value();
        else if (arg == "--out")
            o.outputFile = value();
        else if (arg == "--impulse")
            o.impulse = true;
        else if (arg == "--sine")
            o.sineHz = value().getDoubleValue();
        else if (arg == "--rate")
            s.sampleRate = value().getDoubleValue();
        else if (arg == "--length")
            o.lengthSeconds = value().getDoubleValue();
        else if (arg == "--frame")
            o.frame = value().getIntValue();
        else if (arg == "--latency")
            o.printLatency = true;
        else if (arg == "--mono-input")
            s.monoInput = true;
        else if (arg == "--eq-sat")
            s.eqSaturation = true;
        else if (arg == "--auto-gain")
            s.autoGain = true;
        else if (arg == "--bypass")
            s.bypass = true;
        else if (arg == "--hp")
        {
            // --hp both switches the high-pass on and sets its frequency.
            s.highPass = true;
            s.highPassHz = value().getDoubleValue();
        }
        else if (arg == "--drive")
            s.outDriveDb = value().getDoubleValue();
        else if (arg == "--gain")
            s.outputGainDb = value().getDoubleValue();
        else if (arg == "--expression")
            s.expression = value();
        else if (arg == "--quality")
        {
            // The list order gives the index that Settings expects: 0 Full, 1 Eco.
            s.quality = indexOf (value(), { "full", "eco" });
            if (s.quality < 0)
                return "unknown quality";
        }
        else if (arg == "--mode")
        {
            s.channelMode = indexOf (value(), { "mono", "stereo", "sum", "diff", "left", "right" });
            if (s.channelMode < 0)
                return "unknown channel mode";
        }
        else if (arg == "--model")
        {
            s.model = indexOf (value(), { "american", "british", "german", "soviet" });
            if (s.model < 0)
                return "unknown model";
        }
        else if (arg == "--out-stage")
        {
            s.outStage = indexOf (value(), { "linear", "silky", "mellow", "deep", "funky" });
            if (s.outStage < 0)
                return "unknown output stage";
        }
        else if (arg == "--low" || arg == "--mid" || arg == "--high")
        {
            // The default shapes give a bell on every band: shape 1 for LOW and HIGH, and shape 0
            // for MID.
            const int band = arg == "--low" ? 0 : (arg == "--mid" ? 1 : 2);
            if (! parseBand (value(), s.bands[static_cast<std::size_t> (band)], band == 1 ? 0 : 1))
                return "bad band setting for " + arg;
        }
        else if (arg == "--response")
        {
            juce::StringArray parts;
            // Each comma-separated entry becomes one frequency, and the results print in the same
            // order.
            parts.addTokens (value(), ",", "");
            for (const auto& p : parts)
                o.responseHz.push_back (p.getDoubleValue());
        }
        else
        {
            return "unknown option " + arg;
        }
    }
    // Writing !(rate > 0) rejects NaN as well as zero and negative rates. A frame of 0 means a
    // random mix of frame lengths.
    if (! (s.sampleRate > 0.0) || o.frame < 0 || o.frame > 32)
        return "bad rate or frame size";
    return {};
}

// A mono file plays on both channels.
bool readSignal (const juce::File& file, render::Signal& signal, double& rate)
{
    // Channel 0 feeds left and the last channel feeds right. For a mono file, last is 0, so both
    // sides get the same samples. The file's rate overwrites rate.
    juce::AudioBuffer<float> audio;
    if (! toolsupport::readAudioFile (file, audio, rate))
        return false;
    const int last = audio.getNumChannels() - 1;
    signal.left.assign (audio.getReadPointer (0), audio.getReadPointer (0) + audio.getNumSamples());
    signal.right.assign (audio.getReadPointer (last), audio.getReadPointer (last) + audio.getNumSamples());
    return true;
}

bool writeSignal (const juce::File& file, const render::Signal& signal, double rate)
{
    // The output is always written as two channels, even for a mono input.
    juce::AudioBuffer<float> buffer (2, signal.size());
    for (int i = 0; i < signal.size(); ++i)
    {
        buffer.setSample (0, i, static_cast<float> (signal.left[static_cast<std::size_t> (i)]));
        buffer.setSample (1, i, static_cast<float> (signal.right[static_cast<std::size_t> (i)]));
    }
    return toolsupport::writeWav (file, buffer, rate);
}
}   // namespace

int main (int argc, char* argv[])
{
    const juce::StringArray args = toolsupport::commandLineArguments (argc, argv);
    if (const auto exitCode = toolsupport::answerUsage (args, usage))
        return *exitCode;

    Options o;
    const juce::String error = parseArguments (args, o);
    if (error.isNotEmpty())
    {
        std::cerr << error << "\n" << usage;
        // Exit code 2 means bad arguments or an unavailable quality, and 3 means a file could not
        // be read or written.
        return 2;
    }

    render::Signal input;
    if (o.inputFile.isNotEmpty())
    {
        // The file's rate replaces any --rate before configure, so the band frequencies are
        // divided by the file's rate.
        if (! readSignal (juce::File::getCurrentWorkingDirectory().getChildFile (o.inputFile), input,
                          o.settings.sampleRate))
        {
            std::cerr << "cannot read " << o.inputFile << "\n";
            return 3;
        }
    }
    else
    {
        // For example, 1 s at 44100 Hz gives 44100 samples. A sine has amplitude 0.5, and an
        // impulse is 1.0 at sample 0.
        const int length = static_cast<int> (o.lengthSeconds * o.settings.sampleRate);
        input = o.sineHz > 0.0 ? render::makeSine (length, o.sineHz, o.settings.sampleRate, 0.5)
                               : render::makeImpulse (length);
    }

    auto pair = std::make_unique<EQEnginePair>();
    if (! render::configure (*pair, o.settings))
    {
        std::cerr << "quality not available\n";
        return 2;
    }
    // A bad expression is reported, but rendering goes on.
    const juce::String expressionError = pair->takeExpressionError();
    if (expressionError.isNotEmpty())
        std::cerr << "expression: " << expressionError << "\n";

    // measureImpulsePeak builds and configures its own pair, so the pair used for the file render
    // keeps its clean state. The impulse is latency + 512 samples long, so a peak at the reported
    // latency falls inside it.
    if (o.printLatency)
        std::cout << "latency " << pair->getLatency() << " samples; impulse peak at "
                  << render::measureImpulsePeak (o.settings, pair->getLatency() + 512) << "\n";

    if (! o.responseHz.empty())
    {
        // This also builds its own engine pair, with each frequency measured after a fresh
        // configure.
        const auto magnitudes = render::measureMagnitudeDb (o.settings, o.responseHz);
        for (std::size_t i = 0; i < magnitudes.size(); ++i)
            std::cout << o.responseHz[i] << " Hz " << magnitudes[i] << " dB\n";
    }

    if (o.outputFile.isNotEmpty())
    {
        double peak = 0.0;
        // Renders with the chosen frame length, and peak receives the largest value the engine
        // pair reports for the render.
        const render::Signal output = render::process (*pair, input, o.frame, &peak);
        if (! writeSignal (juce::File::getCurrentWorkingDirectory().getChildFile (o.outputFile), output,
                           o.settings.sampleRate))
        {
            std::cerr << "cannot write " << o.outputFile << "\n";
            return 3;
        }
        std::cout << "wrote " << output.size() << " samples, peak " << peak << "\n";
    }
    return 0;
}
