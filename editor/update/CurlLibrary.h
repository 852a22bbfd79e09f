#pragma once

#include <curl/curl.h>

/** The libcurl functions the fetcher uses, loaded on first use; on a system without
    libcurl (or with one older than 7.68) none is loaded and there is no network.

    The library is never unloaded, not even with the plug-in: a name lookup that a
    cancelled fetch left behind goes on in libcurl's code until the name server answers.
*/
class CurlLibrary
{
public:
    static const CurlLibrary& get();

    bool isLoaded() const noexcept { return loaded; }

    decltype (&curl_easy_init) easyInit = nullptr;
    decltype (&curl_easy_setopt) easySetopt = nullptr;
    decltype (&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype (&curl_easy_cleanup) easyCleanup = nullptr;
    decltype (&curl_multi_init) multiInit = nullptr;
    decltype (&curl_multi_add_handle) multiAddHandle = nullptr;
    decltype (&curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype (&curl_multi_perform) multiPerform = nullptr;
    decltype (&curl_multi_poll) multiPoll = nullptr;
    decltype (&curl_multi_wakeup) multiWakeup = nullptr;
    decltype (&curl_multi_info_read) multiInfoRead = nullptr;
    decltype (&curl_multi_cleanup) multiCleanup = nullptr;
    decltype (&curl_version_info) versionInfo = nullptr;

private:
    CurlLibrary();

    bool loaded = false;
};
