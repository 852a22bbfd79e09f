/*
 * Implements the play head the processor hands out. Positions are forwarded from the host's play
 * head, which is held in an atomic pointer. Each transport request goes to the owner's REAPER
 * access record when one exists and is dropped otherwise.
 */
#include "processor/VennbrookAudioPlayHead.h"

#include "processor/ReaperApiAccess.h"

VennbrookAudioProcessor::VennbrookAudioPlayHead::VennbrookAudioPlayHead (VennbrookAudioProcessor& ownerToUse,
                                                                         juce::AudioPlayHead* host)
    : owner (ownerToUse), hostPlayHead (host)
{
}

juce::Optional<juce::AudioPlayHead::PositionInfo> VennbrookAudioProcessor::VennbrookAudioPlayHead::getPosition() const
{
    // A single load, so a play head swapped in by setHostPlayHead during this call is used whole
    // or not at all.
    if (auto* host = hostPlayHead.load())
        return host->getPosition();

    return {};
}

// Reads owner.reaperApi on every call, so the answer follows the record being set or reset.
bool VennbrookAudioProcessor::VennbrookAudioPlayHead::canControlTransport() { return reaper() != nullptr; }

void VennbrookAudioProcessor::VennbrookAudioPlayHead::transportPlay (bool shouldStartPlaying)
{
    // Without REAPER's API the request is ignored, as in the three methods below.
    if (auto* access = reaper())
        access->transportPlay (shouldStartPlaying);
}

void VennbrookAudioProcessor::VennbrookAudioPlayHead::transportRecord (bool shouldStartRecording)
{
    if (auto* access = reaper())
        access->transportRecord (shouldStartRecording);
}

void VennbrookAudioProcessor::VennbrookAudioPlayHead::transportRewind()
{
    if (auto* access = reaper())
        access->transportRewind();
}

void VennbrookAudioProcessor::VennbrookAudioPlayHead::setTransportPosition (double seconds)
{
    if (auto* access = reaper())
        access->setEditPosition (seconds);
}
