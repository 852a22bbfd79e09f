/*
 * Reads one listed file through a raw descriptor opened on the first read. A failed open or read
 * is remembered, so every later read returns -1 and the stream reports itself exhausted.
 */
#include "editor/settings/ListedFileStream.h"

#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ListedFileStream::ListedFileStream (std::string pathToRead) : path (std::move (pathToRead)) {}

ListedFileStream::~ListedFileStream()
{
    if (fd >= 0)
        ::close (fd);
}

int ListedFileStream::read (void* destination, int maxBytes)
{
    if (! openOnce())
        return -1;
    const auto count = ::read (fd, destination, (size_t) maxBytes);
    if (count < 0)
    {
        failed = ended = true;
        return -1;
    }
    ended = count == 0;
    position += count;
    return (int) count;
}

bool ListedFileStream::openOnce()
{
    if (fd < 0 && ! failed)
    {
        // O_NOFOLLOW refuses a link, and O_NONBLOCK keeps a pipe from blocking the open. fstat
        // then checks the opened file itself.
        fd = ::open (path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat info
        {
        };
        if (fd < 0 || ::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
            failed = ended = true;
    }
    return ! failed;
}
