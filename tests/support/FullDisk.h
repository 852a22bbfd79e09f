#pragma once

// While it lives, no file of this process grows past maxBytes, as if the disk filled
// up there: the write that crosses the limit stops short without an error, as write()
// does on a full disk, and a later one fails with an error. The size limit's signal,
// which would end the process, is ignored meanwhile. Only the soft limit is lowered,
// so the limit is taken back by any user.

#include <sys/resource.h>

#include <csignal>

class FullDisk
{
public:
    explicit FullDisk (rlim_t maxBytes)
    {
        ::getrlimit (RLIMIT_FSIZE, &previous);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        const rlimit limit { maxBytes, previous.rlim_max };
        full = ::setrlimit (RLIMIT_FSIZE, &limit) == 0;
    }

    ~FullDisk()
    {
        ::setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    FullDisk (const FullDisk&) = delete;
    FullDisk& operator= (const FullDisk&) = delete;

    bool isFull() const noexcept { return full; }

private:
    rlimit previous {};
    void (*previousHandler) (int) = SIG_DFL;
    bool full = false;
};
