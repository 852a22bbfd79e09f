/*
 * Opens libcurl at run time and fills each function pointer from its symbol. The single instance
 * is built on the first call to get, and isLoaded is true only when every pointer was found.
 */
#include "editor/update/CurlLibrary.h"

#include <dlfcn.h>

namespace
{
void* openLibrary()
{
    // RTLD_NODELETE keeps the code in place when the last handle to it is closed.
    const char* const names[] = { "libcurl.so.4", "libcurl.so", "libcurl.so.3" };

    // The first of these names that opens is used; the rest are not tried.
    for (auto* name : names)
        if (auto* handle = dlopen (name, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE))
            return handle;

    return nullptr;
}

template <typename Function>
bool load (void* library, Function& function, const char* name)
{
    function = reinterpret_cast<Function> (dlsym (library, name));
    return function != nullptr;
}
}   // namespace

const CurlLibrary& CurlLibrary::get()
{
    // A function-local static, so construction runs once even when get is called from several
    // threads.
    static const CurlLibrary library;
    return library;
}

CurlLibrary::CurlLibrary()
{
    auto* library = openLibrary();

    if (library == nullptr)
        return;

    // The && chain stops at the first missing symbol, leaving that pointer, every later one and
    // loaded at their defaults.
    loaded = load (library, easyInit, "curl_easy_init") && load (library, easySetopt, "curl_easy_setopt")
             && load (library, easyGetinfo, "curl_easy_getinfo") && load (library, easyCleanup, "curl_easy_cleanup")
             && load (library, multiInit, "curl_multi_init") && load (library, multiAddHandle, "curl_multi_add_handle")
             && load (library, multiRemoveHandle, "curl_multi_remove_handle")
             && load (library, multiPerform, "curl_multi_perform") && load (library, multiPoll, "curl_multi_poll")
             && load (library, multiWakeup, "curl_multi_wakeup")
             && load (library, multiInfoRead, "curl_multi_info_read")
             && load (library, multiCleanup, "curl_multi_cleanup") && load (library, versionInfo, "curl_version_info");
}
