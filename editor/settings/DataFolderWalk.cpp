/*
 * Walks the data folder with POSIX calls on the names' raw bytes. namesIn lists one folder, and
 * collectFiles, makeOwnerWritable and removeTree recurse through it using lstat, so a link is
 * treated as a leaf and is never entered. Each public juce::File overload turns its file into a
 * byte path with pathOf and hands it to the path-based helper.
 */
#include "editor/settings/DataFolderWalk.h"

#include "params/settings/ValidUtf8.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DataFolderWalk
{
namespace
{
    struct ClosesFolder
    {
        void operator() (DIR* dir) const noexcept { ::closedir (dir); }
    };

    void makeOwnerWritable (const std::string& path)
    {
        struct stat info
        {
        };
        // Using lstat rather than stat means a link is skipped here, so its target is neither
        // chmodded nor descended into.
        if (::lstat (path.c_str(), &info) != 0 || S_ISLNK (info.st_mode))
            return;
        if (info.st_uid == ::getuid() && (info.st_mode & S_IWUSR) == 0)
            ::chmod (path.c_str(), (info.st_mode & 07777) | S_IWUSR);
        if (S_ISDIR (info.st_mode))
            for (const auto& name : namesIn (path))
                makeOwnerWritable (path + "/" + name);
    }

    bool removeTree (const std::string& path)
    {
        struct stat info
        {
        };
        if (::lstat (path.c_str(), &info) != 0)
            return errno == ENOENT;
        if (! S_ISDIR (info.st_mode))
            return ::unlink (path.c_str()) == 0;
        bool removed = true;
        for (const auto& name : namesIn (path))
            removed = removeTree (path + "/" + name) && removed;
        return ::rmdir (path.c_str()) == 0 && removed;
    }
}   // namespace

std::vector<std::string> namesIn (const std::string& folder)
{
    std::vector<std::string> names;
    const std::unique_ptr<DIR, ClosesFolder> dir (::opendir (folder.c_str()));
    if (dir == nullptr)
        return names;
    while (const auto* entry = ::readdir (dir.get()))
        if (std::strcmp (entry->d_name, ".") != 0 && std::strcmp (entry->d_name, "..") != 0)
            names.emplace_back (entry->d_name);
    return names;
}

std::string pathOf (const juce::File& file) { return file.getFullPathName().toStdString(); }

void collectFiles (const juce::File& folder, juce::Array<juce::File>& found, juce::String& notUtf8)
{
    const auto path = pathOf (folder);
    for (const auto& name : namesIn (path))
    {
        const auto childPath = path + "/" + name;
        struct stat info
        {
        };
        if (::lstat (childPath.c_str(), &info) != 0 || ! (S_ISDIR (info.st_mode) || S_ISREG (info.st_mode)))
            continue;
        if (! isValidUtf8 (name.data(), name.size()))
        {
            if (notUtf8.isEmpty())
                notUtf8 = toValidUtf8 (childPath.data(), childPath.size());
            continue;
        }
        const juce::File child (juce::String::fromUTF8 (childPath.c_str()));
        if (S_ISDIR (info.st_mode))
            collectFiles (child, found, notUtf8);
        else
            found.add (child);
    }
}

void makeOwnerWritable (const juce::File& entry) { makeOwnerWritable (pathOf (entry)); }

bool removeTree (const juce::File& entry) { return removeTree (pathOf (entry)); }
}   // namespace DataFolderWalk
