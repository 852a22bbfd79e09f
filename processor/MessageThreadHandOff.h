#pragma once

#include <juce_events/juce_events.h>

#include <functional>

// Runs a job on the message thread soon after it was asked for. Asking posts a
// message, which may allocate: never ask from the audio callback. Without a message
// manager (command-line tools, tests without one) asking does nothing.
class MessageThreadHandOff : private juce::AsyncUpdater
{
public:
    explicit MessageThreadHandOff (std::function<void()> jobToRun);
    ~MessageThreadHandOff() override;

    void request();
    // Drops a request that has not run yet; the owner calls it before it starts
    // to take itself apart.
    void cancel();

private:
    void handleAsyncUpdate() override;

    std::function<void()> job;
};
