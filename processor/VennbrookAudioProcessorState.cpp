// The host state chunk: JUCE's packed XML form ("VC2!", 32-bit little-endian
// length, UTF-8 XML, a zero byte) of the parameter model, the undo history, the
// version text and the processor's "param" element with the instance name.
#include "processor/VennbrookAudioProcessor.h"

#include "params/settings/MakerData.h"
#include "params/settings/ValidUtf8.h"

namespace
{
constexpr juce::uint32 stateMagic = 0x21324356;   // "VC2!"
constexpr int stateHeaderSize = 8;

juce::String stateRootTag() { return juce::String (VennbrookAudioProcessor::productName).removeCharacters (" "); }

// The XML text of a chunk, as JUCE's reader would take it, or nothing when the
// header does not hold: more than 8 bytes, the magic, a positive length.
std::optional<juce::String> unpackStateText (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= stateHeaderSize)
        return std::nullopt;

    const auto* bytes = static_cast<const juce::uint8*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != stateMagic)
        return std::nullopt;

    const auto length = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (length <= 0)
        return std::nullopt;

    const auto available = juce::jmin ((int) length, sizeInBytes - stateHeaderSize);
    const auto* text = reinterpret_cast<const char*> (bytes + stateHeaderSize);
    // The text may end early at its closing zero byte. A damaged chunk may hold bytes
    // that are not UTF-8, which a JUCE string would take on trust: they are read as
    // U+FFFD before the text becomes one.
    return toValidUtf8 (text, (size_t) available);
}
}   // namespace

void VennbrookAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    updateInstanceNameFromHost();

    {
        const juce::ScopedLock wholeState (stateLock);
        juce::XmlElement root (stateRootTag());
        paramController.writeState (root);

        const auto name = getInstanceName();
        root.createNewChildElement ("info")->setAttribute ("version", version);

        auto* param = new juce::XmlElement (storedParam);
        root.addChildElement (param);
        param->setAttribute ("instance", name);

        copyXmlToBinary (root, destination);
    }

    handOverAtHostCall (false);
}

void VennbrookAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    updateInstanceNameFromHost();

    std::unique_ptr<juce::XmlElement> root;

    if (const auto text = unpackStateText (data, sizeInBytes))
        root = parseOutsideXml (*text);

    {
        const juce::ScopedLock wholeState (stateLock);

        if (root != nullptr && root->getTagName().equalsIgnoreCase (stateRootTag()))
        {
            paramController.readState (*root);
            restoreOwnElements (*root);
        }
        else
        {
            // Not ours, or damaged: the default preset, with A and B linked copies of it.
            paramController.resetToStoredBank();
        }

        applyRestoredRanges();
    }

    // Either way the parameters changed without the engine. Every restored value
    // reaches it before the host goes on, so a host that restores between its prepare
    // and its first block hears the whole state from that block on, not the old one
    // mixed with what the frames deliver meanwhile. Only while the callback lock is
    // free: the host may be waiting for this thread inside a call made under it (a
    // REAPER query during the prepare), and the audio block after the one that holds
    // it delivers the values first thing.
    {
        const juce::ScopedTryLock whileFree (getCallbackLock());

        if (whileFree.isLocked())
            applyAllPendingParameters();
        else
            changeLeftToAudio = true;
    }

    // Nothing from before the restore may reach the host after it; a new latency
    // reaches the host from the message thread, or before the host goes on where that
    // thread is not the host's (JUCE's wrapper reads the values back itself).
    forgetHostNotifications();
    requestMessageThreadHandOff();
    handOverAtHostCall (true, true);
}

void VennbrookAudioProcessor::restoreOwnElements (const juce::XmlElement& root)
{
    const juce::XmlElement* restoredParam = nullptr;
    const juce::XmlElement* info = nullptr;

    for (auto* child : root.getChildIterator())
    {
        if (restoredParam == nullptr && child->getTagName().equalsIgnoreCase ("param"))
            restoredParam = child;
        if (info == nullptr && child->getTagName().equalsIgnoreCase ("info"))
            info = child;
    }

    juce::String restoredName;

    if (restoredParam != nullptr)
    {
        storedParam = *restoredParam;
        restoredName = restoredParam->getStringAttribute ("instance", getInstanceName());
    }

    version = info != nullptr ? info->getStringAttribute ("version") : juce::String();

    if (restoredParam != nullptr && restoredName != getInstanceName())
        setInstanceName (restoredName, false);
}
