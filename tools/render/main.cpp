// lustre-render: runs audio offline through the EQ engine pair.
//
//   lustre-render --in in.wav --out out.wav --mid 1000,6 --quality eco
//   lustre-render --impulse --rate 48000 --latency
//   lustre-render --response 100,1000,10000 --high 8000,12,0
//
// Input is a WAV file, or a generated impulse or sine; output is a 32-bit
// float WAV. --latency prints the reported latency and the measured impulse
// peak; --response prints the magnitude in dB at the given frequencies.

#include "render/RenderCore.h"

#include <juce_audio_formats/juce_audio_formats.h>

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

int indexOf (const juce::String& text, const juce::StringArray& names) { return names.indexOf (text.trim(), true); }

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
        auto value = [&]() -> juce::String { return i + 1 < args.size() ? args[++i] : juce::String(); };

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
            const int band = arg == "--low" ? 0 : (arg == "--mid" ? 1 : 2);
            if (! parseBand (value(), s.bands[static_cast<std::size_t> (band)], band == 1 ? 0 : 1))
                return "bad band setting for " + arg;
        }
        else if (arg == "--response")
        {
            juce::StringArray parts;
            parts.addTokens (value(), ",", "");
            for (const auto& p : parts)
                o.responseHz.push_back (p.getDoubleValue());
        }
        else
        {
            return "unknown option " + arg;
        }
    }
    if (! (s.sampleRate > 0.0) || o.frame < 0 || o.frame > 32)
        return "bad rate or frame size";
    return {};
}

bool readWav (const juce::File& file, render::Signal& signal, double& rate)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr || reader->lengthInSamples > (1 << 28))
        return false;
    const int length = static_cast<int> (reader->lengthInSamples);
    juce::AudioBuffer<float> buffer (2, length);
    reader->read (&buffer, 0, length, 0, true, true);   // a mono file fills both channels
    rate = reader->sampleRate;
    signal.left.assign (buffer.getReadPointer (0), buffer.getReadPointer (0) + length);
    signal.right.assign (buffer.getReadPointer (1), buffer.getReadPointer (1) + length);
    return true;
}

bool writeWav (const juce::File& file, const render::Signal& signal, double rate)
{
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 32, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();   // the writer owns it now
    juce::AudioBuffer<float> buffer (2, signal.size());
    for (int i = 0; i < signal.size(); ++i)
    {
        buffer.setSample (0, i, static_cast<float> (signal.left[static_cast<std::size_t> (i)]));
        buffer.setSample (1, i, static_cast<float> (signal.right[static_cast<std::size_t> (i)]));
    }
    return writer->writeFromAudioSampleBuffer (buffer, 0, signal.size());
}
}   // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    if (args.isEmpty() || args.contains ("--help"))
    {
        std::cout << usage;
        return args.isEmpty() ? 1 : 0;
    }

    Options o;
    const juce::String error = parseArguments (args, o);
    if (error.isNotEmpty())
    {
        std::cerr << error << "\n" << usage;
        return 2;
    }

    render::Signal input;
    if (o.inputFile.isNotEmpty())
    {
        if (! readWav (juce::File::getCurrentWorkingDirectory().getChildFile (o.inputFile), input,
                       o.settings.sampleRate))
        {
            std::cerr << "cannot read " << o.inputFile << "\n";
            return 3;
        }
    }
    else
    {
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
    const juce::String expressionError = pair->takeExpressionError();
    if (expressionError.isNotEmpty())
        std::cerr << "expression: " << expressionError << "\n";

    if (o.printLatency)
        std::cout << "latency " << pair->getLatency() << " samples; impulse peak at "
                  << render::measureImpulsePeak (o.settings, pair->getLatency() + 512) << "\n";

    if (! o.responseHz.empty())
    {
        const auto magnitudes = render::measureMagnitudeDb (o.settings, o.responseHz);
        for (std::size_t i = 0; i < magnitudes.size(); ++i)
            std::cout << o.responseHz[i] << " Hz " << magnitudes[i] << " dB\n";
    }

    if (o.outputFile.isNotEmpty())
    {
        double peak = 0.0;
        const render::Signal output = render::process (*pair, input, o.frame, &peak);
        if (! writeWav (juce::File::getCurrentWorkingDirectory().getChildFile (o.outputFile), output,
                        o.settings.sampleRate))
        {
            std::cerr << "cannot write " << o.outputFile << "\n";
            return 3;
        }
        std::cout << "wrote " << output.size() << " samples, peak " << peak << "\n";
    }
    return 0;
}
