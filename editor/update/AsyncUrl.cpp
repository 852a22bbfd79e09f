#include "editor/update/AsyncUrl.h"

#include "params/settings/ValidUtf8.h"

#include <juce_events/juce_events.h>

namespace
{
// The only client reads a version number; a longer body is cut here.
constexpr size_t maxBodyBytes = 4096;
constexpr int connectionTimeoutMs = 10000;
constexpr int maxRedirects = 5;

bool isWebAddress (const juce::URL& address)
{
    const auto scheme = address.getScheme().toLowerCase();
    return (scheme == "http" || scheme == "https") && address.getDomain().isNotEmpty();
}

// JUCE loads libcurl on first use and does not survive its absence; a system
// without it simply has no network here.
bool curlIsAvailable()
{
    static const bool available = []
    {
        juce::DynamicLibrary library;

        for (auto* name : { "libcurl.so", "libcurl.so.4", "libcurl.so.3" })
            if (library.open (name))
                return true;

        return false;
    }();

    return available;
}
}   // namespace

void AsyncUrl::Listener::urlLoaded (AsyncUrl*, const juce::String&) {}

AsyncUrl::AsyncUrl() : juce::Thread ("url") {}

AsyncUrl::~AsyncUrl()
{
    // Never a forced stop: the thread is told to exit, its network read is
    // cancelled, and we wait for it to return on its own.
    signalThreadShouldExit();
    cancelStream();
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

std::unique_ptr<juce::WebInputStream> AsyncUrl::createStream() const
{
    // A plain GET with the parameters in the address, set up as URL::createInputStream
    // would from these options; the stream is made here so that it can be cancelled
    // while it connects.
    const auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                             .withConnectionTimeoutMs (connectionTimeoutMs)
                             .withNumRedirectsToFollow (maxRedirects);

    auto stream = std::make_unique<juce::WebInputStream> (url, false);
    stream->withConnectionTimeout (options.getConnectionTimeoutMs());
    stream->withNumRedirectsToFollow (options.getNumRedirectsToFollow());
    return stream;
}

bool AsyncUrl::publishStream (juce::WebInputStream* stream)
{
    const juce::ScopedLock sl (streamLock);
    activeStream = stream;

    // Checked under the lock: either the destructor sees the stream and cancels
    // it, or the thread sees the exit request here.
    return stream == nullptr || ! threadShouldExit();
}

void AsyncUrl::cancelStream()
{
    const juce::ScopedLock sl (streamLock);

    if (activeStream != nullptr)
        activeStream->cancel();
}

juce::String AsyncUrl::readBody (juce::WebInputStream& stream)
{
    juce::MemoryOutputStream body;
    char buffer[512];

    while (! threadShouldExit() && body.getDataSize() < maxBodyBytes)
    {
        const auto wanted = juce::jmin (sizeof (buffer), maxBodyBytes - body.getDataSize());
        const auto got = stream.read (buffer, (int) wanted);

        if (got <= 0)
            break;

        body.write (buffer, (size_t) got);
    }

    // The cap may cut a character in two, and a server may send any bytes.
    return toValidUtf8 (body.toString());
}

void AsyncUrl::run()
{
    statusCode = 0;
    juce::String text;

    if (isWebAddress (url) && curlIsAvailable())
    {
        auto stream = createStream();

        const auto connected = publishStream (stream.get()) && stream->connect (nullptr);
        statusCode = stream->getStatusCode();

        // A transfer that broke off (the server closed before the body was whole)
        // gave no reply, however much of one arrived.
        if (connected)
            text = readBody (*stream);
        if (stream->isError())
            text.clear();

        publishStream (nullptr);
    }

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
