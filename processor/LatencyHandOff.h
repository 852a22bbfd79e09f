#pragma once

#include <juce_core/juce_core.h>

class VennbrookAudioProcessor;

// What the open editor does on each frame for a latency change the processor had to
// defer while audio ran: take the deferred flag and, when the host's latency differs
// from the pending one, report it (VST3 and VST 2.4; the AAX plug-in reported it at
// once) and return the banner text. Empty when there is nothing to tell.
juce::String handOverDeferredLatency (VennbrookAudioProcessor& processor);
