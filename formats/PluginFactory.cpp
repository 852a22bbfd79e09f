// The plug-in factory every format wrapper calls for a new instance. The product is
// put together here: the processor and the editor it shows, whose libraries stay
// apart (the editor reads the processor; the processor never sees the editor).
#include "editor/product/VennbrookTemplateAudioProcessorEditor.h"
#include "editor/shell/DesktopPreparation.h"
#include "processor/VennbrookTemplateAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The editor's first opening then finds the Desktop made (see DesktopPreparation.h).
    prepareDesktopAheadOfEditor();

    return new VennbrookTemplateAudioProcessor (
        [] (VennbrookTemplateAudioProcessor& processor) -> juce::AudioProcessorEditor*
        { return new VennbrookTemplateAudioProcessorEditor (processor); });
}
