// The processor between the host's audio thread, automation and state threads and
// the editor's polling (run under ThreadSanitizer by scripts/sanitize.sh).
#include "processor_test_support.h"

#include "tests/support/SavesWhileLoading.h"

#include <cmath>
#include <functional>
#include <optional>
#include <thread>

using namespace lustre::dsp;

using namespace processor_test;

namespace
{
// Holds a processor's callback lock on a thread of its own, as a running audio
// block does, until released.
class CallbackLockHolder
{
public:
    explicit CallbackLockHolder (juce::AudioProcessor& p)
        : thread (
            [this, &p]
            {
                const juce::ScopedLock lock (p.getCallbackLock());
                held.signal();
                release.wait();
            })
    {
        held.wait();
    }

    ~CallbackLockHolder()
    {
        release.signal();
        thread.join();
    }

private:
    juce::WaitableEvent held, release;
    std::thread thread;
};

// One block of noise through the processor under its callback lock, as the host's
// audio thread runs it: true when the left channel came out finite.
bool processNoiseBlock (juce::AudioProcessor& p, juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    juce::MidiBuffer midi;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);

    {
        const juce::ScopedLock lock (p.getCallbackLock());
        p.processBlock (buffer, midi);
    }

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (! std::isfinite (buffer.getSample (0, i)))
            return false;

    return true;
}

void processNoise (juce::AudioProcessor& p, int numSamples, juce::Random& random)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);
    processInBlocks (p, buffer, numSamples);
}

// A model for the instance, and the German model's LOW frequency range when one is
// given.
void useModelWithLowRange (VennbrookAudioProcessor& p, int model, const char* min, const char* max)
{
    if (*min != 0)
    {
        const juce::ScopedLock lock (p.getParamController().getLock());
        p.getParamController().getParamManager().mergeDataStrings (
            { { "CUSTOM_MODEL_German_LOW_FREQ_MIN", min }, { "CUSTOM_MODEL_German_LOW_FREQ_MAX", max } });
    }
    setHostValue (p, Index::eqModel, model);
}

juce::String lowFrequencyIn (VennbrookAudioProcessor& p, const juce::MemoryBlock& block)
{
    const auto root = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    return root->getChildByName ("logical")->getStringAttribute (param (p, Index::lowBandFreq).getID());
}

// A LOW frequency one range allows and the other cuts: a custom range wider than the
// product's, or the product's against a narrower custom one ("" for the product's).
const struct
{
    const char *wideMin, *wideMax, *narrowMin, *narrowMax;
    double frequency;
} lowRangeCases[] = { { "10", "2000", "", "", 1500.0 }, { "", "", "50", "500", 40.0 } };
}   // namespace

TEST_F (ProcessorTest, HostAutomationLeavesTheDeliveryToABusyAudioThread)
{
    auto p = makeProcessor();
    p->prepareToPlay (44100.0, 512);
    clearEngineBits (*p);

    {
        const CallbackLockHolder audioBlock (*p);
        setHostValue (*p, Index::outSatDrive, 0.0);   // returns without the callback lock
        EXPECT_TRUE (param (*p, Index::outSatDrive).isChanged (Parameter::changedEngine));
    }

    juce::Random random (1);
    processNoise (*p, 32 * 21, random);   // one rotation reaches every parameter
    EXPECT_FALSE (param (*p, Index::outSatDrive).isChanged (Parameter::changedEngine));
    EXPECT_EQ (p->getEnginePair().getStereoEngine().getBandSet().getOutDrive(), 1.995);
}

// A host that saves right after a load, while an audio block holds the callback lock
// (the model's delivery still to come), saves the band frequency it loaded: one a
// custom model's range allows beyond the product's, or one the product's range allows
// beyond the custom model the instance ran before.
TEST_F (ProcessorTest, AStateSavedRightAfterALoadDuringAnAudioBlockHoldsTheLoadedValues)
{
    const auto germanWithLowRange = [this] (const char* min, const char* max)
    {
        auto p = makeProcessor();
        useModelWithLowRange (*p, 2, min, max);
        return p;
    };

    for (const auto& c : lowRangeCases)
    {
        auto source = germanWithLowRange (c.wideMin, c.wideMax);
        setHostValue (*source, Index::lowBandFreq, c.frequency);
        juce::MemoryBlock loaded, saved;
        source->getStateInformation (loaded);

        auto target = germanWithLowRange (c.narrowMin, c.narrowMax);
        {
            const CallbackLockHolder audioBlock (*target);
            target->setStateInformation (loaded.getData(), (int) loaded.getSize());
            target->getStateInformation (saved);
        }
        EXPECT_NEAR (lowFrequencyIn (*source, loaded).getDoubleValue(), c.frequency, 0.01);
        EXPECT_EQ (lowFrequencyIn (*target, saved), lowFrequencyIn (*source, loaded)) << c.frequency;
    }
}

// The same for a model the host sets from its own thread, or a program it chooses, a
// preset of another model than the instance runs: the host reads, and saves, the
// band frequency as the new model's range has it.
TEST_F (ProcessorTest, AModelChangedDuringAnAudioBlockShowsAndSavesTheValuesOfTheNewModel)
{
    const struct
    {
        int valueModel, otherModel;
    } models[] = { { 2, 0 }, { 0, 2 } };

    for (const auto viaProgram : { true, false })
    {
        for (size_t i = 0; i < std::size (models); ++i)
        {
            const auto& c = lowRangeCases[i];
            auto p = makeProcessor();
            auto& controller = p->getParamController();
            useModelWithLowRange (*p, models[i].valueModel, c.wideMin, c.wideMax);
            setHostValue (*p, Index::lowBandFreq, c.frequency);
            const auto slot = controller.findFreeUserPresetSlot();

            if (viaProgram)
            {
                controller.saveAsUserPreset (slot, "Preset");
                p->setCurrentProgram (0);
            }

            useModelWithLowRange (*p, models[i].otherModel, c.narrowMin, c.narrowMax);

            juce::MemoryBlock saved;
            juce::String shown;
            {
                const CallbackLockHolder audioBlock (*p);

                if (viaProgram)
                    p->setCurrentProgram (slot);
                else
                    setHostValue (*p, Index::eqModel, models[i].valueModel);

                shown = p->getHostParameter (Index::lowBandFreq)->getCurrentValueAsText();
                p->getStateInformation (saved);
            }
            EXPECT_NEAR (lowFrequencyIn (*p, saved).getDoubleValue(), c.frequency, 0.01) << viaProgram;
            EXPECT_EQ (shown, param (*p, Index::lowBandFreq).valueToText (c.frequency)) << viaProgram;
        }
    }
}

// Values changed together play whole from the next audio block on, changed between
// blocks or while a block holds the callback lock: delivered one a frame (or a short
// block's share at once, then one a frame), the bands raised by 18 dB sounded frames
// before the output gain that takes the 18 dB back. Each row starts flat, beside a
// flat preset and one of that raise, and is heard against the raise loaded between
// blocks.
TEST_F (ProcessorTest, ValuesChangedTogetherPlayWholeFromTheNextBlock)
{
    const auto makeRaised = [] (VennbrookAudioProcessor& p)
    {
        for (const auto& band : ProductParameters::bands)
            setHostValue (p, band.gainIndex, 18.0);
        setHostValue (p, Index::outGain, -18.0);
    };
    juce::MemoryBlock raisedState;
    int flatPreset = -1, raisedPreset = -1;
    {
        auto source = makeProcessor();
        auto& controller = source->getParamController();
        makeFlat (*source);
        flatPreset = controller.findFreeUserPresetSlot();
        controller.saveAsUserPreset (flatPreset, "Flat");
        makeRaised (*source);
        raisedPreset = controller.findFreeUserPresetSlot();
        controller.saveAsUserPreset (raisedPreset, "Raised");
        source->getStateInformation (raisedState);
    }
    struct Row
    {
        const char* path;
        std::function<void (VennbrookAudioProcessor&)> before, change;
    };
    const auto select = [&] (auto& p) { p.getParamController().selectPresetIfExists (raisedPreset); };
    const Row rows[] = {
        { "state", {}, [&] (auto& p) { p.setStateInformation (raisedState.getData(), (int) raisedState.getSize()); } },
        { "host program", {}, [&] (auto& p) { p.setCurrentProgram (raisedPreset); } },
        // What the editor does once its preset box, undo or reset changed the values.
        { "editor preset",
          {},
          [&] (auto& p)
          {
              select (p);
              p.applyPendingAndUpdateHostDisplay();
          } },
        { "editor redo",
          [&] (auto& p)
          {
              select (p);
              p.getParamController().undo();
          },
          [] (auto& p)
          {
              p.getParamController().redo();
              p.applyPendingAndUpdateHostDisplay();
          } },
        { "editor reset",
          [&] (auto& p)
          {
              select (p);
              makeFlat (p);
          },
          [] (auto& p)
          {
              p.getParamController().revertCurrentPreset();
              p.applyPendingAndUpdateHostDisplay();
          } },
    };

    const auto outputAfterChange = [&] (const Row& row, int blockSize, bool duringABlock)
    {
        auto p = makeProcessor();
        p->getParamController().selectPresetIfExists (flatPreset);
        EXPECT_EQ (p->getCurrentProgram(), flatPreset);
        if (row.before)
            row.before (*p);
        p->setRateAndBufferSizeDetails (44100.0, blockSize);
        p->prepareToPlay (44100.0, blockSize);
        {
            std::optional<CallbackLockHolder> audioBlock;
            if (duringABlock)
                audioBlock.emplace (*p);
            row.change (*p);
        }
        juce::AudioBuffer<float> buffer (2, 1024);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i,
                                  0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 50.0 * i / 44100.0));
        processInBlocks (*p, buffer, blockSize);
        return buffer;
    };

    for (const auto blockSize : { 64, 512 })
    {
        const auto whole = outputAfterChange (rows[0], blockSize, false);

        for (const auto& row : rows)
        {
            for (const auto duringABlock : { false, true })
            {
                const auto heard = outputAfterChange (row, blockSize, duringABlock);
                float worst = 0.0f;
                for (int i = 0; i < whole.getNumSamples(); ++i)
                    worst = std::max (worst, std::abs (heard.getSample (0, i) - whole.getSample (0, i)));
                EXPECT_LT (worst, 1.0e-6f) << row.path << ", blocks of " << blockSize
                                           << (duringABlock ? ", during a block" : ", between blocks");
            }
        }
    }
}

TEST_F (ProcessorTest, EditorEditsAreReportedEvenWhileTheAudioThreadIsBusy)
{
    struct Listener : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        std::atomic<int> changes { 0 };
    } listener;

    auto p = makeProcessor();
    p->prepareToPlay (44100.0, 512);
    p->addListener (&listener);
    clearEngineBits (*p);
    {
        const CallbackLockHolder audioBlock (*p);
        p->setParameterFromEditor (Index::outGain, 0.25f);
    }
    EXPECT_EQ (listener.changes.load(), 1);
    EXPECT_TRUE (param (*p, Index::outGain).isChanged (Parameter::changedEngine));
    p->removeListener (&listener);
}

TEST_F (ProcessorTest, AudioAutomationStateAndEditorPollingRunTogether)
{
    auto p = makeProcessor();
    p->setRateAndBufferSizeDetails (44100.0, 256);
    p->prepareToPlay (44100.0, 256);
    std::atomic<bool> stop { false };
    std::atomic<bool> finite { true };

    std::thread audio (
        [&]
        {
            juce::Random random (2);
            juce::AudioBuffer<float> buffer (2, 256);
            for (int block = 0; block < 400; ++block)
                if (! processNoiseBlock (*p, buffer, random))
                    finite = false;
            stop = true;
        });

    std::thread automation (
        [&]
        {
            juce::Random random (3);
            while (! stop)
            {
                const auto index = random.nextInt (ProductParameters::parameterCount);
                if (index != Index::quality)
                    p->getHostParameter (index)->setValue (random.nextFloat());
                std::this_thread::yield();
            }
        });

    std::thread state (
        [&]
        {
            juce::MemoryBlock block;
            int round = 0;
            while (! stop)
            {
                p->getStateInformation (block);
                if (++round % 4 == 0)
                    p->setStateInformation (block.getData(), (int) block.getSize());
                p->setCurrentProgram (round % 20);
            }
        });

    // The editor's side on this thread: requests and polls as its timer would.
    while (! stop)
    {
        p->pollReplies();
        for (int i = 0; i < DataInterface::numDataValues; ++i)
            p->requestDataValue (i);
        p->sendRequests();
        p->applyPendingAndUpdateHostDisplay();
        p->notifyHostOfChangedParameters();
        std::this_thread::yield();
    }

    audio.join();
    automation.join();
    state.join();
    EXPECT_TRUE (finite.load());
}

// A refresh may outlast any fixed wait (a Live design on a starved core, say). The
// processor's destruction waits for it: a refresh thread killed by force would leave
// the engine lock held and run on in the freed processor, whose memory the host then
// uses again.
TEST_F (ProcessorTest, DestructionWaitsForARunningRefreshInsteadOfKillingItsThread)
{
    auto p = makeProcessor();
    auto& engineLock = p->getEngineLock();
    engineLock.enter();
    // The refresh thread wakes every 20 ms and then waits for the engine lock.
    juce::Thread::sleep (200);

    juce::WaitableEvent destroyed;
    std::thread host (
        [&]
        {
            p.reset();
            destroyed.signal();
        });
    // Well past the time a destruction that gave up on the refresh thread took.
    const bool gaveUp = destroyed.wait (2500);
    EXPECT_FALSE (gaveUp) << "the processor went while its refresh thread was still running";

    if (! gaveUp)
        engineLock.exit();   // otherwise the lock went with the processor

    host.join();
}

// A plug-in validator's threads: one calls for audio, the state, programs, a new
// prepare and a new layout (mono and stereo by turns, which the engine takes at
// once), another sets values, Bypass among them, all the while. Nothing races and
// the audio stays finite.
TEST_F (ProcessorTest, AudioStateAndLayoutOnOneThreadRunWithValuesFromAnother)
{
    auto p = makeProcessor();
    p->prepareToPlay (44100.0, 256);
    std::atomic<bool> stop { false };

    std::thread values (
        [&]
        {
            juce::Random random (3);

            for (int n = 0; ! stop; ++n)
            {
                p->getHostParameter (Index::bypass)->setValue ((float) (n % 2));
                p->getHostParameter (random.nextInt (ProductParameters::parameterCount))->setValue (random.nextFloat());
                std::this_thread::yield();
            }
        });

    juce::Random random (2);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MemoryBlock state;
    bool finite = true;

    for (int round = 0; round < 300; ++round)
    {
        finite = processNoiseBlock (*p, buffer, random) && finite;
        p->getStateInformation (state);

        if (round % 3 == 0)
            p->setStateInformation (state.getData(), (int) state.getSize());
        if (round % 7 == 0)
            p->setCurrentProgram (round % 20);
        if (round % 11 == 0)
        {
            p->releaseResources();
            p->prepareToPlay (round % 2 == 0 ? 48000.0 : 44100.0, 256);
        }
        if (round % 13 == 0)
        {
            const auto set = round % 2 == 0 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (set);
            layout.outputBuses.add (set);
            EXPECT_TRUE (p->setBusesLayout (layout));
        }
    }

    stop = true;
    values.join();
    EXPECT_TRUE (finite);
}

// A host saving the state on one thread (an autosave) while it loads another on a
// second gets one of the two states whole: never the values of one with the instance
// name of the other.
TEST_F (ProcessorTest, StateSavedWhileAnotherLoadsIsWhollyOneOfThem)
{
    auto p = makeProcessor();
    const auto stateOf = [&p] (const juce::String& name, double outGain)
    {
        p->setInstanceName (name, false);
        setHostValue (*p, Index::outGain, outGain);
        juce::MemoryBlock block;
        p->getStateInformation (block);
        return block;
    };
    const auto vocals = stateOf ("Vocals", -4.5);
    const auto drums = stateOf ("Drums", 3.0);
    EXPECT_EQ (findSaveWhileLoading (*p, vocals, drums).getSize(), 0u);
}
