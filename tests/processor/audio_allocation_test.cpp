// The audio callback allocates nothing, whatever parameter changes and host calls
// arrive with the blocks: every malloc, calloc, realloc and aligned allocation
// on the calling thread (operator new and JUCE's heap blocks among them) is counted
// while processBlock runs.
#include "tests/processor/processor_test_support.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

using namespace lustre::dsp;

namespace
{
thread_local bool countingThisThread = false;
std::atomic<int> allocationCount { 0 };

void countAllocation() noexcept
{
    if (countingThisThread)
        ++allocationCount;
}
}   // namespace

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer owns malloc and its kin (a replacement would hand it blocks it never
// made): its allocator reports every allocation to a hook instead.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, std::size_t),
                                                          void (*) (const volatile void*));

namespace
{
void countHookedAllocation (const volatile void*, std::size_t) { countAllocation(); }
void ignoreRelease (const volatile void*) {}
const bool hooksInstalled = __sanitizer_install_malloc_and_free_hooks (countHookedAllocation, ignoreRelease) != 0;
}   // namespace
#else
// glibc's own allocator under the counting versions.
extern "C"
{
    void* __libc_malloc (std::size_t) noexcept;
    void* __libc_calloc (std::size_t, std::size_t) noexcept;
    void* __libc_realloc (void*, std::size_t) noexcept;
    void* __libc_memalign (std::size_t, std::size_t) noexcept;

    void* malloc (std::size_t size) noexcept
    {
        countAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        countAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* memory, std::size_t size) noexcept
    {
        countAllocation();
        return __libc_realloc (memory, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
    {
        countAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** memory, std::size_t alignment, std::size_t size) noexcept
    {
        countAllocation();
        *memory = __libc_memalign (alignment, size);
        return *memory != nullptr ? 0 : ENOMEM;
    }
}
#endif

using namespace processor_test;

namespace
{
// Host blocks under the callback lock, as a format wrapper runs them, counting the
// allocations of the processBlock calls only. Between blocks the other threads get
// time, as they would between a host's callbacks.
int countAllocationsOverBlocks (VennbrookTemplateAudioProcessor& p, int blocks)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    juce::Random random (7);
    allocationCount = 0;

    for (int b = 0; b < blocks; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, 0.25f * (random.nextFloat() - 0.5f));

        {
            const juce::ScopedLock lock (p.getCallbackLock());
            countingThisThread = true;
            p.processBlock (buffer, midi);
            countingThisThread = false;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (3));
    }

    return allocationCount.load();
}
}   // namespace

TEST_F (ProcessorTest, TheAudioCallbackAllocatesNothingWhileParametersChange)
{
    auto p = makeProcessor();
    {
        const juce::ScopedLock lock (p->getParamController().getLock());
        p->getParamController().getParamManager().mergeDataStrings (
            { { "CUSTOM_MODEL_German_EXPRESSION", "filter(band, peak(gain, 0.7, freq))" },
              { "CUSTOM_MODEL_German_LOW_FREQ_MIN", "50" },
              { "CUSTOM_MODEL_German_LOW_FREQ_MAX", "500" },
              { "CUSTOM_MODEL_German_LOW_FREQ_SNAPMAP", "50,100,500" } });
    }
    p->prepareToPlay (44100.0, 512);
    countAllocationsOverBlocks (*p, 20);   // settles

    struct Change
    {
        int index;
        double value;
    };
    const Change changes[] = {
        { Index::eqModel, 2 },   // a custom model: compiled expression, new ranges
        { Index::eqModel, 1 },   // back to a built-in model, ranges restored
        { Index::quality, 1 },
        { Index::quality, 2 },
        { Index::lowBandGain, 6 },
        { Index::quality, 0 },
        { Index::mode, ChannelMode::sum },
        { Index::mode, ChannelMode::mono },
        { Index::mode, ChannelMode::stereo },
        { Index::outSatModel, 1 },
        { Index::outSatModel, 4 },
        { Index::outSatDrive, 6 },
        { Index::eqSat, 1 },
        { Index::highBandFreq, 17200 },
        { Index::hpFreq, 80 },
        { Index::autoGain, 1 },
        { Index::outGain, -3 },
        { Index::bypass, 1 },
        { Index::bypass, 0 },
    };

    for (const auto& c : changes)
    {
        // Written the way host automation arrives from another thread: the value and
        // its change bits, with the delivery left to the audio callback.
        auto& parameter = param (*p, c.index);
        p->getParamController().setParameterNormalised (c.index, parameter.valueToNormalised (c.value));

        // A Quality or EQ model change goes from the audio callback to the refresh thread;
        // blocks go on until it has reached the engines, however long a loaded machine
        // keeps that thread waiting (the deadline only ends a failing run).
        const auto delivered = [&]
        {
            if (c.index == Index::quality)
                return p->getEnginePair().getQualityMode() == (int) c.value;
            if (c.index == Index::eqModel && c.value == 2)
                return p->getEnginePair().getStereoEngine().getBandSet().getModel() == EqModel::custom;
            return true;
        };
        auto allocations = countAllocationsOverBlocks (*p, 25);
        for (const auto deadline = juce::Time::getMillisecondCounter() + 20000;
             ! delivered() && juce::Time::getMillisecondCounter() < deadline;)
            allocations += countAllocationsOverBlocks (*p, 5);
        EXPECT_EQ (allocations, 0) << parameter.getName() << " " << c.value;
        EXPECT_FALSE (parameter.isChanged (Parameter::changedEngine)) << parameter.getName();

        if (c.index == Index::quality)
        {
            EXPECT_EQ (p->getEnginePair().getQualityMode(), (int) c.value);
        }

        if (c.index == Index::eqModel && c.value == 2)
        {
            EXPECT_EQ (p->getEnginePair().getStereoEngine().getBandSet().getModel(), EqModel::custom);
            EXPECT_EQ (param (*p, Index::lowBandFreq).getMin(), 50.0);
        }
    }

    // The custom model's range came and went with the model.
    EXPECT_EQ (param (*p, Index::lowBandFreq).getMin(), 30.0);
}

// A VST 2.4 host sends its automation on its audio thread between two blocks: the
// delivery that follows allocates nothing there either, and the Quality and the EQ
// model, whose deliveries allocate, reach the engine from the refresh thread.
TEST_F (ProcessorTest, AutomationOnTheAudioThreadBetweenBlocksAllocatesNothing)
{
    auto p = makeProcessor();
    p->prepareToPlay (44100.0, 512);
    countAllocationsOverBlocks (*p, 20);   // settles; this thread is the audio thread now

    struct Change
    {
        int index;
        double value;
    };
    const Change changes[] = { { Index::quality, 1 }, { Index::quality, 2 },     { Index::eqModel, 2 },
                               { Index::quality, 0 }, { Index::lowBandGain, 6 }, { Index::outGain, -3 } };

    for (const auto& c : changes)
    {
        auto& parameter = param (*p, c.index);
        allocationCount = 0;
        countingThisThread = true;
        p->getHostParameter (c.index)->setValue (parameter.valueToNormalised (c.value));
        countingThisThread = false;
        EXPECT_EQ (allocationCount.load(), 0) << parameter.getName() << " " << c.value;

        countAllocationsOverBlocks (*p, 25);
        EXPECT_FALSE (parameter.isChanged (Parameter::changedEngine)) << parameter.getName();
    }

    EXPECT_EQ (p->getEnginePair().getQualityMode(), EngineQuality::full);
    EXPECT_EQ (p->getEnginePair().getStereoEngine().getBandSet().getModel(), EqModel::german);
}

// Some VST 2.4 hosts change the program on their audio thread between two blocks. A
// user preset with the custom EQ model and another Quality costs that thread no more
// than one whose model and Quality are those in use: the model's expression and the
// engines' new delay lines come from the refresh thread, and the preset's values, the
// latency and the program stay those of the preset.
TEST_F (ProcessorTest, AProgramChosenOnTheAudioThreadBetweenBlocksLeavesItsDesignsToTheRefreshThread)
{
    auto p = makeProcessor();
    auto& controller = p->getParamController();
    {
        const juce::ScopedLock lock (controller.getLock());
        controller.getParamManager().mergeDataStrings (
            { { "CUSTOM_MODEL_German_EXPRESSION", "filter(band, peak(gain, 0.7, freq))" },
              { "CUSTOM_MODEL_German_LOW_FREQ_MIN", "50" },
              { "CUSTOM_MODEL_German_LOW_FREQ_MAX", "500" } });
    }

    const auto saveUserPreset = [&controller] (const char* name)
    {
        const auto slot = controller.findFreeUserPresetSlot();
        controller.saveAsUserPreset (slot, name);
        return slot;
    };
    setHostValue (*p, Index::lowBandGain, 2);
    const auto start = saveUserPreset ("Start");
    setHostValue (*p, Index::lowBandGain, 4);
    const auto twin = saveUserPreset ("Twin");
    setHostValue (*p, Index::eqModel, 2);
    setHostValue (*p, Index::quality, EngineQuality::eco);
    const auto custom = saveUserPreset ("Custom");

    p->setCurrentProgram (start);
    p->prepareToPlay (44100.0, 512);
    countAllocationsOverBlocks (*p, 20);   // settles; this thread is the audio thread now

    const auto countProgramChange = [&] (int slot)
    {
        allocationCount = 0;
        countingThisThread = true;
        p->setCurrentProgram (slot);
        countingThisThread = false;
        const auto count = allocationCount.load();
        EXPECT_EQ (countAllocationsOverBlocks (*p, 25), 0) << slot;
        return count;
    };

    const auto choosingTwin = countProgramChange (twin);
    countProgramChange (start);
    EXPECT_EQ (countProgramChange (custom), choosingTwin);

    EXPECT_EQ (p->getCurrentProgram(), custom);
    EXPECT_EQ (controller.getValueAsInt (Index::quality), EngineQuality::eco);
    EXPECT_EQ (p->getEnginePair().getQualityMode(), EngineQuality::eco);
    EXPECT_EQ (p->getEnginePair().getStereoEngine().getBandSet().getModel(), EqModel::custom);
    EXPECT_EQ (param (*p, Index::lowBandFreq).getMin(), 50.0);
    EXPECT_EQ (p->getPendingLatency(), p->getEnginePair().getLatency());
    auto& gain = param (*p, Index::lowBandGain);
    EXPECT_FLOAT_EQ (gain.getNormalisedValue(), gain.valueToNormalised (4));
}

// A VST 2.4 host may set a wider speaker arrangement while the plug-in runs, with no
// prepare after it: the blocks after it allocate nothing either.
TEST_F (ProcessorTest, ALayoutWidenedWithoutAPrepareAllocatesNothingInTheBlocksAfter)
{
    auto p = makeProcessor();
    const auto layoutOf = [] (const juce::AudioChannelSet& set)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        return layout;
    };
    ASSERT_TRUE (p->setBusesLayout (layoutOf (juce::AudioChannelSet::mono())));
    p->prepareToPlay (44100.0, 512);
    countAllocationsOverBlocks (*p, 20);   // settles

    ASSERT_TRUE (p->setBusesLayout (layoutOf (juce::AudioChannelSet::stereo())));
    EXPECT_EQ (countAllocationsOverBlocks (*p, 25), 0);
}
