#include "processor/VennbrookTemplateAudioProcessor.h"

#include <cmath>
#include <utility>

using lustre::dsp::EQEnginePair;
using lustre::dsp::S_Sample;
using lustre::dsp::SampleBlock;

namespace
{
// From this block length on the audio thread refreshes the Live filter itself.
constexpr int longBlockLength = 1024;
constexpr int refreshIntervalMs = 20;
constexpr double constructionRate = 44100.0;
}

//==============================================================================
VennbrookTemplateAudioProcessor::RefreshThread::RefreshThread (EQEnginePair& enginePair, std::function<void()> work)
    : juce::Thread ("eq"), pair (enginePair), deferredWork (std::move (work))
{
}

VennbrookTemplateAudioProcessor::RefreshThread::~RefreshThread() { stop(); }

void VennbrookTemplateAudioProcessor::RefreshThread::run()
{
    for (;;)
    {
        if (wait (refreshIntervalMs) || threadShouldExit())
            return;

        if (deferredWork)
            deferredWork();

        const juce::ScopedLock lock (engineLock);
        pair.refreshLive();
    }
}

void VennbrookTemplateAudioProcessor::RefreshThread::stop()
{
    signalThreadShouldExit();
    notify();
    // Waits for the refresh under way, however long a starved core makes it: a
    // thread killed by force would keep the engine lock and run on in the freed
    // processor. A refresh always ends, and the thread exits right after it.
    stopThread (-1);
}

//==============================================================================
juce::AudioProcessor::BusesProperties VennbrookTemplateAudioProcessor::makeBuses()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

VennbrookTemplateAudioProcessor::VennbrookTemplateAudioProcessor (EditorFactory editorFactory)
    : VennbrookAudioProcessor (createParamManager(), {}, makeBuses()), makeEditor (std::move (editorFactory)),
      refreshThread (pair, [this] { applyDeferredDeliveries(); }),
      modelDataKeys (ProductParameters::makeModelDataKeys())
{
    using namespace ProductParameters;

    for (const auto& band : bands)
        paramController.setSnapValues (band.freqIndex, band.freqSnapSpec, true);

    paramController.setSnapValues (hpFreq, hpFreqSnapSpec, true);

    for (const auto& band : bands)
        paramController.setSnapValues (band.gainIndex, gainSnapSpec, true);

    lastDesignOnAudioThread.fill (noDesignOnAudioThread);
    prepareEngines (constructionRate);
    // The base class announced its first layout before this class existed.
    readInputLayout();
    refreshThread.startThread();
}

VennbrookTemplateAudioProcessor::~VennbrookTemplateAudioProcessor()
{
    // The refresh thread may still ask for a hand-over: stop it first, then drop
    // what it asked for.
    refreshThread.stop();
    messageThreadHandOff.cancel();
}

//==============================================================================
bool VennbrookTemplateAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    return (in == mono && out == mono) || (in == stereo && out == stereo);
}

double VennbrookTemplateAudioProcessor::getTailLengthSeconds() const
{
    const auto rate = hostSampleRate.load();
    return rate > 0.0 ? engineLatency.load() / rate : 0.0;
}

void VennbrookTemplateAudioProcessor::prepareEngines (double rate)
{
    pair.prepare (rate);
    engineLatency = pair.getLatency();
}

int VennbrookTemplateAudioProcessor::qualityToRun (int requested) const noexcept
{
    return isNonRealtime() && alwaysHighestQuality.load() ? lustre::dsp::EngineQuality::full : requested;
}

void VennbrookTemplateAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // JUCE's VST 2.4 wrapper prepares with whatever rate the host set, 0 included. The
    // engines designed for such a rate hold not-a-number, which outlived the next
    // prepare: the processor keeps the rate it had instead.
    if (! (sampleRate > 0.0 && std::isfinite (sampleRate)))
        sampleRate = hostSampleRate.load();

    // The callback lock before the engine lock: a host delivering Quality from another
    // thread holds the callback lock when it takes the engine lock.
    const juce::ScopedLock callbackLock (getCallbackLock());
    VennbrookAudioProcessor::prepareToPlay (sampleRate, maximumExpectedSamplesPerBlock);

    const juce::ScopedLock engineLock (getEngineLock());

    // What the audio callback left to the refresh thread goes with the other pending
    // parameters below; the quality is read here anyway.
    const auto deferred = deferredDeliveries.exchange (0);

    for (int i = 0; i < ProductParameters::parameterCount; ++i)
        if ((deferred & (1u << i)) != 0 && i != ProductParameters::quality)
            paramController.markChanged (i, Parameter::changedEngine);

    // A held filter change goes with them.
    for (int filter = 0; filter < filterCount; ++filter)
        if ((heldDesigns & (1u << filter)) != 0)
            paramController.markChanged (filterParameter (filter), Parameter::changedEngine);

    heldDesigns = 0;
    lastDesignOnAudioThread.fill (noDesignOnAudioThread);
    samplesSincePrepare = 0;

    const auto requested = paramController.takeValueAsInt (ProductParameters::quality);
    const auto quality = qualityToRun (requested);
    setQualityMode (quality);

    // Out of Live every parameter goes to the engine again, the Quality among them,
    // whose delivery below would put the engines back into Live. The Quality the
    // host sets meanwhile is still delivered.
    if (quality != requested && paramController.takeValueAsInt (ProductParameters::quality) != requested)
        paramController.markChanged (ProductParameters::quality, Parameter::changedEngine);

    prepareEngines (sampleRate);

    followInputLayout();
    applyAllPendingParameters();

    const auto latency = pair.getLatency();
    setLatencySamples (latency);
    pendingLatency = latency;
    latencyChangeDeferred = false;

    pair.reset();
}

void VennbrookTemplateAudioProcessor::setNonRealtime (bool offline) noexcept
{
    const auto changed = offline != isNonRealtime();
    VennbrookAudioProcessor::setNonRealtime (offline);

    if (! changed || ! alwaysHighestQuality.load() || ! getIsPrepared())
        return;

    // The Quality goes to the engines again, as qualityToRun has it now: into a render
    // before its first block (the render designs filters in step with its audio); back
    // in real time the audio callback leaves the change to the refresh thread.
    paramController.markChanged (ProductParameters::quality, Parameter::changedEngine);

    if (offline)
        applyAllPendingParameters();
}

void VennbrookTemplateAudioProcessor::reset()
{
    const juce::ScopedLock callbackLock (getCallbackLock());
    pair.clearSignalState();
}

void VennbrookTemplateAudioProcessor::processorLayoutsChanged()
{
    VennbrookAudioProcessor::processorLayoutsChanged();

    // A host may change the layout without a prepare after it (a VST 2.4 host that
    // sets its speaker arrangement while the plug-in runs): the engine takes the new
    // input at once, as a prepare would have it, rather than run the other input's
    // engine with the values it last had.
    const juce::ScopedLock callbackLock (getCallbackLock());

    if (followInputLayout())
        applyAllPendingParameters();
}

bool VennbrookTemplateAudioProcessor::followInputLayout()
{
    readInputLayout();
    const auto input = inputLayout.load();

    if (input == InputLayout::stereo)
        monoInput = false;
    else if (input == InputLayout::mono)
        monoInput = true;

    if (monoInput.load() == pair.isMonoInput())
        return false;

    {
        // The refresh thread picks the active engine by the input too.
        const juce::ScopedLock engineLock (getEngineLock());
        pair.setMonoInput (monoInput.load());
    }

    paramController.markAllChanged (Parameter::changedEngine);
    return true;
}

void VennbrookTemplateAudioProcessor::readInputLayout()
{
    const auto layout = getChannelLayoutOfBus (true, 0);
    inputLayout = layout == juce::AudioChannelSet::mono()     ? InputLayout::mono
                  : layout == juce::AudioChannelSet::stereo() ? InputLayout::stereo
                                                              : InputLayout::other;
}

//==============================================================================
void VennbrookTemplateAudioProcessor::processDouble (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&,
                                                     bool bypassed)
{
    const juce::ScopedNoDenormals noDenormals;

    // The host's own bypass of this block (the bypassed block call); the Bypass
    // parameter has its own value for the editor.
    hostBypassed = bypassed;

    const auto numSamples = buffer.getNumSamples();

    // Long blocks and offline renders bring the Live filter up to date here. In real
    // time this only tries: a design running on the refresh thread is not waited for.
    const auto offline = isNonRealtime();

    if (numSamples >= longBlockLength || offline)
        pair.refreshLive (offline);

    const auto input = getBusBuffer (buffer, true, 0);
    auto output = getBusBuffer (buffer, false, 0);
    const auto layout = inputLayout.load();

    if (layout == InputLayout::mono)
    {
        monoInput = true;
        processMonoInput (input, output, numSamples, bypassed);
    }
    else if (layout == InputLayout::stereo)
    {
        monoInput = false;
        processStereoInput (input, output, numSamples, bypassed);
    }
}

void VennbrookTemplateAudioProcessor::processMonoInput (const juce::AudioBuffer<double>& input,
                                                        juce::AudioBuffer<double>& output, int numSamples,
                                                        bool bypassed)
{
    if (input.getNumChannels() < 1 || output.getNumChannels() < 1)
        return;

    const auto* in = input.getReadPointer (0);
    auto* out = output.getWritePointer (0);

    for (int k = 0; k < numSamples; k += frameLength)
    {
        const auto n = juce::jmin (frameLength, numSamples - k);
        SampleBlock<double> frame (n);
        std::copy (in + k, in + k + n, frame.data());
        pair.processMono (frame, bypassed, heldPeak);
        std::copy (frame.data(), frame.data() + n, out + k);
        afterFrame (n);
    }
}

void VennbrookTemplateAudioProcessor::processStereoInput (const juce::AudioBuffer<double>& input,
                                                          juce::AudioBuffer<double>& output, int numSamples,
                                                          bool bypassed)
{
    if (input.getNumChannels() < 1 || output.getNumChannels() < 1)
        return;

    const auto* left = input.getReadPointer (0);
    const auto* right = input.getNumChannels() >= 2 ? input.getReadPointer (1) : left;
    auto* outLeft = output.getWritePointer (0);
    auto* outRight = output.getNumChannels() >= 2 ? output.getWritePointer (1) : nullptr;

    for (int k = 0; k < numSamples; k += frameLength)
    {
        const auto n = juce::jmin (frameLength, numSamples - k);
        SampleBlock<S_Sample> frame;
        frame.count = n;
        EQEnginePair::buildStereoFrame (frame, left + k, right + k);
        pair.processFrame (frame, bypassed, heldPeak);

        for (int i = 0; i < n; ++i)
            outLeft[k + i] = frame[i].left();

        if (outRight != nullptr)
            for (int i = 0; i < n; ++i)
                outRight[k + i] = frame[i].right();

        afterFrame (n);
    }
}

//==============================================================================
juce::var VennbrookTemplateAudioProcessor::getDataValue (int index)
{
    switch (index)
    {
        case DataValue::monoFlag:
            return monoInput.load();
        case DataValue::bypassedFlag:
            return hostBypassed.load();
        case DataValue::heldPeak:
            return heldPeak;
        case DataValue::outStageLevel:
            return juce::jlimit (0.0, 1.0, pair.getOutStageLevel());
        case DataValue::eqSatLevel:
            return juce::jlimit (0.0, 1.0, pair.getEqSatLevel());
        case DataValue::engineMessage:
        {
            // Bad model data first; an expression error follows on the next request.
            auto message = std::exchange (modelRangeMessage, {});

            if (message.isEmpty())
                message = pair.takeExpressionError();

            return engineMessage.answer (message);
        }
        default:
            return {};
    }
}

void VennbrookTemplateAudioProcessor::setDataValue (int index, const juce::var&)
{
    if (index == DataValue::heldPeakReset)
        heldPeak = 0.0;
}

juce::AudioProcessorEditor* VennbrookTemplateAudioProcessor::createEditor()
{
    if (makeEditor == nullptr)
        return nullptr;

    {
        // The message is answered under this lock, on the audio thread between blocks.
        const juce::ScopedLock lock (getCallbackLock());
        engineMessage.editorOpened();
    }

    return makeEditor (*this);
}
