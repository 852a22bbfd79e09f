#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** A message channel to a DSP that runs elsewhere. The system declares it for the
    remote variant of the editor/processor protocol but never installs one: an
    implementation must deliver whole messages and report refusal rather than block. */
class RemoteConnection
{
public:
    virtual ~RemoteConnection() = default;

    /** True when the message was accepted. */
    virtual bool send (int code, const juce::var& payload) = 0;

    /** True when a message was taken. */
    virtual bool receive (int& code, juce::var& payload) = 0;
};

/** The DSP side of the processor as the editor sees it: named data slots and the
    remote message handler. */
class AudioProcessorRemoteDSP
{
public:
    /** One named data slot; only slots of kind 0 are kept. */
    struct DataSlot
    {
        int kind = 0;
        juce::String name;
        int first = 0;
        int second = 0;
    };

    virtual ~AudioProcessorRemoteDSP() = default;

    virtual juce::int64 getSizeHint() = 0;
    virtual void setRemoteConnection (RemoteConnection* connection) = 0;

    virtual int getNumDataSlots() { return 0; }
    virtual juce::String getDataSlotName (int) { return {}; }
    virtual double getDataSlotNumber (int) { return 0.0; }
    virtual void setDataSlotNumber (int, double) {}

    /** Handles one remote message; code and payload may be replaced by a reply. */
    virtual bool handleMessage (int& code, juce::var& payload) = 0;

    virtual juce::String getDataSlotText (int, float value) { return juce::String ((double) value); }

    virtual bool getDataSlotNumberFromText (int, const juce::String& text, float& value)
    {
        value = (float) text.getDoubleValue();
        return true;
    }

    virtual int getDataSlotSteps (int) { return -1; }
    virtual int getDataSlotKind (int) { return 0; }
};
