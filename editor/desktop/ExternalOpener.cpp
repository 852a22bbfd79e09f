#include "editor/desktop/ExternalOpener.h"

#include <juce_events/juce_events.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
// Collects the exit status of every opener we started, polling without blocking
// so the message thread never waits for a browser. A timer rather than a waiting
// thread: no code of ours may still be running when a host unloads the plug-in.
class ChildReaper : private juce::Timer, public juce::DeletedAtShutdown
{
public:
    ~ChildReaper() override
    {
        stopTimer();
        clearSingletonInstance();
    }

    void adopt (pid_t child)
    {
        children.push_back (child);
        reap();

        if (! children.empty())
            startTimer (250);
    }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (ChildReaper)

private:
    void reap()
    {
        children.erase (std::remove_if (children.begin(), children.end(),
                                        [] (pid_t child)
                                        {
                                            int status = 0;
                                            // Non-zero: reaped, or no longer ours to wait for.
                                            return waitpid (child, &status, WNOHANG) != 0;
                                        }),
                        children.end());
    }

    void timerCallback() override
    {
        reap();

        if (children.empty())
            stopTimer();
    }

    std::vector<pid_t> children;
};

JUCE_IMPLEMENT_SINGLETON (ChildReaper)

bool launchOpener (const juce::String& target)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init (&actions);
    posix_spawnattr_init (&attributes);

    // The opener reads nothing from the host's input, and starts with default
    // signal handling and nothing blocked, whatever the host's thread had.
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
    sigset_t none, defaults;
    sigemptyset (&none);
    sigemptyset (&defaults);
    sigaddset (&defaults, SIGPIPE);
    sigaddset (&defaults, SIGCHLD);
    posix_spawnattr_setsigmask (&attributes, &none);
    posix_spawnattr_setsigdefault (&attributes, &defaults);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    char program[] = "xdg-open";
    juce::MemoryBlock argument (target.toRawUTF8(), target.getNumBytesAsUTF8() + 1);
    char* arguments[] = { program, static_cast<char*> (argument.getData()), nullptr };

    pid_t child = 0;
    const auto result = posix_spawnp (&child, program, &actions, &attributes, arguments, environ);

    posix_spawnattr_destroy (&attributes);
    posix_spawn_file_actions_destroy (&actions);

    if (result != 0)
        return false;

    ChildReaper::getInstance()->adopt (child);
    return true;
}
}   // namespace

bool openExternalUrl (const juce::URL& url)
{
    const auto address = url.toString (true);
    const auto allowed = (address.startsWithIgnoreCase ("https://") && url.getDomain().isNotEmpty())
                         || address.startsWithIgnoreCase ("mailto:");

    return allowed && launchOpener (address);
}

bool openExternalFolder (const juce::File& folder)
{
    return folder.isDirectory() && launchOpener (folder.getFullPathName());
}
