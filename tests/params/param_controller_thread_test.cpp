/*
 * Stress test that drives one ParamController from three threads at once. A host thread writes
 * normalised values and sometimes saves state, an editor thread runs gestures, undo, redo and A/B
 * switches, and an audio thread polls display values and change bits until it is told to stop.
 * After all three join, the test checks that the undo history stays bounded and that every
 * parameter's normalised value is still inside 0..1.
 */
#include "params/ParamController.h"
#include "params/SharedSettings.h"

#include "tests/params/maker_folder_support.h"
#include "tests/params/product_params_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace product_params;

namespace
{
class ParamControllerThreadTest : public FreshHomeTest
{
protected:
    // Order matters here: shared settings are freed first, and only then does the base class
    // restore HOME and delete the temporary home folder.
    void TearDown() override
    {
        SharedSettings::free();
        FreshHomeTest::TearDown();
    }
};

// Gives a repeatable test value in 0..1. (step*7 + index*13) mod 101 gives 0..100, which is then
// divided by 100. For example, step 3 and index 1 give (21+13)%101 = 34, so 0.34.
float wave (int step, int index)
{
    return (float) ((step * 7 + index * 13) % 101) / 100.0f;
}
} // namespace

// The host sets parameters from its own thread, the editor edits them (with gestures,
// undo and redo) on the message thread, and the audio thread takes values and clears
// change bits without any lock. Run under ThreadSanitizer this must stay race-free.
TEST_F (ParamControllerThreadTest, HostEditorAndAudioThreadsShareTheParameters)
{
    // Freed up front as well, so the controller built next loads its settings from this test's
    // fresh home folder.
    SharedSettings::free();
    ParamController controller (makeProductParamManager(), "VBK KEL LustreEQ.conf");
    constexpr int rounds = 3000;
    std::atomic<bool> running { true };

    std::thread host ([&] {
        for (int step = 0; step < rounds; ++step)
        {
            // step % parameterCount walks every index in turn and keeps it valid.
            controller.setParameterNormalised (step % parameterCount, wave (step, 1));

            // Steps 0, 500, ..., 2500 each serialise the whole state, six snapshots in all, while
            // the other threads keep writing.
            if (step % 500 == 0)
            {
                juce::XmlElement state ("Vennbrook");
                controller.writeState (state);
            }
        }
    });

    std::thread editor ([&] {
        for (int step = 0; step < rounds; ++step)
        {
            // The editor moves in strides of five, wrapped by parameterCount, so it does not
            // follow the host's order.
            const int index = (step * 5) % parameterCount;

            if (step % 50 == 0)
                controller.beginGesture (index);

            controller.setParameterFromEditor (index, wave (step, 2));

            // Closes the gesture opened ten steps earlier on the same index. At step 60, (60-10)*5
            // % parameterCount is the index that was opened at step 50.
            if (step % 50 == 10)
                controller.endGesture ((step - 10) * 5 % parameterCount);

            // Undo, redo and A/B switches run at unrelated periods (97, 131, 200 and 100), so they
            // land inside open gestures and between each other.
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

    std::thread audio ([&] {
        double sum = 0.0;

        while (running.load())
        {
            controller.takeDisplayValue (eqModel);

            // The display and int values are read only for parameters whose engine bit this pass
            // has just cleared.
            for (int i = 0; i < parameterCount; ++i)
                if (controller.testAndClearChanged (i, Parameter::changedEngine))
                    sum += controller.getDisplayValue (i) + controller.getValueAsInt (i);

            sum += controller.getDataString ("CUSTOM_MODEL_American_EXPRESSION").length();
            controller.markChanged (outGain, Parameter::changedEditor);
        }

        // The sum exists only to use the reads; a finite result is all that is checked.
        EXPECT_TRUE (std::isfinite (sum));
    });

    host.join();
    editor.join();
    // Cleared only after both writers have joined, so the audio thread is reading during every
    // write.
    running = false;
    audio.join();

    // However many edits the editor made, undo and redo together may hold at most 255 entries.
    EXPECT_LE (controller.getUndoHistory().undoCount() + controller.getUndoHistory().redoCount(), 255);

    for (int i = 0; i < parameterCount; ++i)
    {
        const auto& p = controller.getParamManager().getParam (i);
        EXPECT_GE (p.getNormalisedValue(), 0.0f);
        EXPECT_LE (p.getNormalisedValue(), 1.0f);
    }
}
