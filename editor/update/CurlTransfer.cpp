#include "editor/update/CurlTransfer.h"

namespace
{
constexpr long connectionTimeoutSeconds = 10;
constexpr long maxRedirects = 5;
// A transfer slower than this, in bytes a second, for the connection time-out fails.
constexpr long lowSpeedBytesPerSecond = 100;
constexpr int pollIntervalMs = 1000;
}   // namespace

CurlTransfer::CurlTransfer (const CurlLibrary& library, const juce::URL& address, size_t maxBodyBytes)
    : curl (library), maxBytes (maxBodyBytes)
{
    if (! curl.isLoaded())
        return;

    easy = curl.easyInit();
    multi = curl.multiInit();

    if (easy == nullptr || multi == nullptr)
        return;

    setOptions (address);
    added = curl.multiAddHandle (multi, easy) == CURLM_OK;
}

CurlTransfer::~CurlTransfer()
{
    if (added)
        curl.multiRemoveHandle (multi, easy);
    if (easy != nullptr)
        curl.easyCleanup (easy);
    if (multi != nullptr)
        curl.multiCleanup (multi);
}

void CurlTransfer::setOptions (const juce::URL& address)
{
    // The strings must outlive the handle: libcurl copies them, older versions did not.
    addressText = address.toString (true);
    userAgent = juce::String ("curl/") + curl.versionInfo (CURLVERSION_NOW)->version;

    curl.easySetopt (easy, CURLOPT_URL, addressText.toRawUTF8());
    curl.easySetopt (easy, CURLOPT_USERAGENT, userAgent.toRawUTF8());
    curl.easySetopt (easy, CURLOPT_NOSIGNAL, 1L);
    curl.easySetopt (easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl.easySetopt (easy, CURLOPT_MAXREDIRS, maxRedirects);
    curl.easySetopt (easy, CURLOPT_CONNECTTIMEOUT, connectionTimeoutSeconds);
    curl.easySetopt (easy, CURLOPT_LOW_SPEED_LIMIT, lowSpeedBytesPerSecond);
    curl.easySetopt (easy, CURLOPT_LOW_SPEED_TIME, connectionTimeoutSeconds);
    curl.easySetopt (easy, CURLOPT_WRITEFUNCTION, &CurlTransfer::writeBody);
    curl.easySetopt (easy, CURLOPT_WRITEDATA, this);
    // Releasing the handles must not wait for a name lookup (a name server out of
    // reach takes many seconds to give up); libcurl then leaves the lookup to end by
    // itself. Versions before 7.87 do not know the option and wait.
    curl.easySetopt (easy, CURLOPT_QUICK_EXIT, 1L);
}

size_t CurlTransfer::writeBody (char* bytes, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<CurlTransfer*> (user);
    const auto given = size * count;
    const auto taken = juce::jmin (given, transfer.maxBytes - transfer.body.getSize());

    transfer.body.append (bytes, taken);
    transfer.bodyFull = transfer.body.getSize() >= transfer.maxBytes;

    // Taking fewer bytes than were given ends the transfer.
    return taken;
}

bool CurlTransfer::run (const juce::Thread& thread)
{
    if (! added)
        return false;

    int running = 1;

    while (! thread.threadShouldExit())
    {
        if (curl.multiPerform (multi, &running) != CURLM_OK)
            return false;

        if (running == 0)
        {
            result = readResult();
            ended = true;
            return true;
        }

        if (curl.multiPoll (multi, nullptr, 0, pollIntervalMs, nullptr) != CURLM_OK)
            return false;
    }

    return false;
}

void CurlTransfer::wake() const
{
    if (multi != nullptr)
        curl.multiWakeup (multi);
}

CURLcode CurlTransfer::readResult() const
{
    int left = 0;

    while (auto* message = curl.multiInfoRead (multi, &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
            return message->data.result;

    return CURLE_GOT_NOTHING;
}

bool CurlTransfer::succeeded() const
{
    if (! ended)
        return false;

    // A transfer that broke off (the server closed before the body was whole) gave
    // no reply, however much of one arrived; one stopped at the cap is whole enough.
    return result == CURLE_OK || (result == CURLE_WRITE_ERROR && bodyFull);
}

int CurlTransfer::getStatusCode() const
{
    long code = 0;
    return easy != nullptr && curl.easyGetinfo (easy, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK ? (int) code : 0;
}
