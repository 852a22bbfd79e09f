// Preset work on one thread while others read data strings, change parameters or save
// presets: no torn reads, no deadlock (run under ThreadSanitizer as well).

#include "params/presets/ParamManager.h"
#include "params/settings/SharedSettings.h"
#include "tests/params/product_params_support.h"
#include "tests/support/FreshHomeTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace product_params;
using PresetThreadsTest = FreshHomeTest;

namespace
{
const juce::String settingsName ("VBK KEL LustreEQ.conf");
const juce::String modelKey ("CUSTOM_MODEL_German_EXPRESSION");
}

TEST_F (PresetThreadsTest, DataStringsReadWhilePresetsChangeThem)
{
    juce::CriticalSection parameterLock;
    auto manager = makeProductParamManager();
    manager->setParameterLock (parameterLock);

    const juce::String first ("f*1"), second ("f*2");
    {
        const juce::ScopedLock lock (parameterLock);
        manager->mergeDataStrings ({ { modelKey, first } });
        manager->copyAToB();
        manager->mergeDataStrings ({ { modelKey, second } });
    }

    std::atomic<bool> done { false };
    std::atomic<int> badReads { 0 };
    // The engine delivery reads the data strings without the parameter lock.
    std::thread reader (
        [&]
        {
            while (! done)
            {
                const auto text = manager->getDataString (modelKey);
                if (text != first && text != second)
                    ++badReads;
            }
        });

    for (int i = 0; i < 300; ++i)
    {
        const juce::ScopedLock lock (parameterLock);
        manager->switchAB ((i % 2) == 0);
    }
    done = true;
    reader.join();
    EXPECT_EQ (badReads.load(), 0);
}

TEST_F (PresetThreadsTest, SavesAndParameterChangesRunTogether)
{
    juce::CriticalSection parameterLock;
    auto manager = makeProductParamManager();
    manager->setParameterLock (parameterLock);

    std::atomic<bool> done { false };
    // A host automating a parameter takes the parameter lock for every change.
    std::thread host (
        [&]
        {
            for (int i = 0; ! done; ++i)
            {
                const juce::ScopedLock lock (parameterLock);
                manager->getParam (outGain).setValue ((i % 36) - 18.0, false);
            }
        });
    // Another instance in the process writes settings meanwhile.
    std::thread settings (
        [&]
        {
            for (int i = 0; i < 20; ++i)
                SharedSettings::store (settingsName, "ui_scale", "value", juce::String (i));
        });

    for (int slot = 20; slot < 30; ++slot)
        EXPECT_TRUE (manager->saveAsUserPreset (settingsName, slot, "P" + juce::String (slot)));
    settings.join();
    done = true;
    host.join();

    EXPECT_EQ (manager->findFreeUserSlot (settingsName), -1);
    SharedSettings::reloadIfChanged (settingsName);
    juce::String value;
    EXPECT_TRUE (SharedSettings::lookup (settingsName, "ui_scale", "value", {}, value));
    EXPECT_EQ (value, "19");
}
