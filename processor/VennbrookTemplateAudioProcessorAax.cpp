// The product's legacy AAX plug-in ids, which a session saved with them needs.
#include "processor/VennbrookTemplateAudioProcessor.h"

#include "processor/AaxOptions.h"

juce::int32 VennbrookTemplateAudioProcessor::getAAXPluginIDForMainBusConfig (const juce::AudioChannelSet& mainInput,
                                                                             const juce::AudioChannelSet& mainOutput,
                                                                             bool idForAudioSuite) const
{
    // Stereo first, then mono: their positions are the last letter of the id.
    static const std::vector<AaxChannelCounts> channelCounts { { 2, 2 }, { 1, 1 } };
    return legacyAAXPluginID (mainInput, mainOutput, idForAudioSuite, channelCounts);
}
