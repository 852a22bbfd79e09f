#pragma once

#include "processor/VennbrookAudioProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

// The play head the processor shows to everyone who asks for it: positions come
// from the host's play head, and while REAPER hosts the processor the transport
// can be driven through REAPER's API. One lives as long as its processor; a new
// host play head only replaces the pointer inside, so the audio thread never holds
// a play head that was deleted.
class VennbrookAudioProcessor::VennbrookAudioPlayHead : public juce::AudioPlayHead
{
public:
    VennbrookAudioPlayHead (VennbrookAudioProcessor& owner, juce::AudioPlayHead* hostPlayHead);

    void setHostPlayHead (juce::AudioPlayHead* newHostPlayHead) noexcept { hostPlayHead = newHostPlayHead; }
    juce::AudioPlayHead* getHostPlayHead() const noexcept { return hostPlayHead.load(); }

    // The host's answer; nothing when the host gave no play head.
    juce::Optional<PositionInfo> getPosition() const override;
    // True while the owner reaches REAPER's API.
    bool canControlTransport() override;
    void transportPlay (bool shouldStartPlaying) override;
    void transportRecord (bool shouldStartRecording) override;
    void transportRewind() override;
    // Moves REAPER's edit cursor (and playback) to the position in seconds.
    virtual void setTransportPosition (double seconds);

private:
    const ReaperApiAccess* reaper() const noexcept { return owner.reaperApi.get(); }

    VennbrookAudioProcessor& owner;
    std::atomic<juce::AudioPlayHead*> hostPlayHead;
};
