#pragma once

#include <cstring>

// A tiny HTTP responder on 127.0.0.1 for fetch tests: fixed replies by path,
// an ephemeral port, a bounded number of connections and a bounded lifetime,
// after which it stops by itself.

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>

struct HttpReply
{
    int status = 200;
    juce::String body;
    juce::String extraHeaders;   // each line ending in "\r\n"
    bool stallBeforeReply = false;   // accepts, reads the request, never answers
    bool stallInBody = false;   // sends the headers and part of the body, then waits
    bool cutInBody = false;   // sends the headers and part of the body, then closes
    bool heldUntilReleased = false;   // answers only once the test calls release()
};

class LocalHttpResponder : private juce::Thread
{
public:
    explicit LocalHttpResponder (std::map<juce::String, HttpReply> repliesByPath, int maxConnections = 8,
                                 int lifetimeMs = 15000)
        : juce::Thread ("http responder"), replies (std::move (repliesByPath)), connectionsLeft (maxConnections),
          deadline (juce::Time::getMillisecondCounter() + (juce::uint32) lifetimeMs)
    {
        if (listener.createListener (0, "127.0.0.1"))
            startThread();
    }

    ~LocalHttpResponder() override
    {
        signalThreadShouldExit();
        waitForThreadToExit (-1);
    }

    int getPort() const { return listener.getBoundPort(); }
    juce::URL urlFor (const juce::String& path) const
    {
        return juce::URL ("http://127.0.0.1:" + juce::String (getPort()) + path);
    }
    int getRequestCount() const { return requests.load(); }

    /** Lets replies marked heldUntilReleased go out. */
    void release() { gate.signal(); }

    juce::StringArray getRequestedPaths() const
    {
        const juce::ScopedLock sl (pathLock);
        return paths;
    }

    /** A port that nothing listens on: bound once, then released. */
    static int findClosedPort()
    {
        juce::StreamingSocket socket;
        socket.createListener (0, "127.0.0.1");
        return socket.getBoundPort();
    }

private:
    bool expired() const { return threadShouldExit() || juce::Time::getMillisecondCounter() > deadline; }

    void run() override
    {
        while (! expired() && connectionsLeft > 0)
        {
            if (listener.waitUntilReady (true, 20) <= 0)
                continue;

            if (std::unique_ptr<juce::StreamingSocket> client { listener.waitForNextConnection() })
            {
                --connectionsLeft;
                serve (*client);
            }
        }

        listener.close();
    }

    juce::String readRequestPath (juce::StreamingSocket& client)
    {
        juce::MemoryBlock request;

        while (! expired() && request.toString().indexOf ("\r\n\r\n") < 0 && request.getSize() < 8192)
        {
            if (client.waitUntilReady (true, 20) <= 0)
                continue;

            char buffer[1024];
            const auto got = client.read (buffer, sizeof (buffer), false);

            if (got <= 0)
                break;

            request.append (buffer, (size_t) got);
        }

        return request.toString()
            .upToFirstOccurrenceOf ("\r\n", false, false)
            .fromFirstOccurrenceOf (" ", false, false)
            .upToFirstOccurrenceOf (" ", false, false);
    }

    // Raw bytes: a body may carry bytes that are not UTF-8.
    static int byteCount (const juce::String& text) { return (int) std::strlen (text.toRawUTF8()); }

    void send (juce::StreamingSocket& client, const juce::String& text)
    {
        client.write (text.toRawUTF8(), byteCount (text));
    }

    // Holds the connection open until the client gives up or the responder stops.
    void stall (juce::StreamingSocket& client)
    {
        while (! expired())
        {
            char byte;

            if (client.waitUntilReady (true, 10) != 0 && client.read (&byte, 1, false) <= 0)
                return;
        }
    }

    void serve (juce::StreamingSocket& client)
    {
        const auto path = readRequestPath (client);

        {
            const juce::ScopedLock sl (pathLock);
            paths.add (path);
        }

        ++requests;
        const auto found = replies.find (path);
        const auto reply = found != replies.end() ? found->second : HttpReply { 404, "no such page", {}, false, false };

        if (reply.stallBeforeReply)
            return stall (client);

        while (reply.heldUntilReleased && ! expired() && ! gate.wait (10))
        {
        }

        const auto bodyBytes = byteCount (reply.body);
        send (client, "HTTP/1.1 " + juce::String (reply.status) + " Reply\r\n" + "Content-Type: text/plain\r\n"
                          + "Content-Length: "
                          + juce::String (reply.stallInBody || reply.cutInBody ? bodyBytes + 100 : bodyBytes) + "\r\n"
                          + reply.extraHeaders + "Connection: close\r\n\r\n" + reply.body);

        if (reply.stallInBody)
            stall (client);
    }

    std::map<juce::String, HttpReply> replies;
    juce::StreamingSocket listener;
    int connectionsLeft;
    const juce::uint32 deadline;
    std::atomic<int> requests { 0 };
    juce::WaitableEvent gate { true };
    juce::CriticalSection pathLock;
    juce::StringArray paths;
};
