#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** Fetches one web address as text on a thread of its own, so the editor never
    waits for the network. One fetch runs at a time; a request made while one runs
    is dropped. Listeners are told on the fetch thread while it holds the message
    manager lock, so they may touch components as message-thread code does.

    Destroying the fetcher cancels the network read and waits for the thread to
    return; nobody is told about a cancelled fetch.
*/
class AsyncUrl : public juce::Thread
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The fetch gave a whole, non-empty body with a status below 400. */
        virtual void urlLoaded (AsyncUrl* source, const juce::String& text);

        /** The fetch failed; the status is the HTTP status code as decimal text,
            "0" when no connection was made. */
        virtual void urlFailed (AsyncUrl* source, const juce::String& status) = 0;
    };

    AsyncUrl();
    ~AsyncUrl() override;

    /** Adds a listener unless it is null or already registered. Message thread. */
    void addListener (Listener* listener);

    /** Starts fetching the address unless a fetch is running. Only http and https
        addresses are fetched; anything else fails with status 0. Message thread. */
    void fetchText (const juce::URL& address);

    /** -1 from the start of a fetch, then the HTTP status of the last fetch
        (0 when no connection was made). */
    int getStatusCode() const noexcept { return statusCode.load(); }

private:
    void run() override;

    std::unique_ptr<juce::WebInputStream> createStream() const;
    bool publishStream (juce::WebInputStream* stream);
    void cancelStream();
    juce::String readBody (juce::WebInputStream& stream);
    void notifyListeners (const juce::String& text);

    juce::Array<Listener*> listeners;
    juce::URL url;
    std::atomic<int> statusCode { -1 };

    // The stream the fetch thread is using, so the destructor can cancel a read
    // that would otherwise wait for a stalled server.
    juce::CriticalSection streamLock;
    juce::WebInputStream* activeStream = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AsyncUrl)
};
