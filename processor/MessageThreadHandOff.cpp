/*
 * Wraps a std::function in a juce::AsyncUpdater, so requests that arrive before the message thread
 * gets to it run the job once.
 */
#include "processor/MessageThreadHandOff.h"

MessageThreadHandOff::MessageThreadHandOff (std::function<void()> jobToRun) : job (std::move (jobToRun)) {}

// Cancelling here stops a queued update from running the job after this object is gone.
MessageThreadHandOff::~MessageThreadHandOff() { cancelPendingUpdate(); }

void MessageThreadHandOff::request()
{
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        triggerAsyncUpdate();
}

void MessageThreadHandOff::cancel() { cancelPendingUpdate(); }

void MessageThreadHandOff::handleAsyncUpdate()
{
    if (job)
        job();
}
