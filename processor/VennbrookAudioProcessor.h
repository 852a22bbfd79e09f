#pragma once

#include "processor/DataInterface.h"
#include "processor/HostThreadHooks.h"
#include "processor/MessageThreadHandOff.h"

#include "engine/primitives/SampleTypes.h"

#include "params/control/ParamController.h"
#include "params/settings/GlobalParamList.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

class ReaperApiAccess;

// Frees the REAPER access record through the function its creator supplies, so the
// processor owns the record without needing its definition.
struct ReaperApiAccessDeleter
{
    void (*destroy) (ReaperApiAccess*) noexcept = nullptr;

    void operator() (ReaperApiAccess* access) const noexcept
    {
        if (destroy != nullptr)
            destroy (access);
    }
};

using ReaperApiAccessPtr = std::unique_ptr<ReaperApiAccess, ReaperApiAccessDeleter>;

// The maker's plug-in processor: the parameter model, the shared preferences, the
// host parameter objects, the delivery of parameter changes to the engine, latency
// reporting, the state chunk and the instance name. The product derives from it and
// adds the DSP (parameterChanged and processDouble).
class VennbrookAudioProcessor : public juce::AudioProcessor,
                                public DataInterface,
                                public juce::VSTCallbackHandler,
                                public juce::VST3ClientExtensions,
                                public HostThreadHooks
{
public:
    class VennbrookAudioProcessorParameter;
    class VennbrookAudioPlayHead;

    static constexpr const char* productName = "VBK KEL LustreEQ";
    // From the build's project version, so the state, the host and the plug-in
    // bundles report one version.
    static constexpr const char* productVersion = LUSTRE_VERSION_STRING;
    static constexpr const char* settingsFileName = "VBK KEL LustreEQ.conf";
    // Audio runs through the engine in frames of this many samples; each frame ends
    // with one parameter delivery.
    static constexpr int frameLength = lustre::dsp::SampleBlock<double>::maxFilled;

    VennbrookAudioProcessor (std::unique_ptr<ParamManager> manager, const std::vector<DataSlot>& dataSlots,
                             const BusesProperties& buses);
    ~VennbrookAudioProcessor() override;

    //==== juce::AudioProcessor
    const juce::String getName() const override { return productName; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    // A host may change the layout with no prepare after it (a VST 2.4 host setting its
    // speaker arrangement while the plug-in runs): the conversion buffer takes the new
    // channels here, on the host's thread, so that the audio thread never grows it.
    void processorLayoutsChanged() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    bool supportsDoublePrecisionProcessing() const override { return true; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==== Processing hooks of the product
    // Converts a float block into a double one and runs processDouble on it.
    virtual void processFloat (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed);
    virtual void processDouble (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi, bool bypassed);
    // Brings parameter index to the engine; the delivery has already cleared its
    // engine bit. Runs on the audio thread or under the callback lock.
    virtual void parameterChanged (int index) = 0;

    //==== Parameter delivery
    void frameProcessed (int samples);
    void applyPriorityParameters();
    // The caller holds the callback lock.
    void applyPendingParameters();
    // Off the audio thread (the host's own calls, JUCE's message thread, the editor):
    // waits for a delivery another such thread has under way, then delivers unless an
    // audio block holds the callback lock (the audio thread delivers then).
    void applyPendingParametersOffAudio();
    // Takes the callback lock itself. A delivery may mark others again (a mode that
    // changes the active engine marks them all): they are delivered too.
    void applyAllPendingParameters();
    // After the editor changed many values at once (a preset, an undo step, a paste,
    // the other A/B state, a reset of the panel): delivered here only while no audio
    // block runs, and then no more than a block's share, the rest would follow one a
    // frame, mixed with the values before. The next block delivers what is left before
    // its first sample.
    void applyValuesChangedTogether();
    // The same, and the host is told that names and values changed.
    void applyPendingAndUpdateHostDisplay();
    void notifyHostOfChangedParameters();
    void setParameterFromEditor (int index, float normalisedValue);
    void beginHostGesture (int index);
    void endHostGesture (int index);

    //==== Hand-over to the host
    // What the host must hear about without an editor: pending parameters reach the
    // engine when the callback lock is free, a deferred latency is reported (an open
    // editor reports it itself, with its banner) and parameters the plug-in changed
    // on its own are reported with their current values, as is the current program
    // after the host asked for one the bank refused. Runs on the message thread
    // soon after a state restore, a program change, a deferred latency or a model
    // that changed ranges.
    // Hosts read what they are told on their own UI thread, and JUCE's wrapper calls
    // the host from the thread that reports. A Linux plug-in without an editor runs
    // JUCE's messages on a thread of JUCE's own, which the host knows nothing of:
    // there only the engine part is done, and the report follows at the host's next
    // call on its own thread (a state save or load, a parameter set from its UI).
    void handOverOnMessageThread();
    // A thread this plug-in's JUCE started (the refresh thread, or JUCE's own message
    // thread): the host never calls in on it, so nothing reported from it reaches the
    // host in order with the host's own calls.
    static bool isOnOwnThread() { return juce::Thread::getCurrentThread() != nullptr; }
    // The VST3 wrapper names the host's UI thread and brackets the host's process
    // calls: the hand-over runs on that UI thread only, never inside a process call.
    void hostControllerThreadKnown (juce::Thread::ThreadID thread) noexcept override;
    void hostProcessCallBegins() noexcept override;
    void hostProcessCallEnds() noexcept override;

    //==== Latency
    bool takeLatencyChangeDeferred (bool clear);
    // The open editor reports a deferred latency on its next frame. One that closes
    // before that frame calls this as it goes, and the hand-over reports the latency
    // as it does while no editor is open.
    void editorClosed();
    int getPendingLatency() const noexcept { return pendingLatency.load(); }
    void setAlwaysHighestQuality (bool shouldAlwaysUseHighest);
    bool getAlwaysHighestQuality() const noexcept { return alwaysHighestQuality.load(); }

    //==== Instance naming (under the InstanceRegistry lock)
    void setInstanceName (const juce::String& name, bool makeUnique);
    bool isInstanceNameUnique (const juce::String& name) const;
    juce::String getInstanceName() const;
    bool isInstanceNameAutomatic() const;
    // For InstanceRegistry, which already holds its lock.
    const juce::String& getInstanceNameUnlocked() const noexcept { return instanceName; }

    //==== Access for the editor and tests
    ParamController& getParamController() noexcept { return paramController; }
    const ParamController& getParamController() const noexcept { return paramController; }
    GlobalParamList& getGlobalParams() noexcept { return globalParams; }
    double getHostSampleRate() const noexcept { return hostSampleRate.load(); }
    bool getIsPrepared() const noexcept { return isPrepared.load(); }
    int getProcessedSampleCount() const noexcept { return processedSampleCount; }
    juce::String getVersionText() const;
    VennbrookAudioProcessorParameter* getHostParameter (int index) const;

    // ---- host hooks (hooks) -------------------------------------------------------
    // Bodies in processor/VennbrookAudioProcessorHostHooks.cpp.
    // REAPER's Audio_IsRunning while REAPER's API is reached, else whether the
    // processor is prepared.
    bool isAudioRunning() const;
    // Names an automatically named instance after its REAPER take or track.
    void updateInstanceNameFromHost();
    // Reads the two AAX options of the product settings file into the process-wide
    // flags, writing "0" for a missing key.
    void readAaxOptions();
    // The VST3 wrapper hands over its host context: REAPER offers its API there.
    void setIHostApplication (Steinberg::FUnknown* hostContext) override;
    // The VST 2.4 wrapper hands over the host callback: REAPER's API is fetched
    // through it when REAPER hosts the plug-in.
    void handleVstHostCallbackAvailable (std::function<VstHostCallbackType>&& callback) override;
    // REAPER's parameter queries 8 (stepped?) and 27 (parse a value text).
    juce::pointer_sized_int handleVstManufacturerSpecific (juce::int32 index, juce::pointer_sized_int value, void* ptr,
                                                           float opt) override;
    // Everyone who asks gets the processor's VennbrookAudioPlayHead, which wraps the host's.
    void setPlayHead (juce::AudioPlayHead* newPlayHead) override;
    // ---- end of host hooks ----------------------------------------------------------

protected:
    // Reports a latency now, or defers it while audio runs (formats other than AAX).
    void updateLatency (int samples);
    // Right after a state (under the state lock, on the restoring thread), a program or
    // a host's EQ model is in: the parameter ranges the values depend on. They would
    // otherwise follow only with the values' delivery, which an audio block holding
    // the callback lock puts off, and the host would read, and a state saved meanwhile
    // would hold, the values cut to the ranges of before.
    virtual void applyRestoredRanges() {}
    // One parameter to the engine when its engine bit was set.
    void deliverParameter (int index);
    // Keeps the temporary double buffer big enough for a block.
    void prepareFloatConversion (int numSamples);
    // Asks for handOverOnMessageThread, unless this is the audio callback (asking
    // posts a message); what the audio callback changes is handed over later. On the
    // audio thread between two blocks (a VST 2.4 host choosing a program there) the
    // request is left for the refresh thread to make.
    void requestMessageThreadHandOff();
    // A request the audio thread left: the refresh thread takes it (which clears it)
    // and asks for the hand-over.
    bool isHandOverLeftByAudioThread() const noexcept { return handOverLeftByAudioThread.load(); }
    bool takeHandOverLeftByAudioThread() noexcept { return handOverLeftByAudioThread.exchange (false); }
    // At the end of a host call: when JUCE's message thread is not the host's, the
    // hand-over runs here, on the host's own thread (never on its audio thread).
    // parameterReportsHeldBack: JUCE's wrapper drops parameter reports made during
    // this call (the host is setting a parameter), so they wait for another call.
    // stateRestore: the host is restoring a state, which it never does as part of its
    // audio processing (see isHostCallThread).
    void handOverAtHostCall (bool parameterReportsHeldBack, bool stateRestore = false);
    // Delivers pending parameters to the engine unless an audio block holds the
    // callback lock (the audio thread delivers them then).
    void applyPendingParametersIfFree();
    // The same for a value or a program the host has just set. On the audio thread
    // between two blocks (where a VST 2.4 host sends its automation, and some change
    // the program) the delivery is part of the audio, as the block's own deliveries
    // are: what allocates is left to the refresh thread.
    void applyHostValue();
    // Held around a delivery off the audio thread, before the callback lock: a host
    // call that comes while one of the plug-in's own threads is delivering waits for
    // it, so the latency that delivery brings is known, and reported, before the call
    // returns. The audio thread never takes it.
    juce::CriticalSection& getOffAudioDeliveryLock() noexcept { return offAudioDeliveryLock; }
    // The host knows the values it has restored, or read after construction: no
    // parameter is reported to it until it changes again.
    void forgetHostNotifications();
    // The parameters whose host-notification bit is set (bit i for parameter i), and
    // the undoing of a marking that changed no value: bits set since `before` go.
    juce::uint32 getHostNotificationBits() const;
    void keepOnlyHostNotifications (juce::uint32 before);
    // True on the host's audio thread while its process call runs: the wrapper's
    // whole call where the wrapper brackets it, else the processBlock call. Other
    // threads may get the callback lock between the blocks of a process call.
    bool isInsideAudioCallback() const noexcept
    {
        return insideAudioCallback.load() && juce::Thread::getCurrentThreadId() == audioThread.load();
    }
    // True on the thread of the latest audio block, inside a process call or between
    // two, where a VST 2.4 host sends its automation and JUCE's VST3 host its edits.
    bool isOnAudioThread() const noexcept { return juce::Thread::getCurrentThreadId() == audioThread.load(); }

    ParamController paramController;
    GlobalParamList globalParams;
    std::atomic<double> hostSampleRate { 44100.0 };
    VennbrookAudioProcessorParameter* bypassHostParameter = nullptr;
    std::vector<VennbrookAudioProcessorParameter*> hostParameters;
    std::atomic<bool> isPrepared { false };
    juce::String version { productVersion };
    int processedSampleCount = 0;
    std::vector<int> priorityParameters;
    std::atomic<int> pendingLatency { 0 };
    std::atomic<bool> latencyChangeDeferred { false };
    std::atomic<bool> alwaysHighestQuality { false };
    juce::String instanceName;
    bool instanceNameIsAutomatic = true;
    juce::XmlElement storedParam { "param" };
    ReaperApiAccessPtr reaperApi;
    std::unique_ptr<juce::AudioPlayHead> playHeadWrapper;

private:
    // The hand-over on this thread, which is the host's: the engine part, a deferred
    // latency, and (unless held back) the parameters the plug-in changed itself.
    void handOverHere (bool reportParameters);
    // Whether this thread may call the host now: not one of ours, not inside the
    // host's process call, and the host's UI thread where the wrapper named it (the
    // host may process on that thread too, between its other calls); else any
    // thread but the latest audio thread, which is the host's too during a state
    // restore (a host that renders on the thread of its other calls).
    bool isHostCallThread (bool stateRestore) const;
    void createHostParameters();
    // Delivers the parameters whose engine bit is set, in index order, at most
    // `budget` of them, in passes while a pass marks any again (up to a bound).
    // The caller holds the callback lock.
    void deliverPendingPasses (int budget);
    // At the start of an audio block: what a restore or a change of many values left
    // pending (an earlier block held the callback lock, or the delivery's budget ran
    // out), all before the block's first sample.
    void deliverChangeLeftToAudio();
    // A double block from the host: in place, unless it lacks channels of the layout.
    void processDoubleBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi, bool bypassed);
    // A block through the temporary double buffer, which holds every channel of the layout.
    template <typename Sample>
    void processThroughConversionBuffer (juce::AudioBuffer<Sample>& buffer, juce::MidiBuffer& midi, bool bypassed);
    // The "param" and "info" elements of an accepted state, and the instance name
    // (under stateLock).
    void restoreOwnElements (const juce::XmlElement& root);
    void readRenderingSetting();
    void setInstanceNameLocked (const juce::String& name, bool makeUnique);

    // Held through a state save, and through a load until its state is in, so a save on
    // one host thread while another thread loads returns one of the two states whole;
    // it also guards the version text and the stored "param" element. Never held into a
    // call to the host or a hand-over: the host may answer there by waiting for the
    // thread a save runs on.
    juce::CriticalSection stateLock;
    juce::CriticalSection offAudioDeliveryLock;
    // The temporary double buffer of float blocks (and of double blocks that lack
    // channels), sized by prepareToPlay and by a change of layout.
    juce::AudioBuffer<double> floatConversionBuffer;
    std::atomic<bool> insideAudioCallback { false };
    // JUCE's block size as the latest prepareToPlay found it (0 until the host sets one).
    std::atomic<int> preparedBlockSize { 0 };
    // The thread of the latest audio block (set before the wrapper applies the
    // block's parameter changes, where the wrapper says when a process call begins).
    std::atomic<juce::Thread::ThreadID> audioThread { nullptr };
    // The host's UI thread as the VST3 wrapper names it; null for other wrappers.
    std::atomic<juce::Thread::ThreadID> hostControllerThread { nullptr };
    // Whether JUCE's message thread is the host's UI thread, as the latest hand-over
    // found it; at first, whether the host created the plug-in on it.
    std::atomic<bool> messageThreadIsTheHosts { true };
    // The host asked for a program the bank did not take (an empty user slot): the
    // host still shows the one it asked for until it hears which program is current.
    std::atomic<bool> programReportPending { false };
    std::atomic<bool> handOverLeftByAudioThread { false };
    // A restore or a change of many values may have left values pending: the next audio
    // block delivers them all.
    std::atomic<bool> changeLeftToAudio { false };

protected:
    // Declared last: the first member to go, so no hand-over runs into a processor
    // that is being taken apart.
    MessageThreadHandOff messageThreadHandOff { [this] { handOverOnMessageThread(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VennbrookAudioProcessor)
};
