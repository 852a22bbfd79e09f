#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

class CurlTransfer;

/** Fetches one web address as text on a thread of its own, so the editor never
    waits for the network. One fetch runs at a time; a request made while one runs
    is dropped. Listeners are told on the fetch thread while it holds the message
    manager lock, so they may touch components as message-thread code does.

    Destroying the fetcher wakes the transfer and waits for the thread to return;
    nobody is told about a cancelled fetch. A name lookup still running is left to
    finish on its own, so a stalled name server does not hold up the caller.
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

    juce::String fetch();
    bool publishTransfer (CurlTransfer* transfer);
    void wakeTransfer();
    void notifyListeners (const juce::String& text);

    juce::Array<Listener*> listeners;
    juce::URL url;
    std::atomic<int> statusCode { -1 };

    // The transfer the fetch thread is running, so the destructor can wake a wait
    // that would otherwise last until the server answers.
    juce::CriticalSection transferLock;
    CurlTransfer* activeTransfer = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AsyncUrl)
};
