#include "editor/update/AsyncUrl.h"

#include "editor/update/CurlTransfer.h"

#include "params/settings/ValidUtf8.h"

#include <juce_events/juce_events.h>

namespace
{
// The only client reads a version number; a longer body is cut here.
constexpr size_t maxBodyBytes = 4096;

bool isWebAddress (const juce::URL& address)
{
    const auto scheme = address.getScheme().toLowerCase();
    return (scheme == "http" || scheme == "https") && address.getDomain().isNotEmpty();
}
}   // namespace

void AsyncUrl::Listener::urlLoaded (AsyncUrl*, const juce::String&) {}

AsyncUrl::AsyncUrl() : juce::Thread ("url") {}

AsyncUrl::~AsyncUrl()
{
    // Never a forced stop: the thread is told to exit, its wait for the network is
    // woken, and we wait for it to return on its own.
    signalThreadShouldExit();
    wakeTransfer();
    waitForThreadToExit (-1);
}

void AsyncUrl::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void AsyncUrl::fetchText (const juce::URL& address)
{
    if (isThreadRunning())
        return;

    statusCode = -1;
    url = address;
    startThread();
}

bool AsyncUrl::publishTransfer (CurlTransfer* transfer)
{
    const juce::ScopedLock sl (transferLock);
    activeTransfer = transfer;

    // Checked under the lock: either the destructor sees the transfer and wakes it,
    // or the thread sees the exit request here.
    return transfer == nullptr || ! threadShouldExit();
}

void AsyncUrl::wakeTransfer()
{
    const juce::ScopedLock sl (transferLock);

    if (activeTransfer != nullptr)
        activeTransfer->wake();
}

juce::String AsyncUrl::fetch()
{
    CurlTransfer transfer (CurlLibrary::get(), url, maxBodyBytes);

    const auto ended = publishTransfer (&transfer) && transfer.run (*this);
    publishTransfer (nullptr);
    statusCode = transfer.getStatusCode();

    if (! ended || ! transfer.succeeded())
        return {};

    // The cap may cut a character in two, and a server may send any bytes.
    const auto& body = transfer.getBody();
    return decodeOutsideBytes (body.getData(), body.getSize());
}

void AsyncUrl::run()
{
    statusCode = 0;
    const auto text = isWebAddress (url) ? fetch() : juce::String();

    if (threadShouldExit())
        return;

    notifyListeners (text);
}

void AsyncUrl::notifyListeners (const juce::String& text)
{
    // Gives up as soon as the thread is asked to exit, so the destructor's wait
    // cannot deadlock with the message thread.
    const juce::MessageManagerLock lock (this);

    if (! lock.lockWasGained())
        return;

    const auto loaded = text.isNotEmpty() && statusCode.load() < 400;
    const auto status = juce::String (statusCode.load());

    for (int i = listeners.size(); --i >= 0;)
    {
        if (loaded)
            listeners.getUnchecked (i)->urlLoaded (this, text);
        else
            listeners.getUnchecked (i)->urlFailed (this, status);
    }
}
