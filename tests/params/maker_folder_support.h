#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// Points HOME at a fresh temporary folder for one test, so the maker's folder of a
// test is always new and never the real user's (also when the binary runs directly).
class FreshHomeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const char* old = std::getenv ("HOME"))
            previousHome = old;
        home = juce::File::createTempFile ("home");
        ASSERT_TRUE (home.createDirectory());
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_CONFIG_HOME");
    }

    void TearDown() override
    {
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
