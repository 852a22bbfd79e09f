#pragma once

#include "editor/update/CurlLibrary.h"

#include <juce_core/juce_core.h>

/** One GET of a web address on libcurl's handles, run on the calling thread: at most
    a few redirects followed, a body longer than the cap cut there. The handles are
    released without waiting for a name lookup that has not answered (libcurl lets it
    end by itself), so cancelling never waits for a name server.
*/
class CurlTransfer
{
public:
    /** Sets the transfer up; nothing is sent before run. */
    CurlTransfer (const CurlLibrary& library, const juce::URL& address, size_t maxBodyBytes);
    ~CurlTransfer();

    /** Runs the transfer until it ends, or until the thread is asked to exit (wake
        makes it look at once); false when it did not end. */
    bool run (const juce::Thread& thread);

    /** Makes a running transfer look at its thread's exit request now. Any thread. */
    void wake() const;

    /** After run: the body, when the transfer ended whole or at the cap. */
    bool succeeded() const;
    const juce::MemoryBlock& getBody() const noexcept { return body; }

    /** The HTTP status of the last response, 0 when none came. */
    int getStatusCode() const;

private:
    static size_t writeBody (char* bytes, size_t size, size_t count, void* user);
    void setOptions (const juce::URL& address);
    CURLcode readResult() const;

    const CurlLibrary& curl;
    const size_t maxBytes;
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    bool added = false, ended = false, bodyFull = false;
    CURLcode result = CURLE_GOT_NOTHING;
    juce::String addressText, userAgent;
    juce::MemoryBlock body;

    JUCE_DECLARE_NON_COPYABLE (CurlTransfer)
};
