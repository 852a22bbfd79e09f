#include "processor/DataInterface.h"

DataInterface::DataInterface (const juce::CriticalSection& lock, const std::vector<DataSlot>& dataSlots)
    : callbackLock (lock)
{
    for (const auto& slot : dataSlots)
        if (slot.kind == 0)
            namedSlots.push_back (slot);
}

void DataInterface::setRemoteConnection (RemoteConnection* connection) { remote.store (connection); }

juce::String DataInterface::getDataSlotName (int index)
{
    return juce::isPositiveAndBelow (index, (int) namedSlots.size()) ? namedSlots[(size_t) index].name : juce::String();
}

juce::var DataInterface::getDataValue (int) { return {}; }
void DataInterface::setDataValue (int, const juce::var&) {}

//==============================================================================
int DataInterface::requestDataValue (int index)
{
    if (! isValidIndex (index))
        return 0;

    changedBits.fetch_and (~(1u << index));
    return requestFlags[(size_t) index].exchange (1);
}

bool DataInterface::isValueChanged (int index) const noexcept
{
    return isValidIndex (index) && (changedBits.load() & (1u << index)) != 0;
}

juce::var DataInterface::getCachedValue (int index) const
{
    return isValidIndex (index) ? cachedValues[(size_t) index] : juce::var();
}

bool DataInterface::takeRequest (int index) noexcept
{
    int expected = 1;
    return requestFlags[(size_t) index].compare_exchange_strong (expected, 0);
}

void DataInterface::storeAnswer (int index, const juce::var& value)
{
    // A void answer (nothing to report) never replaces what the editor has.
    if (value.isVoid())
        return;

    cachedValues[(size_t) index] = value;
    changedBits.fetch_or (1u << index);
}

void DataInterface::refreshRequestedValues()
{
    for (int i = 0; i < numDataValues; ++i)
        if (takeRequest (i))
            storeAnswer (i, getDataValue (i));
}

//==============================================================================
bool DataInterface::pollReplies() { return hasRemoteConnection() ? pollRemote() : pollLocal(); }

bool DataInterface::pollLocal()
{
    bool anyRequested = false;
    for (const auto& flag : requestFlags)
        anyRequested = anyRequested || flag.load() != 0;

    if (! anyRequested)
        return true;

    {
        const juce::ScopedTryLock tryLock (callbackLock);
        if (tryLock.isLocked())
        {
            // No block is being processed: answer ourselves.
            refreshRequestedValues();
            return true;
        }
    }

    // Audio is running: let the audio thread answer after its current frame.
    // Stale signals from an earlier round that timed out must not count now.
    requestTaken.reset();
    requestServed.reset();
    requestPending.store (true);

    if (! requestTaken.wait (10) && requestPending.exchange (false))
    {
        // Withdrawn before the audio thread claimed it: wait for the block in
        // progress to end and answer ourselves, so no value is lost.
        const juce::ScopedLock lock (callbackLock);
        refreshRequestedValues();
        return true;
    }

    if (requestServed.wait (1000))
        return true;

    // Claimed but not finished in time: the audio thread answers under the callback
    // lock, so once we hold it the answer is complete; take whatever is left.
    const juce::ScopedLock lock (callbackLock);
    refreshRequestedValues();
    return true;
}

bool DataInterface::pollRemote()
{
    auto* connection = remote.load();
    int code = 0;
    juce::var payload;

    if (connection == nullptr || ! connection->receive (code, payload))
        return false;

    if (code != replyCode)
        return true;

    const juce::ScopedLock lock (remoteLock);

    if (auto* pairs = payload.getArray())
    {
        for (int k = 0; 2 * k + 1 < pairs->size(); ++k)
        {
            const auto& indexVar = pairs->getReference (2 * k);
            if (! indexVar.isInt())
                continue;

            const int index = (int) indexVar;
            if (isValidIndex (index) && takeRequest (index))
                storeAnswer (index, pairs->getReference (2 * k + 1));
        }
    }

    return true;
}

bool DataInterface::sendRequests()
{
    changedBits.store (0);

    auto* connection = remote.load();
    if (connection == nullptr)
        return true;

    juce::Array<juce::var> indices;
    for (int i = 0; i < numDataValues; ++i)
        if (requestFlags[(size_t) i].load() != 0)
            indices.add (i);

    if (indices.isEmpty())
        return true;

    // The flags stay set until the reply clears them.
    return connection->send (requestCode, juce::var (indices));
}

void DataInterface::sendDataValue (const juce::var& value)
{
    auto* connection = remote.load();

    if (connection == nullptr)
    {
        const juce::ScopedLock lock (callbackLock);
        setDataValue (DataValue::heldPeakReset, value);
        return;
    }

    const juce::var message (juce::Array<juce::var> { juce::var ((int) DataValue::heldPeakReset), value });

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        if (connection->send (controlCode, message))
            return;

        juce::Thread::sleep (1);
        pollReplies();   // keep replies flowing while the other side is busy
    }
    // Refused a hundred times: the value is dropped.
}

//==============================================================================
void DataInterface::serviceRequests()
{
    // The audio thread claims the editor's request, so it answers exactly once and
    // only while the editor waits in pollReplies. Answering later could land between
    // the editor's next requests and its sendRequests, which clears the changed bits,
    // and a message delivered once would never be seen.
    if (! requestPending.load() || ! requestPending.exchange (false))
        return;

    requestTaken.signal();
    refreshRequestedValues();
    requestServed.signal();
}

bool DataInterface::handleMessage (int& code, juce::var& payload)
{
    if (code == controlCode)
    {
        auto* items = payload.getArray();
        if (items == nullptr || items->size() != 2 || ! items->getReference (0).isInt())
            return false;

        setDataValue ((int) items->getReference (0), items->getReference (1));
        code = 0;
        payload = juce::var();
        return true;
    }

    if (code == requestCode)
    {
        auto* items = payload.getArray();
        if (items == nullptr)
            return false;

        juce::Array<juce::var> reply;
        for (const auto& item : *items)
        {
            if (! item.isInt())
                continue;

            const int index = (int) item;
            reply.add (index);
            reply.add (getDataValue (index));
        }

        code = replyCode;
        payload = juce::var (reply);
        return true;
    }

    return false;
}
