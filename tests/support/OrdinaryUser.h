#pragma once

// Runs a piece of work as a user other than root, as the plug-ins run: root may write
// into a folder without write permission and remove its entries, every other user may
// not. A test that runs as root hands its fresh home to that user and runs the work in
// a child process of that user's (the home must lie in a folder every user may pass
// through, as /tmp); as any other user it runs the work in place.

#include <juce_core/juce_core.h>

#include <functional>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace OrdinaryUser
{
// The work's result (0 to 254), or -1 when it could not be run as another user.
inline int run (const juce::File& home, const std::function<int()>& work)
{
    if (::geteuid() != 0)
        return work();

    constexpr uid_t nobody = 65534;
    const auto handOver = [] (const juce::File& f)
    { return ::lchown (f.getFullPathName().toRawUTF8(), nobody, nobody) == 0; };
    if (! handOver (home))
        return -1;
    for (const auto& entry : juce::RangedDirectoryIterator (home, true, "*", juce::File::findFilesAndDirectories))
        if (! handOver (entry.getFile()))
            return -1;

    const pid_t child = ::fork();
    if (child == 0)
        _exit (::setgroups (0, nullptr) == 0 && ::setgid (nobody) == 0 && ::setuid (nobody) == 0 ? work() : 255);
    int status = 0;
    ::waitpid (child, &status, 0);
    return WIFEXITED (status) && WEXITSTATUS (status) != 255 ? WEXITSTATUS (status) : -1;
}
}   // namespace OrdinaryUser
