#pragma once

#include <juce_core/juce_core.h>

/** The maker's local-data folder as a whole: export to a ZIP package, import of such
    a package in its place, deletion and the write check. No GUI here: each operation
    returns what the user is to be told, and the settings page shows it.

    The folder and its two siblings ("<folder>.temp" for unpacking, "<folder>.old"
    for the content before the last import) all live in the user's application-data
    folder, so the swap after an import is a rename on one file system.
*/
namespace LocalDataManager
{
struct Result
{
    bool succeeded = false;
    juce::String title, message;

    // An operation that ends without telling the user anything (nothing to do).
    bool isSilent() const noexcept { return title.isEmpty() && message.isEmpty(); }
};

juce::File getDataFolder();
juce::File getTemporaryFolder();
juce::File getPreviousDataFolder();

/** Whether the data folder holds a "global.conf" of its own (a regular file, not a
    link), which every package must: the export writes none without it. */
bool hasLocalData();

// Limits of an importable package: far above what the maker's plug-ins keep, low
// enough that a crafted archive cannot fill the disk.
constexpr int maxPackageEntries = 10000;
constexpr juce::int64 maxPackageBytes = 256 * 1024 * 1024;

struct PackageLimits
{
    int maxEntries = maxPackageEntries;
    juce::int64 maxBytes = maxPackageBytes;   // declared sizes of all entries together
};

/** Writes every regular file under the data folder into the package, stored by its
    relative path. The package is built in a temporary file beside the target and only
    replaces the target once it is complete, so a failed export keeps the old file; a
    target that is a link is replaced where the link leads (resolveWrittenFile).
    Symbolic links and special files (pipes, sockets, devices) are skipped, as are the
    temporary copies a write cut short left beside the file it was to replace; a file
    that became a link or special file after the files were listed fails the export. Files that
    the import would refuse (too many, too large together, a name it would not unpack
    to the same place) are refused first, with the reason, and nothing is written: a
    package that cannot be imported is no backup. */
Result exportLocalData (const juce::File& target, PackageLimits limits = {});

/** Checks the whole package before anything is written (relative names of bounded
    length and depth only, no links, bounded entry count and size, a top-level
    "global.conf"; a refusal says why when there is more to say than "not a package"),
    unpacks it into a fresh temporary folder, makes that durable with one sync, then
    swaps it in: the ".old" of the import before is set aside, the data folder becomes
    ".old", the temporary folder becomes the data folder, and only then does the
    set-aside ".old" go. When the swap fails the folders are put back as they were.
    Without a data folder an existing ".old" stays as it is. The folders of an import
    cut short by a crash are first put back as they were before it (or as it left
    them, when its new data was already in place), so the user's data is never lost.
    A package chosen through a link is read from the file the link resolves to. */
Result importLocalData (const juce::File& package, PackageLimits limits = {});

/** Removes the data folder together with its ".old" and ".temp" siblings, and the
    ".old" an import cut short may have left set aside. */
Result deleteLocalData();

/** Makes sure a file can be created in the data folder, creating the folder when
    missing (see ensureMakerDataFolder: the data an import cut short left in ".old"
    goes back in its place instead) and, when needed, giving the owner write
    permission on the entries the user owns (never through links). Leaves no probe
    file behind. */
Result ensureWritable();

/** The entry name as a safe relative path with forward slashes, or an empty string
    when the name is absolute, climbs out ("..") or names a home or drive. */
juce::String sanitiseEntryName (const juce::String& name);
}   // namespace LocalDataManager
