#include "processor/ProductParameterSet.h"
#include "processor/VennbrookTemplateAudioProcessor.h"

#include "params/MakerData.h"

#include "BinaryData.h"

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
