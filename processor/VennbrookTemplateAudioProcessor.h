// LustreEQ's own processor (the class keeps the framework's template name): the
// equaliser's engine pair, the thread that keeps the Live correction filter
// current, and the mapping of the 21 parameters onto the engine.
//
// Lock order: the callback lock before the engine lock, everywhere.
#pragma once

#include "processor/EngineMessage.h"
#include "processor/ProductParameters.h"
#include "processor/VennbrookAudioProcessor.h"

#include "engine/eq/EQEnginePair.h"

#include <array>
#include <atomic>
#include <bitset>
#include <functional>

class VennbrookTemplateAudioProcessor : public VennbrookAudioProcessor
{
public:
    // Refreshes the Live correction filter of the active engine every 20 ms under
    // the engine lock, which it owns. Before each refresh it runs the work the audio
    // callback left to it (anything that allocates).
    class RefreshThread : public juce::Thread
    {
    public:
        RefreshThread (lustre::dsp::EQEnginePair& pair, std::function<void()> deferredWork);
        ~RefreshThread() override;

        void run() override;
        // Asks the thread to exit, wakes it and waits until it has (after at most
        // the refresh under way).
        void stop();

        juce::CriticalSection& getEngineLock() noexcept { return engineLock; }

    private:
        juce::CriticalSection engineLock;
        lustre::dsp::EQEnginePair& pair;
        std::function<void()> deferredWork;
    };

    // Makes the product's editor for a processor. The plug-in passes one in; the
    // processor library itself never sees the editor, which links against it.
    using EditorFactory = std::function<juce::AudioProcessorEditor*(VennbrookTemplateAudioProcessor&)>;

    // Without an editor factory (tests, offline tools) the processor has no editor.
    explicit VennbrookTemplateAudioProcessor (EditorFactory editorFactory = {});
    ~VennbrookTemplateAudioProcessor() override;

    // The product's parameter model: 21 parameters, the custom-model data keys, the
    // preset slots and the factory presets.
    static std::unique_ptr<ParamManager> createParamManager();
    static void readFactoryPresets (ParamManager& manager);

    //==== juce::AudioProcessor
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    // A host stopping its audio to go on from another place (JUCE's VST3 wrapper calls
    // it when the host turns processing off): no audio of before stays in the delay
    // lines and filters. Light enough for the host's audio thread.
    void reset() override;
    // JUCE's VST 2.4 wrapper learns of an offline render at the render's first block,
    // after the prepare: with "always highest quality" on the engines change quality
    // there, and again when real time comes back.
    void setNonRealtime (bool isNonRealtime) noexcept override;
    double getTailLengthSeconds() const override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processorLayoutsChanged() override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return makeEditor != nullptr; }
    // The legacy AAX plug-in ids (stereo 'jcaa', mono 'jcab'); JUCE's own rule
    // still gives the ids of the normal description.
    juce::int32 getAAXPluginIDForMainBusConfig (const juce::AudioChannelSet& mainInput,
                                                const juce::AudioChannelSet& mainOutput,
                                                bool idForAudioSuite) const override;

    //==== Processing and parameters
    void processDouble (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi, bool bypassed) override;
    void parameterChanged (int index) override;
    void setQualityMode (int quality);

    //==== DataInterface values
    juce::var getDataValue (int index) override;
    void setDataValue (int index, const juce::var& value) override;

    //==== Access for tests and tools
    lustre::dsp::EQEnginePair& getEnginePair() noexcept { return pair; }
    juce::CriticalSection& getEngineLock() noexcept { return refreshThread.getEngineLock(); }
    bool isRefreshThreadRunning() const { return refreshThread.isThreadRunning(); }
    double getHeldPeak() const noexcept { return heldPeak; }

private:
    static BusesProperties makeBuses();

    void processMonoInput (const juce::AudioBuffer<double>& input, juce::AudioBuffer<double>& output, int numSamples,
                           bool bypassed);
    void processStereoInput (const juce::AudioBuffer<double>& input, juce::AudioBuffer<double>& output, int numSamples,
                             bool bypassed);

    // In the real-time audio callback a parameter whose delivery allocates (EQ model,
    // Quality) is left to the refresh thread: true when it was.
    bool deferFromAudioCallback (int index);
    // The same for a band parameter while a custom model designs the bands.
    bool deferBandFromAudioCallback (int index);
    // Refresh thread: delivers what the audio callback left, under the callback lock,
    // and asks for a hand-over the audio thread left.
    void applyDeferredDeliveries();

    // Prepares both engines for the rate and keeps their latency for the host's
    // questions about the tail, which come on the host's threads while a quality
    // change may re-prepare the engines on another.
    void prepareEngines (double rate);
    // The quality the engines run for the one the Quality parameter asks for: Full in
    // an offline render with "always highest quality" on, whatever brings the Quality
    // to the engines (the prepare, a host's change, a Mode change that gives every
    // parameter to the engines again).
    int qualityToRun (int requested) const noexcept;

    void deliverBand (int band);
    void deliverHighPass();
    // The band and high-pass filters, numbered for the design hold below.
    static constexpr int highPassFilter = ProductParameters::numBands;
    static constexpr int filterCount = ProductParameters::numBands + 1;
    // On the audio thread a filter takes at most one new design per millisecond of
    // audio: true when this change must wait, which deliverHeldDesigns then delivers.
    // On other threads (the editor, the refresh thread, a host's UI thread) every
    // change goes through at once.
    bool holdDesign (int filter);
    // The parameter whose delivery designs the filter again (a band's serves them all).
    static int filterParameter (int filter);
    void deliverHeldDesigns();
    // After the audio processed `samples`: the frame hand-over of the base class, then
    // the held designs whose time has come.
    void afterFrame (int samples);
    void deliverChannelMode();
    void changeEqModel();
    using BandBits = std::bitset<ProductParameters::numBands>;

    struct ProductRange
    {
        double min, max, def;
    };

    // The restored model's band ranges, as its delivery will set them.
    void applyRestoredRanges() override;
    void applyBandModelData (int band, const ProductParameters::BandDataKeys& keys);
    // The frequency and gain ranges of a band: false when the frequency range of the
    // data is not usable.
    bool applyBandRanges (int band, const ProductParameters::BandDataKeys& keys, BandBits& freqOverridden,
                          BandBits& gainOverridden);
    bool applyModelRange (int index, const juce::String& minKey, const juce::String& maxKey,
                          const juce::String& defaultKey, const ProductRange& product, double defaultWhenZero,
                          double limit, BandBits& overridden, size_t bit, bool mustBePositive);
    void applyModelSnaps (int index, const juce::String& snapKey, const char* productSpec, BandBits& overridden,
                          size_t bit);
    // The product snap spec of a parameter, replaced by its "snap" entry of the
    // settings tree in memory (this may run on the audio thread: no file access).
    void restoreProductSnaps (int index, const char* spec);

    const EditorFactory makeEditor;
    lustre::dsp::EQEnginePair pair;
    std::atomic<int> engineLatency { 0 };
    double heldPeak = 0.0;
    std::atomic<bool> monoInput { false };
    // The main input's layout, read when the layout changes rather than on every
    // block (comparing channel sets costs a noticeable share of short blocks).
    enum class InputLayout
    {
        mono,
        stereo,
        other
    };
    std::atomic<InputLayout> inputLayout { InputLayout::other };
    void readInputLayout();
    // Reads the layout and gives the engine pair a mono or a stereo input to match;
    // true when the input changed, which may change the active engine: every value is
    // then marked for delivery. Call under the callback lock.
    bool followInputLayout();
    std::atomic<bool> hostBypassed { false };
    // Bit i: parameter i waits for the refresh thread.
    std::atomic<juce::uint32> deferredDeliveries { 0 };
    // The EQ model has an expression; written and read under the callback lock.
    bool customModelInUse = false;
    // Per filter, the audio sample count of its latest design on the audio thread
    // (none: the latest came from another thread), and bit f when filter f holds a
    // change back; both under the callback lock.
    static constexpr juce::int64 noDesignOnAudioThread = -1;
    std::array<juce::int64, filterCount> lastDesignOnAudioThread {};
    juce::uint32 heldDesigns = 0;
    // Audio samples since the latest prepare, the clock of the design hold (the base
    // class's count wraps around).
    juce::int64 samplesSincePrepare = 0;
    RefreshThread refreshThread;
    BandBits freqSnapOverridden, gainSnapOverridden, freqRangeOverridden, gainRangeOverridden;
    // A custom model's data the processor could not use, for the engine message;
    // written and taken under the callback lock.
    juce::String modelRangeMessage;
    EngineMessage engineMessage;
    const std::array<ProductParameters::ModelDataKeys, ProductParameters::numEqModels> modelDataKeys;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VennbrookTemplateAudioProcessor)
};
