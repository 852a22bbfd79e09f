#include "processor/ProductParameterSet.h"
#include "processor/VennbrookTemplateAudioProcessor.h"

#include "params/settings/MakerData.h"

#include "gui/resources/BinaryData.h"

std::unique_ptr<ParamManager> VennbrookTemplateAudioProcessor::createParamManager()
{
    auto manager = ProductParameters::makeParamManagerWithoutPresets();
    readFactoryPresets (*manager);
    return manager;
}

void VennbrookTemplateAudioProcessor::readFactoryPresets (ParamManager& manager)
{
    // The embedded document is the product's own, but it goes through the same
    // guarded parser as every other preset text.
    if (const auto root =
            parseOutsideXml (juce::String::fromUTF8 (BinaryData::presets_xml, BinaryData::presets_xmlSize)))
        manager.loadFactoryPresets (*root);
}
