#include "params/control/ParamController.h"
#include "params/settings/SharedSettings.h"

#include "tests/params/product_params_support.h"
#include "tests/support/FreshHomeTest.h"
#include "tests/support/SleepingThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

using namespace product_params;

namespace
{
class ParamControllerThreadTest : public FreshHomeTest
{
protected:
    void TearDown() override
    {
        SharedSettings::free();
        FreshHomeTest::TearDown();
    }
};

float wave (int step, int index) { return (float) ((step * 7 + index * 13) % 101) / 100.0f; }

const juce::String settingsName ("VBK KEL LustreEQ.conf");
constexpr int userSlot = 20;
// Bound of every wait below, so a failing build ends the test instead of hanging it.
constexpr int waitBoundMs = 10000;

// Holds the settings-file lock on a thread of its own from its start until released.
class FileLockHolder
{
public:
    FileLockHolder()
        : thread (
            [this]
            {
                const juce::ScopedLock fileLock (SharedSettings::getFileLock());
                taken.signal();
                released.wait (waitBoundMs);
            })
    {
    }

    ~FileLockHolder()
    {
        release();
        thread.join();
    }

    bool waitUntilTaken() { return taken.wait (waitBoundMs); }
    void release() { released.signal(); }

private:
    juce::WaitableEvent taken, released;
    std::thread thread;
};

struct FileStepOutcome
{
    bool hostChangedParameter = false;   // while the operation waited for the file
    bool operationWaitedMeanwhile = false;
};

// Another thread holds the settings-file lock, so the operation, started on a thread
// of its own, stops in its file step. Meanwhile this thread, once the operation has
// done the bank work before that step (reachedFileStep, checked under the parameter
// lock), acts as a host automating a parameter.
FileStepOutcome runWithFileLockHeldElsewhere (ParamController& controller, const std::function<void()>& operation,
                                              const std::function<bool()>& reachedFileStep, float hostValue)
{
    FileLockHolder fileHolder;
    FileStepOutcome outcome;
    std::atomic<bool> operationDone { false };
    std::thread worker;

    if (fileHolder.waitUntilTaken())
    {
        worker = std::thread (
            [&]
            {
                operation();
                operationDone = true;
            });

        bool inFileStep = false;
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) waitBoundMs;

        while (! inFileStep && juce::Time::getMillisecondCounter() < deadline)
        {
            {
                const juce::ScopedTryLock lock (controller.getLock());
                inFileStep = lock.isLocked() && reachedFileStep();
            }
            if (! inFileStep)
                juce::Thread::sleep (1);
        }

        if (inFileStep)
        {
            controller.setParameterNormalised (outGain, hostValue);
            outcome.hostChangedParameter =
                controller.getParamManager().getParam (outGain).getNormalisedValue() == hostValue;
            outcome.operationWaitedMeanwhile = ! operationDone.load();
        }
    }

    fileHolder.release();
    if (worker.joinable())
        worker.join();
    return outcome;
}

// A parameter whose value text, once armed, stops the thread that asks for it (the
// thread writing the state) until the test lets it go.
class PausingParameter : public Parameter
{
public:
    PausingParameter() : Parameter ("pauseParam", "Pause", "", 0.0, 1.0, 0.5, 2, "", 0) {}

    juce::String valueToText (double x) const override
    {
        if (armed.exchange (false))
        {
            reached.signal();
            release.wait (waitBoundMs);
        }
        return Parameter::valueToText (x);
    }

    mutable std::atomic<bool> armed { false };
    mutable juce::WaitableEvent reached, release;
};

class PresetFileStepTest : public ParamControllerThreadTest
{
protected:
    void SetUp() override
    {
        ParamControllerThreadTest::SetUp();
        SharedSettings::free();
        controller = std::make_unique<ParamController> (makeProductParamManager(), settingsName);
        controller->saveAsUserPreset (userSlot, "Mine");
        savedValue = outGainValue();
        controller->setParameterFromEditor (outGain, 0.25);
        editedValue = outGainValue();
    }

    void TearDown() override
    {
        controller.reset();
        ParamControllerThreadTest::TearDown();
    }

    double outGainValue() const { return controller->getParamManager().getParam (outGain).getValue(); }

    // The value of OUT Gain in the user preset as the settings file holds it.
    double outGainInFile() const
    {
        auto reader = makeProductParamManager();
        reader->loadUserPresets (settingsName);
        return reader->getSlot (userSlot).getValue (outGain);
    }

    std::unique_ptr<ParamController> controller;
    double savedValue = 0.0;
    double editedValue = 0.0;
};
}   // namespace

// The host sets parameters from its own thread, the editor edits them (with gestures,
// undo and redo) on the message thread, and the audio thread takes values and clears
// change bits without any lock. Run under ThreadSanitizer this must stay race-free.
TEST_F (ParamControllerThreadTest, HostEditorAndAudioThreadsShareTheParameters)
{
    SharedSettings::free();
    ParamController controller (makeProductParamManager(), "VBK KEL LustreEQ.conf");
    constexpr int rounds = 3000;
    std::atomic<bool> running { true };

    std::thread host (
        [&]
        {
            for (int step = 0; step < rounds; ++step)
            {
                controller.setParameterNormalised (step % parameterCount, wave (step, 1));

                if (step % 500 == 0)
                {
                    juce::XmlElement state ("Vennbrook");
                    controller.writeState (state);
                }
            }
        });

    std::thread editor (
        [&]
        {
            for (int step = 0; step < rounds; ++step)
            {
                const int index = (step * 5) % parameterCount;

                if (step % 50 == 0)
                    controller.beginGesture (index);

                controller.setParameterFromEditor (index, wave (step, 2));

                if (step % 50 == 10)
                    controller.endGesture ((step - 10) * 5 % parameterCount);

                if (step % 97 == 0)
                    controller.undo();
                if (step % 131 == 0)
                    controller.redo();
                if (step % 200 == 0)
                    controller.switchToB();
                if (step % 200 == 100)
                    controller.switchToA();

                controller.getABEqual();
                controller.getPresetModified();

                if (controller.takeUndoChanged())
                    controller.getUndoText();
            }
        });

    std::thread audio (
        [&]
        {
            double sum = 0.0;

            while (running.load())
            {
                controller.takeDisplayValue (eqModel);

                for (int i = 0; i < parameterCount; ++i)
                    if (controller.testAndClearChanged (i, Parameter::changedEngine))
                        sum += controller.getDisplayValue (i) + controller.getValueAsInt (i);

                sum += controller.getDataString ("CUSTOM_MODEL_American_EXPRESSION").length();
                controller.markChanged (outGain, Parameter::changedEditor);
            }

            EXPECT_TRUE (std::isfinite (sum));
        });

    host.join();
    editor.join();
    running = false;
    audio.join();

    EXPECT_LE (controller.getUndoHistory().undoCount() + controller.getUndoHistory().redoCount(), 255);

    for (int i = 0; i < parameterCount; ++i)
    {
        const auto& p = controller.getParamManager().getParam (i);
        EXPECT_GE (p.getNormalisedValue(), 0.0f);
        EXPECT_LE (p.getNormalisedValue(), 1.0f);
    }
}

// A preset save captures the preset under the parameter lock and writes the file
// without it: host automation goes on while the save waits for the file, and the
// preset stays marked modified because of that change.
TEST_F (PresetFileStepTest, SaveDoesNotHoldTheParameterLockDuringTheFileWrite)
{
    ASSERT_EQ (controller->getParamManager().getCurrentSlot(), userSlot);
    ASSERT_NE (editedValue, savedValue);

    const auto outcome = runWithFileLockHeldElsewhere (
        *controller, [this] { controller->saveCurrentPreset(); },
        [this] { return controller->getParamManager().getSlot (userSlot).getValue (outGain) == editedValue; }, 0.75f);

    EXPECT_TRUE (outcome.hostChangedParameter);
    EXPECT_TRUE (outcome.operationWaitedMeanwhile);
    EXPECT_EQ (outGainInFile(), editedValue);
    EXPECT_TRUE (controller->getPresetModified());
}

// Reverting reads the file without the parameter lock; its undo entry holds the state
// it replaced, recorded in the same hold of the lock as the revert's first bank work.
TEST_F (PresetFileStepTest, RevertDoesNotHoldTheParameterLockWhileReadingTheFile)
{
    const int entriesBefore = controller->getUndoHistory().undoCount();

    const auto outcome = runWithFileLockHeldElsewhere (
        *controller, [this] { controller->revertCurrentPreset(); },
        [&] { return controller->getUndoHistory().undoCount() == entriesBefore + 1; }, 0.75f);

    EXPECT_TRUE (outcome.hostChangedParameter);
    EXPECT_TRUE (outcome.operationWaitedMeanwhile);
    EXPECT_EQ (outGainValue(), savedValue);
    EXPECT_FALSE (controller->getPresetModified());

    ASSERT_TRUE (controller->undo());
    EXPECT_EQ (outGainValue(), editedValue);
}

// Host automation reaches the controller on the audio thread, which must not wait
// while a host save builds the state's XML: the save holds the parameter lock only
// to copy the state, and writes what it copied.
TEST_F (ParamControllerThreadTest, AutomationDoesNotWaitForTheStateBeingWritten)
{
    SharedSettings::free();
    auto manager = makeProductParamManager();
    auto* pausing = new PausingParameter();
    manager->setParam (autoGain, std::unique_ptr<Parameter> (pausing));
    ParamController controller (std::move (manager), settingsName);
    controller.setParameterNormalised (outGain, 0.75f);
    const auto before = controller.getParamManager().getParam (outGain).getNormalisedValue();
    const auto automated = 0.25f;

    pausing->armed = true;
    juce::XmlElement state ("Vennbrook");
    std::thread saver ([&] { controller.writeState (state); });
    ASSERT_TRUE (pausing->reached.wait (waitBoundMs));

    juce::WaitableEvent automationDone;
    std::thread audio (
        [&]
        {
            controller.setParameterNormalised (outGain, automated);
            automationDone.signal();
        });
    const auto setWhileWriting = automationDone.wait (waitBoundMs);

    pausing->release.signal();
    saver.join();
    audio.join();

    EXPECT_TRUE (setWhileWriting);
    // The state holds what was copied before the automation came.
    const auto& outGainParameter = controller.getParamManager().getParam (outGain);
    EXPECT_EQ (state.getStringAttribute (outGainParameter.getID()),
               outGainParameter.valueToText (outGainParameter.normalisedToValue (before)));
    EXPECT_EQ (outGainParameter.getNormalisedValue(), automated);
}

// The host chooses a program and automates it on its own thread while the user's Save
// As has begun: the preset the save moves away from is the one whose values it wrote,
// so Undo leads back to those values, and the host's automation is not thrown away.
TEST_F (ParamControllerThreadTest, SaveAsLeavesThePresetWhoseValuesItWrote)
{
    SharedSettings::free();
    std::atomic<bool> armed { false };
    std::function<void()> onFirstStamp;
    // The save's first undo stamp is taken under the parameter lock, before the file.
    ParamController controller (makeProductParamManager(), settingsName,
                                [&]
                                {
                                    if (armed.exchange (false))
                                        onFirstStamp();
                                    return juce::Time::getMillisecondCounter();
                                });
    controller.selectPreset (3);
    controller.setParameterFromEditor (outGain, 0.25);
    const auto userValue = controller.getParamManager().getParam (outGain).getValue();

    // There the settings file is taken from the save, and the host waits for the lock
    // the save holds: it comes in once the save lets go of it, before the file is free.
    juce::WaitableEvent hostDone;
    std::optional<FileLockHolder> fileHolder;
    std::thread host;
    onFirstStamp = [&]
    {
        fileHolder.emplace().waitUntilTaken();
        host = std::thread (
            [&]
            {
                controller.selectPresetIfExists (5);
                controller.setParameterNormalised (outGain, 0.75f);
                hostDone.signal();
            });
    };

    armed = true;
    std::thread user ([&] { controller.saveAsUserPreset (userSlot, "Mine"); });
    EXPECT_TRUE (hostDone.wait (waitBoundMs));
    if (fileHolder)
        fileHolder->release();
    user.join();
    if (host.joinable())
        host.join();

    const auto& manager = controller.getParamManager();
    ASSERT_EQ (manager.getCurrentSlot(), userSlot);
    const auto savedValue = manager.getSlot (userSlot).getValue (outGain);
    EXPECT_EQ (savedValue, userValue);

    // Back to the preset left, then to the edits it held when they were saved.
    ASSERT_TRUE (controller.undo());
    EXPECT_EQ (manager.getCurrentSlot(), 3);
    ASSERT_TRUE (controller.undo());
    EXPECT_EQ (manager.getParam (outGain).getValue(), savedValue);
    EXPECT_NE (manager.getSlot (5).getValue (outGain), manager.getStoredSlot (5).getValue (outGain));
}

namespace
{
// The user's operation runs on a thread of its own while the settings file is held
// elsewhere; once it waits for the file, this thread makes the host's call.
void runHostCallWhileWaitingForFile (const std::function<void()>& operation, const std::function<void()>& hostCall)
{
    FileLockHolder fileHolder;
    ASSERT_TRUE (fileHolder.waitUntilTaken());

    std::atomic<pid_t> userThread { 0 };
    std::thread user (
        [&]
        {
            userThread = SleepingThread::currentId();
            operation();
        });
    SleepingThread::waitUntilSleeping (userThread, waitBoundMs);

    hostCall();
    fileHolder.release();
    user.join();
}
}   // namespace

// The same with the Default overwritten, the host coming in while the save waits for
// the settings file before its first bank work.
TEST_F (ParamControllerThreadTest, OverwriteDefaultLeavesThePresetWhoseValuesItWrote)
{
    SharedSettings::free();
    ParamController controller (makeProductParamManager(), settingsName);
    controller.selectPreset (3);
    controller.setParameterFromEditor (outGain, 0.25);

    runHostCallWhileWaitingForFile ([&] { controller.overwriteDefaultPreset(); },
                                    [&]
                                    {
                                        controller.selectPresetIfExists (5);
                                        controller.setParameterNormalised (outGain, 0.75f);
                                    });

    const auto& manager = controller.getParamManager();
    ASSERT_EQ (manager.getCurrentSlot(), 0);
    const auto savedValue = manager.getSlot (0).getValue (outGain);

    ASSERT_TRUE (controller.undo());
    EXPECT_EQ (manager.getCurrentSlot(), 5);
    EXPECT_EQ (manager.getParam (outGain).getValue(), savedValue);
}

// The host chooses another program while the user's delete of a user preset waits for
// the settings file: the preset goes, the host's program stays, and no undo step leads
// back into the deleted preset.
TEST_F (ParamControllerThreadTest, DeleteLeavesNoUndoStepIntoThePresetWhenTheHostMovedAway)
{
    SharedSettings::free();
    ParamController controller (makeProductParamManager(), settingsName);
    controller.saveAsUserPreset (userSlot, "Mine");
    controller.setParameterFromEditor (outGain, 0.25);

    runHostCallWhileWaitingForFile ([&] { controller.deleteCurrentUserPreset(); },
                                    [&] { controller.selectPresetIfExists (5); });

    const auto& manager = controller.getParamManager();
    EXPECT_EQ (manager.getCurrentSlot(), 5);
    EXPECT_FALSE (manager.slotExists (userSlot));

    while (controller.undo())
        EXPECT_NE (manager.getCurrentSlot(), userSlot);
    EXPECT_EQ (manager.getCurrentSlot(), 0);
}

// The host chooses a program holding edits while the user's revert, or revert to the
// Default, reads or writes the settings file: that program stays marked modified.
TEST_F (ParamControllerThreadTest, RevertKeepsTheModifiedMarkOfAProgramTheHostChose)
{
    SharedSettings::free();
    ParamController controller (makeProductParamManager(), settingsName);
    controller.saveAsUserPreset (userSlot, "Mine");

    const std::vector<std::pair<const char*, std::function<void()>>> reverts {
        { "revert", [&] { controller.revertCurrentPreset(); } },
        { "revert to the Default", [&] { controller.revertDefaultPreset(); } },
    };

    for (const auto& [name, revert] : reverts)
    {
        SCOPED_TRACE (name);
        controller.selectPreset (5);
        controller.setParameterFromEditor (outGain, 0.75);
        controller.selectPreset (userSlot);
        controller.setParameterFromEditor (outGain, 0.25);

        runHostCallWhileWaitingForFile (revert, [&] { controller.selectPresetIfExists (5); });

        EXPECT_EQ (controller.getParamManager().getCurrentSlot(), 5);
        EXPECT_TRUE (controller.getParamManager().isCurrentPresetModified());
        EXPECT_TRUE (controller.getPresetModified());
    }
}

namespace
{
// A parameter outside the reset group whose flags, once armed, call the hook on the
// thread that reads them.
class FlagsHookParameter : public Parameter
{
public:
    FlagsHookParameter() : Parameter ("flagsHookParam", "Flags Hook", "", 0.0, 1.0, 0.0, 0, "", 0) {}

    uint32_t getFlags() const override
    {
        if (armed.exchange (false))
            onRead();
        return Parameter::getFlags();
    }

    mutable std::atomic<bool> armed { false };
    std::function<void()> onRead;
};
}   // namespace

// The host chooses a program on its own thread while the user resets the group of
// parameters (Alt-click on Bypass): the reset stays in the preset it was made in, and
// the host's program keeps its values.
TEST_F (ParamControllerThreadTest, AResetOfTheGroupLeavesTheProgramTheHostChoseAlone)
{
    SharedSettings::free();
    auto manager = makeProductParamManager();
    auto* hook = new FlagsHookParameter();
    // Between the group's parameters: the reset reads its flags on the way.
    manager->setParam (eqSat, std::unique_ptr<Parameter> (hook));
    juce::uint32 now = 5000;
    ParamController controller (std::move (manager), settingsName, [&now] { return now; });
    const auto& params = controller.getParamManager();
    const auto normalised = [&] (int index) { return params.getParam (index).getNormalisedValue(); };

    controller.selectPreset (5);
    controller.setParameterFromEditor (outGain, 0.75);
    controller.selectPreset (3);
    controller.setParameterFromEditor (lowBandGain, 0.75);
    controller.setParameterFromEditor (outGain, 0.25);
    now += 5000;   // the reset is a step of its own

    // There the host comes in; it is let go once its call is made or waits for the lock.
    std::atomic<pid_t> hostThread { 0 };
    std::atomic<bool> hostDone { false };
    std::thread host;
    hook->onRead = [&]
    {
        host = std::thread (
            [&]
            {
                hostThread = SleepingThread::currentId();
                controller.selectPresetIfExists (5);
                hostDone = true;
            });
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) waitBoundMs;
        while (! hostDone.load() && ! (hostThread.load() != 0 && SleepingThread::isSleeping (hostThread.load()))
               && juce::Time::getMillisecondCounter() < deadline)
            std::this_thread::yield();
    };
    hook->armed = true;
    controller.resetFlaggedToDefault();
    if (host.joinable())
        host.join();
    ASSERT_FALSE (hook->armed.load());

    EXPECT_EQ (params.getCurrentSlot(), 5);
    EXPECT_EQ (normalised (outGain), 0.75f);

    // Back to the reset preset, then to its values before the reset.
    ASSERT_TRUE (controller.undo());
    EXPECT_EQ (params.getCurrentSlot(), 3);
    for (const int index : { lowBandGain, outGain })
        EXPECT_EQ (params.getParam (index).getValue(), params.getParam (index).getDefault()) << index;
    ASSERT_TRUE (controller.undo());
    EXPECT_EQ (normalised (lowBandGain), 0.75f);
    EXPECT_EQ (normalised (outGain), 0.25f);
}
