// The audio road of the processor base: block conversion, the delivery of
// parameter changes to the engine, preparation and latency reporting.
#include "processor/LatencyHandOff.h"
#include "processor/VennbrookAudioProcessor.h"
#include "processor/VennbrookAudioProcessorParameter.h"

#include <cmath>
#include <limits>

namespace
{
constexpr int sampleCountLimit = 1000000000;
constexpr int maxDeliveryPasses = 3;
}

namespace
{
// Marks the time a processBlock call runs, so that work which may allocate waits
// for another thread, and keeps the audio thread's id, so that work for the host's
// UI thread is never done on it. Inside a process call the wrapper bracketed, the
// mark stays when the block is done: the call goes on after it.
struct ScopedAudioCallback
{
    ScopedAudioCallback (std::atomic<bool>& flagToSet, std::atomic<juce::Thread::ThreadID>& threadToSet)
        : flag (flagToSet), before (flagToSet.load())
    {
        threadToSet = juce::Thread::getCurrentThreadId();
        flag = true;
    }
    ~ScopedAudioCallback() { flag = before; }
    std::atomic<bool>& flag;
    const bool before;
};

// A subnormal sample becomes a zero of its own sign, as the processor's flush-to-zero
// mode makes it; every other sample, either zero included, keeps its bits. The
// engine runs with denormals flushed, but a value that is a normal double can still
// become a subnormal float when converted, and samples copied through unchanged
// (bypass) keep what the host sent. Subnormal samples slow down whatever the host
// does with them next. Branch-free (a compare and a sign mask), so the loops over
// a block stay vectorised.
template <typename Sample>
Sample withoutSubnormal (Sample x) noexcept
{
    return std::abs (x) < std::numeric_limits<Sample>::min() ? std::copysign (Sample (0), x) : x;
}

void flushSubnormalOutput (juce::AudioBuffer<double>& buffer, int outputChannels)
{
    for (int c = 0; c < outputChannels && c < buffer.getNumChannels(); ++c)
    {
        auto* samples = buffer.getWritePointer (c);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            samples[i] = withoutSubnormal (samples[i]);
    }
}
}   // namespace

void VennbrookAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const ScopedAudioCallback callback (insideAudioCallback, audioThread);
    deliverChangeLeftToAudio();
    processFloat (buffer, midi, false);
}

void VennbrookAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const ScopedAudioCallback callback (insideAudioCallback, audioThread);
    deliverChangeLeftToAudio();
    processFloat (buffer, midi, true);
}

void VennbrookAudioProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    const ScopedAudioCallback callback (insideAudioCallback, audioThread);
    deliverChangeLeftToAudio();
    processDoubleBlock (buffer, midi, false);
}

void VennbrookAudioProcessor::processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    const ScopedAudioCallback callback (insideAudioCallback, audioThread);
    deliverChangeLeftToAudio();
    processDoubleBlock (buffer, midi, true);
}

void VennbrookAudioProcessor::processDoubleBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi,
                                                  bool bypassed)
{
    // The bus buffers of a block name every channel of the layout: a block with fewer
    // channels goes through the conversion buffer, as a float block does.
    if (buffer.getNumChannels() < juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels()))
    {
        processThroughConversionBuffer (buffer, midi, bypassed);
        return;
    }

    processDouble (buffer, midi, bypassed);
    flushSubnormalOutput (buffer, getTotalNumOutputChannels());
}

void VennbrookAudioProcessor::prepareFloatConversion (int numSamples)
{
    const auto channels = juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels());
    floatConversionBuffer.setSize (channels, juce::jmax (numSamples, 1), false, false, true);
}

void VennbrookAudioProcessor::processorLayoutsChanged()
{
    // Under the callback lock: the audio thread may be using the buffer.
    const juce::ScopedLock lock (getCallbackLock());
    prepareFloatConversion (floatConversionBuffer.getNumSamples());
}

void VennbrookAudioProcessor::processFloat (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed)
{
    processThroughConversionBuffer (buffer, midi, bypassed);
}

// Every channel of the layout in the conversion buffer: the block's inputs, silence
// for inputs it lacks; the outputs it has are copied back.
template <typename Sample>
void VennbrookAudioProcessor::processThroughConversionBuffer (juce::AudioBuffer<Sample>& buffer, juce::MidiBuffer& midi,
                                                              bool bypassed)
{
    const auto ins = getTotalNumInputChannels();
    const auto outs = getTotalNumOutputChannels();
    const auto numSamples = buffer.getNumSamples();
    const auto channels = juce::jmax (ins, outs);

    // Sized by prepareToPlay and by a change of layout; only a host that breaks its
    // promised block size makes this grow on the audio thread.
    if (floatConversionBuffer.getNumChannels() < channels || floatConversionBuffer.getNumSamples() < numSamples)
        floatConversionBuffer.setSize (channels, numSamples, false, false, true);

    juce::AudioBuffer<double> temp (floatConversionBuffer.getArrayOfWritePointers(), channels, numSamples);

    for (int c = 0; c < ins; ++c)
    {
        auto* dest = temp.getWritePointer (c);

        if (c < buffer.getNumChannels())
        {
            const auto* src = buffer.getReadPointer (c);
            for (int i = 0; i < numSamples; ++i)
                dest[i] = (double) src[i];
        }
        else
        {
            juce::FloatVectorOperations::clear (dest, numSamples);
        }
    }

    processDouble (temp, midi, bypassed);

    for (int c = 0; c < outs && c < buffer.getNumChannels(); ++c)
    {
        const auto* src = temp.getReadPointer (c);
        auto* dest = buffer.getWritePointer (c);
        for (int i = 0; i < numSamples; ++i)
            dest[i] = withoutSubnormal ((Sample) src[i]);
    }
}

void VennbrookAudioProcessor::processDouble (juce::AudioBuffer<double>&, juce::MidiBuffer&, bool) {}

//==============================================================================
// Delivery: a parameter whose engine bit is set goes to the engine. The bit is
// cleared before parameterChanged reads the value, so a host write racing with the
// delivery sets it again and is delivered later rather than lost.
void VennbrookAudioProcessor::deliverParameter (int index)
{
    if (paramController.testAndClearChanged (index, Parameter::changedEngine))
        parameterChanged (index);
}

void VennbrookAudioProcessor::frameProcessed (int samples)
{
    applyPriorityParameters();

    processedSampleCount += samples;

    if (processedSampleCount > sampleCountLimit)
        processedSampleCount = 0;

    const auto count = paramController.getParamManager().getCount();

    if (count > 0)
        deliverParameter ((processedSampleCount / frameLength) % count);

    serviceRequests();
}

void VennbrookAudioProcessor::applyPriorityParameters()
{
    for (const auto index : priorityParameters)
        deliverParameter (index);
}

void VennbrookAudioProcessor::applyPendingParameters()
{
    if (hasRemoteConnection())
        return;

    juce::FloatVectorOperations::disableDenormalisedNumberSupport();
    applyPriorityParameters();

    const auto count = paramController.getParamManager().getCount();
    auto budget = preparedBlockSize.load() / frameLength;

    if (budget <= 0 || ! isAudioRunning())
        budget = count;

    deliverPendingPasses (budget);
}

void VennbrookAudioProcessor::applyAllPendingParameters()
{
    if (hasRemoteConnection())
        return;

    const juce::ScopedLock lock (getCallbackLock());
    juce::FloatVectorOperations::disableDenormalisedNumberSupport();
    applyPriorityParameters();
    deliverPendingPasses (std::numeric_limits<int>::max());
}

void VennbrookAudioProcessor::deliverPendingPasses (int budget)
{
    const auto count = paramController.getParamManager().getCount();
    int delivered = 0;

    for (int pass = 0; pass < maxDeliveryPasses; ++pass)
    {
        int deliveredThisPass = 0;

        for (int i = 0; i < count; ++i)
        {
            if (! paramController.testAndClearChanged (i, Parameter::changedEngine))
                continue;

            parameterChanged (i);
            ++deliveredThisPass;

            if (++delivered >= budget)
                return;
        }

        if (deliveredThisPass == 0)
            return;
    }
}

// One value a frame would play the new values mixed with the ones before for as
// many frames as there are parameters (a band raised before the output gain that
// takes it back). What allocates is left to the refresh thread, as in any block.
void VennbrookAudioProcessor::deliverChangeLeftToAudio()
{
    if (! changeLeftToAudio.load() || ! changeLeftToAudio.exchange (false) || hasRemoteConnection())
        return;

    const juce::ScopedNoDenormals noDenormals;
    applyPriorityParameters();
    deliverPendingPasses (std::numeric_limits<int>::max());
}

void VennbrookAudioProcessor::applyValuesChangedTogether()
{
    changeLeftToAudio = true;
    applyPendingParametersOffAudio();
}

void VennbrookAudioProcessor::applyPendingAndUpdateHostDisplay()
{
    applyValuesChangedTogether();
    updateHostDisplay (ChangeDetails().withParameterInfoChanged (true));
}

void VennbrookAudioProcessor::notifyHostOfChangedParameters()
{
    {
        const juce::ScopedLock lock (getCallbackLock());
        applyPriorityParameters();
    }

    const auto& manager = paramController.getParamManager();

    for (int i = 0; i < manager.getCount(); ++i)
        if (paramController.testAndClearChanged (i, Parameter::changedHost))
            sendParamChangeMessageToListeners (i, manager.getParam (i).getNormalisedValue());
}

void VennbrookAudioProcessor::setParameterFromEditor (int index, float normalisedValue)
{
    paramController.setParameterFromEditor (index, normalisedValue);
    applyPendingParametersOffAudio();

    if (juce::isPositiveAndBelow (index, (int) hostParameters.size()))
        sendParamChangeMessageToListeners (index, normalisedValue);

    paramController.getParamManager().getParam (index).testAndClearChanged (Parameter::changedHost);
}

void VennbrookAudioProcessor::beginHostGesture (int index)
{
    if (auto* adaptor = getHostParameter (index))
        adaptor->beginChangeGesture();
}

void VennbrookAudioProcessor::endHostGesture (int index)
{
    if (auto* adaptor = getHostParameter (index))
        adaptor->endChangeGesture();
}

//==============================================================================
void VennbrookAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    updateInstanceNameFromHost();

    isPrepared = false;
    hostSampleRate = sampleRate;
    // A new rate re-delivers the frequencies to the engine; their values stay, so
    // the host hears nothing of it.
    const auto hostBits = getHostNotificationBits();
    paramController.setSampleRate (sampleRate);
    keepOnlyHostNotifications (hostBits);

    // Another instance (or another process) may have changed the setting on disk.
    paramController.reloadSettingsIfChanged();
    juce::String text;
    alwaysHighestQuality =
        paramController.getSetting ("rendering", "always_highest_quality", {}, text) && text == "yes";

    prepareFloatConversion (maximumExpectedSamplesPerBlock);
    // Read here, on the host's thread that sets it: deliveries run on other threads
    // while the host may set it again.
    preparedBlockSize = getBlockSize();
    processedSampleCount = 0;
    isPrepared = true;
}

void VennbrookAudioProcessor::releaseResources()
{
    isPrepared = false;
    pendingLatency = getLatencySamples();
    latencyChangeDeferred = false;
}

void VennbrookAudioProcessor::updateLatency (int samples)
{
    const auto old = pendingLatency.exchange (samples);

    if (samples == old)
        return;

    // The host reads the latency on its own threads: it is never reported from ours.
    if (wrapperType != wrapperType_AAX && (isAudioRunning() || isOnOwnThread()))
    {
        // Handed over later, so the host hears about it even while no editor is open.
        latencyChangeDeferred = true;
        requestMessageThreadHandOff();
        return;
    }

    setLatencySamples (samples);
    latencyChangeDeferred = false;
}

bool VennbrookAudioProcessor::takeLatencyChangeDeferred (bool clear)
{
    return clear ? latencyChangeDeferred.exchange (false) : latencyChangeDeferred.load();
}

void VennbrookAudioProcessor::editorClosed()
{
    if (latencyChangeDeferred.load())
        requestMessageThreadHandOff();
}

//==============================================================================
void VennbrookAudioProcessor::requestMessageThreadHandOff()
{
    if (isInsideAudioCallback())
        return;

    // Asking takes the message queue's lock and writes to its pipe, which the audio
    // thread never does, not even between blocks.
    if (isPrepared.load() && isOnAudioThread())
    {
        handOverLeftByAudioThread = true;
        return;
    }

    messageThreadHandOff.request();
}

void VennbrookAudioProcessor::forgetHostNotifications()
{
    for (int i = 0; i < paramController.getParamManager().getCount(); ++i)
        paramController.testAndClearChanged (i, Parameter::changedHost);
}

juce::uint32 VennbrookAudioProcessor::getHostNotificationBits() const
{
    const auto& manager = paramController.getParamManager();
    juce::uint32 bits = 0;

    for (int i = 0; i < manager.getCount() && i < 32; ++i)
        if (manager.getParam (i).isChanged (Parameter::changedHost))
            bits |= 1u << i;

    return bits;
}

void VennbrookAudioProcessor::keepOnlyHostNotifications (juce::uint32 before)
{
    for (int i = 0; i < paramController.getParamManager().getCount() && i < 32; ++i)
        if ((before & (1u << i)) == 0)
            paramController.testAndClearChanged (i, Parameter::changedHost);
}

void VennbrookAudioProcessor::applyPendingParametersIfFree()
{
    if (hasRemoteConnection())
        return;

    const juce::ScopedTryLock tryLock (getCallbackLock());

    if (tryLock.isLocked())
        applyPendingParameters();
}

void VennbrookAudioProcessor::applyHostValue()
{
    if (isPrepared.load() && isOnAudioThread())
    {
        const ScopedAudioCallback callback (insideAudioCallback, audioThread);
        applyPendingParametersIfFree();
        return;
    }

    applyPendingParametersIfFree();
}

void VennbrookAudioProcessor::applyPendingParametersOffAudio()
{
    const juce::ScopedLock delivering (offAudioDeliveryLock);
    applyPendingParametersIfFree();
}

void VennbrookAudioProcessor::handOverOnMessageThread()
{
    messageThreadIsTheHosts = ! isOnOwnThread();

    if (messageThreadIsTheHosts.load())
        handOverHere (true);
    else
        applyPendingParametersOffAudio();
}

void VennbrookAudioProcessor::handOverAtHostCall (bool parameterReportsHeldBack, bool stateRestore)
{
    if (! messageThreadIsTheHosts.load() && isHostCallThread (stateRestore))
        handOverHere (! parameterReportsHeldBack);
}

bool VennbrookAudioProcessor::isHostCallThread (bool stateRestore) const
{
    // Cheapest test first: host automation calls in here on the audio thread.
    if (isInsideAudioCallback() || isOnOwnThread())
        return false;

    // A thread the host named is the one the wrapper reports on at once; from any
    // other the report would reach the host from JUCE's thread.
    const auto self = juce::Thread::getCurrentThreadId();
    const auto named = hostControllerThread.load();

    if (named != nullptr)
        return self == named;

    // The latest audio thread is left out for the host's automation, which the VST 2.4
    // wrapper passes on from the audio thread outside the audio callback. A restore
    // is no part of the audio: on that thread it comes from a host that processes on
    // the thread of its other calls, and a latency it brings would otherwise never
    // reach the host.
    return stateRestore || self != audioThread.load();
}

void VennbrookAudioProcessor::hostControllerThreadKnown (juce::Thread::ThreadID thread) noexcept
{
    hostControllerThread = thread;
}

// Before the wrapper applies the block's parameter changes: a change that reaches
// the engine there is audio-thread work like any other of the block.
void VennbrookAudioProcessor::hostProcessCallBegins() noexcept
{
    audioThread = juce::Thread::getCurrentThreadId();
    insideAudioCallback = true;
}

void VennbrookAudioProcessor::hostProcessCallEnds() noexcept { insideAudioCallback = false; }

void VennbrookAudioProcessor::handOverHere (bool reportParameters)
{
    applyPendingParametersOffAudio();

    if (getActiveEditor() == nullptr)
        handOverDeferredLatency (*this);

    if (reportParameters)
    {
        notifyHostOfChangedParameters();

        // The wrapper sets its program parameter back to the current program.
        if (programReportPending.exchange (false))
            updateHostDisplay (ChangeDetails().withProgramChanged (true));
    }
}
