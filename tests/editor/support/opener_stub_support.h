#pragma once

// A stand-in xdg-open put first on PATH while it lives: each call appends one
// line to a log under the test's HOME (a FreshHomeTest's) with its process id, its argument count and its
// arguments, so tests read exactly what the desktop would have been handed.

#include "tests/gui/support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

class OpenerStub
{
public:
    OpenerStub()
    {
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        EXPECT_TRUE (home.getFullPathName().contains ("lustre-test-home")) << "tests must run with a temporary HOME";

        log = home.getChildFile ("opened.log");
        const auto bin = home.getChildFile ("bin");
        bin.createDirectory();
        const auto stub = bin.getChildFile ("xdg-open");
        stub.replaceWithText ("#!/bin/sh\nprintf '%s\\t%s\\t%s\\n' \"$$\" \"$#\" \"$*\" >> \"$HOME/opened.log\"\n",
                              false, false, "\n");
        stub.setExecutePermission (true);
        if (const char* path = std::getenv ("PATH"))
            previousPath = path;

        setenv ("PATH", (bin.getFullPathName() + ":/usr/bin:/bin").toRawUTF8(), 1);
    }

    ~OpenerStub() { setenv ("PATH", previousPath.c_str(), 1); }

    struct Call
    {
        juce::String pid, argumentCount, arguments;
    };

    std::vector<Call> calls() const
    {
        std::vector<Call> result;

        for (const auto& line : juce::StringArray::fromLines (log.loadFileAsString().trimEnd()))
        {
            const auto fields = juce::StringArray::fromTokens (line, "\t", {});
            result.push_back ({ fields[0], fields[1], fields.size() > 2 ? fields[2] : juce::String() });
        }

        return result;
    }

    bool waitForCalls (size_t count, int timeoutMs = 5000) const
    {
        return GuiTestSupport::pumpMessagesUntil ([&] { return calls().size() >= count; }, timeoutMs);
    }

    const juce::File& getLog() const { return log; }

private:
    juce::File log;
    std::string previousPath;
};
