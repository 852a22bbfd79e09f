#pragma once

#include "processor/AudioProcessorRemoteDSP.h"

#include <array>
#include <atomic>

/** A message code of four characters, the first in the most significant byte. */
constexpr int makeDataMessageCode (char a, char b, char c, char d)
{
    return (int) (((juce::uint32) (juce::uint8) a << 24) | ((juce::uint32) (juce::uint8) b << 16)
                  | ((juce::uint32) (juce::uint8) c << 8) | (juce::uint32) (juce::uint8) d);
}

/** The product's data values by index, as the editor asks for them. */
namespace DataValue
{
enum Index : int
{
    monoFlag = 0,   ///< bool: the input is mono
    bypassedFlag,   ///< bool: bypassed by the host or the Bypass parameter
    heldPeak,   ///< double: the largest absolute output sample since it was cleared
    outStageLevel,   ///< double 0..1: how hard the OUT stage works (0 while Linear)
    eqSatLevel,   ///< double 0..1: how hard EQ saturation works (0 while off)
    engineMessage,   ///< text: the custom model's expression error (void when none)
    count,

    /** The one value the editor writes (sendDataValue): writing it clears the held peak. */
    heldPeakReset = 0
};
}

/** The channel through which the editor reads values only the audio side knows
    (meters, held peak, flags, the engine message) and resets the held peak.

    The editor works by request and reply. A request is answered either on the audio
    thread between two frames (serviceRequests), or on the editor's thread while it
    holds the processor's callback lock, so values are never read during a frame. */
class DataInterface : public AudioProcessorRemoteDSP
{
public:
    static constexpr int numDataValues = DataValue::count;

    static constexpr int controlCode = makeDataMessageCode ('c', 't', 'r', '0');   ///< set a value: [index, value]
    static constexpr int requestCode = makeDataMessageCode ('r', 'e', 'q', '0');   ///< request values: [index, ...]
    static constexpr int replyCode = makeDataMessageCode ('r', 'e', 'p', '0');   ///< reply: [index, value, ...]

    DataInterface (const juce::CriticalSection& callbackLock, const std::vector<DataSlot>& dataSlots);
    ~DataInterface() override = default;

    // AudioProcessorRemoteDSP
    juce::int64 getSizeHint() override { return sizeHint; }
    void setRemoteConnection (RemoteConnection* connection) override;
    int getNumDataSlots() override { return (int) namedSlots.size(); }
    juce::String getDataSlotName (int index) override;
    bool handleMessage (int& code, juce::var& payload) override;

    /** The product's values by index; a void var means "nothing to report". */
    virtual juce::var getDataValue (int index);
    virtual void setDataValue (int index, const juce::var& value);

    bool hasRemoteConnection() const noexcept { return remote.load() != nullptr; }

    // Editor side -------------------------------------------------------------
    /** Clears changed bit index, asks for the value and returns the previous request flag. */
    int requestDataValue (int index);

    /** Collects the answers to the pending requests. False only on the remote path
        when no message was waiting. */
    bool pollReplies();

    /** Clears every changed bit; on the remote path sends the pending requests. */
    bool sendRequests();

    /** Sets data value DataValue::heldPeakReset. */
    void sendDataValue (const juce::var& value);

    bool isValueChanged (int index) const noexcept;
    juce::var getCachedValue (int index) const;

    // Audio side --------------------------------------------------------------
    /** Called after every audio frame: answers the editor when it is waiting. */
    void serviceRequests();

    /** Answers every set request flag exactly once. */
    void refreshRequestedValues();

private:
    static bool isValidIndex (int index) noexcept { return index >= 0 && index < numDataValues; }
    bool takeRequest (int index) noexcept;
    void storeAnswer (int index, const juce::var& value);

    bool pollLocal();
    bool pollRemote();

    const juce::CriticalSection& callbackLock;
    std::array<juce::var, numDataValues> cachedValues;
    std::array<std::atomic<int>, numDataValues> requestFlags {};
    std::atomic<juce::uint32> changedBits { 0 };
    juce::CriticalSection remoteLock;
    std::atomic<RemoteConnection*> remote { nullptr };
    const juce::int64 sizeHint = 8192;
    std::vector<DataSlot> namedSlots;

    std::atomic<bool> requestPending { false };
    juce::WaitableEvent requestTaken;
    juce::WaitableEvent requestServed;

    JUCE_DECLARE_NON_COPYABLE (DataInterface)
};
