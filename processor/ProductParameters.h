#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The product's parameter set as the processor addresses it: parameter indices,
// the three bands with their parameters and product ranges, the snap specs the
// processor installs, and the names of the custom-model data keys.
namespace ProductParameters
{
enum Index
{
    lowBandGain = 0,
    lowBandFreq,
    lowBandShape,
    midBandGain,
    midBandFreq,
    highBandGain,
    highBandFreq,
    highBandShape,
    eqModel,
    eqSat,
    hpFreq,
    outSatModel,
    outSatDrive,
    outGain,
    bypass,
    mode,
    lowBandBypass,
    midBandBypass,
    highBandBypass,
    autoGain,
    quality,
    parameterCount
};

constexpr int numEqModels = 4;
constexpr int numBands = 3;

// The labels of EQ Model in index order; they name the custom-model data keys.
inline constexpr std::array<const char*, numEqModels> eqModelNames { "American", "British", "German", "Soviet" };

// One band of the equaliser: its parameters (shape -1 for MID, which has no
// shape control) and the range, default and snap spec the product gives it.
struct Band
{
    const char* name;
    int gainIndex;
    int freqIndex;
    int shapeIndex;
    int bypassIndex;
    double freqMin;
    double freqMax;
    double freqDefault;
    const char* freqSnapSpec;
};

inline constexpr std::array<Band, numBands> bands {
    Band { "LOW", lowBandGain, lowBandFreq, lowBandShape, lowBandBypass, 30.0, 1000.0, 80.0,
           "30,40,60,85,120,175,250,350,500,700,1k" },
    Band { "MID", midBandGain, midBandFreq, -1, midBandBypass, 100.0, 10000.0, 500.0,
           "100,150,250,400,650,1k,1.5k,2.5k,4k,6.3k,10k" },
    Band { "HIGH", highBandGain, highBandFreq, highBandShape, highBandBypass, 500.0, 40000.0, 12000.0,
           "500,750,1.2k,1.8k,2.8k,4.4k,7k,10k,16k,25k,40k" }
};

// The band gains' own range and their snap spec.
constexpr double gainMin = -18.0;
constexpr double gainMax = 18.0;
constexpr double gainDefault = 0.0;
// The widest band gain range a custom model may set, in dB either way. Beyond it a
// band's linear gain (1e50 at 1000 dB) leaves the range its filter designs are
// accurate in, and nothing musical needs more.
constexpr double customGainLimit = 60.0;
inline constexpr const char* gainSnapSpec = "-18,-16,-14,-12,-10,-8,-6,-4,-2,0,2,4,6,8,10,12,14,16,18";
inline constexpr const char* hpFreqSnapSpec = "10,15,20,30,40,60,85,120,170,250,350";

// The eight per-band suffixes of a custom model's data keys, in key order.
inline constexpr std::array<const char*, 8> bandKeySuffixes { "_FREQ_SNAPMAP", "_GAIN_SNAPMAP", "_FREQ_MIN",
                                                              "_FREQ_MAX",     "_FREQ_DEFAULT", "_GAIN_MIN",
                                                              "_GAIN_MAX",     "_GAIN_DEFAULT" };

// "CUSTOM_MODEL_" + model name, the prefix of every key of that model.
inline juce::String customModelPrefix (int model)
{
    return juce::String ("CUSTOM_MODEL_") + eqModelNames[(size_t) model];
}

// The 104 data keys in the order the parameter model registers them.
inline juce::StringArray customModelDataKeys()
{
    juce::StringArray keys;

    for (int model = 0; model < numEqModels; ++model)
    {
        const auto prefix = customModelPrefix (model);
        keys.add (prefix + "_NAME");
        keys.add (prefix + "_EXPRESSION");

        for (const auto& band : bands)
            for (const auto* suffix : bandKeySuffixes)
                keys.add (prefix + "_" + band.name + suffix);
    }

    return keys;
}

// The keys one band of one model reads when the EQ model changes, built once so
// that the audio thread assembles no texts.
struct BandDataKeys
{
    juce::String freqSnapMap, gainSnapMap, freqMin, freqMax, freqDefault, gainMin, gainMax, gainDefault;
};

struct ModelDataKeys
{
    juce::String expression;
    std::array<BandDataKeys, numBands> bands;
};

std::array<ModelDataKeys, numEqModels> makeModelDataKeys();
}
