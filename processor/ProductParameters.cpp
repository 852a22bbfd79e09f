#include "processor/ProductParameters.h"
#include "processor/VennbrookTemplateAudioProcessor.h"

#include "params/ParameterTypes.h"
#include "params/MakerData.h"

#include "BinaryData.h"

namespace ProductParameters
{
juce::String customModelPrefix (int model)
{
    return juce::String ("CUSTOM_MODEL_") + eqModelNames[(size_t) model];
}

juce::StringArray customModelDataKeys()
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

std::array<ModelDataKeys, numEqModels> makeModelDataKeys()
{
    std::array<ModelDataKeys, numEqModels> result;

    for (int model = 0; model < numEqModels; ++model)
    {
        const auto prefix = customModelPrefix (model);
        auto& keys = result[(size_t) model];
        keys.expression = prefix + "_EXPRESSION";

        for (size_t b = 0; b < bands.size(); ++b)
        {
            const auto bandPrefix = prefix + "_" + bands[b].name;
            auto& k = keys.bands[b];
            k.freqSnapMap = bandPrefix + "_FREQ_SNAPMAP";
            k.gainSnapMap = bandPrefix + "_GAIN_SNAPMAP";
            k.freqMin     = bandPrefix + "_FREQ_MIN";
            k.freqMax     = bandPrefix + "_FREQ_MAX";
            k.freqDefault = bandPrefix + "_FREQ_DEFAULT";
            k.gainMin     = bandPrefix + "_GAIN_MIN";
            k.gainMax     = bandPrefix + "_GAIN_MAX";
            k.gainDefault = bandPrefix + "_GAIN_DEFAULT";
        }
    }

    return result;
}

namespace
{
void addParameters (ParamManager& manager)
{
    const auto put = [&manager] (int index, std::unique_ptr<Parameter> parameter)
    {
        manager.setParam (index, std::move (parameter));
    };
    const auto decibel = [] (const char* id, const char* name, double min, double max, double def, uint32_t flags)
    {
        return std::make_unique<DecibelParameter> (id, name, "dB", min, max, def, "", flags);
    };
    const auto frequency = [] (const char* id, const char* name, double min, double max, double def,
                               const char* labels, uint32_t flags)
    {
        return std::make_unique<FrequencyParameter> (id, name, min, max, def, labels, flags);
    };
    const auto discrete = [] (const char* id, const char* name, int min, int max, int def,
                              const char* labels, uint32_t flags)
    {
        return std::make_unique<DiscreteParameter> (id, name, "", min, max, def, labels, flags);
    };
    const auto boolean = [] (const char* id, const char* name, const char* labels, uint32_t flags)
    {
        return std::make_unique<BooleanParameter> (id, name, "", labels, flags);
    };

    put (lowBandGain,    decibel ("lowBandGainParam", "LOW Gain", -18, 18, 0, 0x800));
    put (lowBandFreq,    frequency ("lowBandFreqParam", "LOW Freq", 30, 1000, 80, "", 0x8));
    put (lowBandShape,   boolean ("lowBandShapeParam", "LOW Shape", "Shelf|Bell", 0));
    put (midBandGain,    decibel ("midBandGainParam", "MID Gain", -18, 18, 0, 0x800));
    put (midBandFreq,    frequency ("midBandFreqParam", "MID Freq", 100, 10000, 500, "", 0x8));
    put (highBandGain,   decibel ("highBandGainParam", "HIGH Gain", -18, 18, 0, 0x800));
    put (highBandFreq,   frequency ("highBandFreqParam", "HIGH Freq", 500, 40000, 12000, "", 0x8));
    put (highBandShape,  boolean ("highBandShapeParam", "HIGH Shape", "Shelf|Bell", 0));
    put (eqModel,        discrete ("eqModelParam", "EQ Model", 0, 3, 0, "American|British|German|Soviet", 0x200));
    put (eqSat,          boolean ("eqSatParam", "EQ Sat", "Off|On", 0));
    put (hpFreq,         frequency ("hpFreqParam", "HP Freq", 10, 350, 10, "Off", 0x808));
    put (outSatModel,    discrete ("outSatModelParam", "OUT Stage", 0, 4, 0, "Linear|Silky|Mellow|Deep|Funky", 0x800));
    put (outSatDrive,    decibel ("outSatDriveParam", "OUT Drive", 0, 18, 6, 0));
    put (outGain,        decibel ("outGainParam", "OUT Gain", -18, 18, 0, 0x800));
    put (bypass,         boolean ("bypassParam", "Bypass", "Off|On", 0x1000));
    put (mode,           discrete ("modeParam", "Mode", 0, 5, 1, "Mono|Stereo|Sum|Diff|Left|Right", 0));
    put (lowBandBypass,  boolean ("lowBandBypassParam", "LOW Bypass", "Off|On", 0));
    put (midBandBypass,  boolean ("midBandBypassParam", "MID Bypass", "Off|On", 0));
    put (highBandBypass, boolean ("highBandBypassParam", "HIGH Bypass", "Off|On", 0));
    put (autoGain,       boolean ("autoGainParam", "Auto Gain", "Off|On", 0));
    put (quality,        discrete ("qualityParam", "Quality", 0, 2, 0, "Full|Eco|Live", 0x100));
}
} // namespace
} // namespace ProductParameters

std::unique_ptr<ParamManager> VennbrookTemplateAudioProcessor::createParamManager()
{
    auto manager = std::make_unique<ParamManager> (ProductParameters::parameterCount);
    ProductParameters::addParameters (*manager);

    for (const auto& key : ProductParameters::customModelDataKeys())
        manager->addDataKey (key);

    manager->initPresetSlots();
    readFactoryPresets (*manager);
    return manager;
}

void VennbrookTemplateAudioProcessor::readFactoryPresets (ParamManager& manager)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource ("presets_xml", size);

    if (data == nullptr || size <= 0)
        return;

    // The embedded document is the product's own, but it goes through the same
    // guarded parser as every other preset text.
    if (const auto root = parseOutsideXml (juce::String::fromUTF8 (data, size)))
        manager.loadFactoryPresets (*root);
}
