#pragma once

#include "processor/DataInterface.h"

#include <atomic>
#include <functional>

// A DataInterface whose six values come from a callback and which records where
// they were read: never while a fake audio frame is running.
class RecordingDataInterface : public DataInterface
{
public:
    explicit RecordingDataInterface (const juce::CriticalSection& lock) : DataInterface (lock, {}) {}

    juce::var getDataValue (int index) override
    {
        if (inFrame.load())
            readDuringFrame.store (true);
        ++reads;
        return valueFor ? valueFor (index) : juce::var (index * 10);
    }

    void setDataValue (int index, const juce::var& value) override
    {
        lastSetIndex = index;
        lastSetValue = value;
    }

    std::function<juce::var (int)> valueFor;
    std::atomic<bool> inFrame { false };
    std::atomic<bool> readDuringFrame { false };
    std::atomic<int> reads { 0 };
    int lastSetIndex = -1;
    juce::var lastSetValue;
};
