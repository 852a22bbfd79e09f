#include "processor/ProductParameterSet.h"
#include "processor/VennbrookTemplateAudioProcessor.h"

#include "params/MakerData.h"

#include "BinaryData.h"

namespace ProductParameters
{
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
            k.freqMin = bandPrefix + "_FREQ_MIN";
            k.freqMax = bandPrefix + "_FREQ_MAX";
            k.freqDefault = bandPrefix + "_FREQ_DEFAULT";
            k.gainMin = bandPrefix + "_GAIN_MIN";
            k.gainMax = bandPrefix + "_GAIN_MAX";
            k.gainDefault = bandPrefix + "_GAIN_DEFAULT";
        }
    }

    return result;
}

}   // namespace ProductParameters

std::unique_ptr<ParamManager> VennbrookTemplateAudioProcessor::createParamManager()
{
    auto manager = ProductParameters::makeParamManagerWithoutPresets();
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
