/*
 * Takes the processor's deferred-latency flag on an editor frame and, outside AAX, hands the
 * pending latency to the host; returns banner text only when there was a real change.
 */
#include "processor/LatencyHandOff.h"
#include "processor/VennbrookAudioProcessor.h"

juce::String handOverDeferredLatency (VennbrookAudioProcessor& processor)
{
    if (! processor.takeLatencyChangeDeferred (true))
        return {};

    const auto pending = processor.getPendingLatency();

    // The flag is already consumed here, so a deferred change that ended at the host's current
    // latency produces no banner.
    if (pending == processor.getLatencySamples())
        return {};

    if (processor.wrapperType != juce::AudioProcessor::wrapperType_AAX)
    {
        processor.setLatencySamples (pending);
        processor.applyPendingAndUpdateHostDisplay();
    }

    return "The plugin latency has been changed to " + juce::String (pending) + " samples.";
}
