// The plug-in factory every format wrapper calls for a new instance.
#include "processor/VennbrookTemplateAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VennbrookTemplateAudioProcessor();
}
