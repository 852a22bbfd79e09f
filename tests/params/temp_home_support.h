#pragma once

// A fixture for tests that write the maker's data folder. They run only with HOME set
// to a temporary folder (the test runner's wrapper makes one per test process), and
// each starts without the folder and without a loaded settings tree, so tests of one
// binary may also run together in one process.

#include "params/MakerData.h"
#include "params/SharedSettings.h"

#include <gtest/gtest.h>

class TemporaryHomeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        if (! home.getFileName().startsWith ("lustre-test-home"))
            GTEST_SKIP() << "writes the maker's folder: run with a temporary HOME (tools/run-with-temp-home.sh)";

        juce::File (getMakerDataPath ({})).deleteRecursively();
        SharedSettings::free();
    }

    void TearDown() override { SharedSettings::free(); }
};
