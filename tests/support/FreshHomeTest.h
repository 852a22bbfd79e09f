#pragma once

// The fixture for every test that touches the user's folders: HOME points at a new,
// empty temporary folder for the length of one test, so the maker's folder is always
// fresh and never the real user's (also when a test binary runs by hand, outside the
// test runner's own temporary HOME). No settings tree stays loaded across tests.

#include "params/settings/SharedSettings.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

class FreshHomeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const char* old = std::getenv ("HOME"))
            previousHome = old;
        // mkdtemp creates the folder atomically: tests running side by side never share one.
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("lustre-test-home.XXXXXX")
                           .getFullPathName()
                           .toStdString();
        ASSERT_NE (mkdtemp (pattern.data()), nullptr);
        home = juce::File (pattern);
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_CONFIG_HOME");
        SharedSettings::free();
    }

    void TearDown() override
    {
        SharedSettings::free();
        setenv ("HOME", previousHome.c_str(), 1);
        home.deleteRecursively();
    }

    juce::File makerFolder() const { return home.getChildFile (".config/Vennbrook Works"); }

    static juce::String readBytes (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()), (int) block.getSize());
    }

    juce::File home;
    std::string previousHome;
};
