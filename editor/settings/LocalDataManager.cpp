#include "editor/settings/LocalDataManager.h"

#include "editor/settings/DataFolderWalk.h"
#include "editor/settings/ListedFileStream.h"
#include "params/settings/MakerData.h"
#include "params/settings/ValidUtf8.h"

#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LocalDataManager
{
namespace
{
    const char* const topLevelMarker = "global.conf";
    const char* const productName = "VBK KEL LustreEQ";

    Result failure (const juce::String& title, const juce::String& message) { return { false, title, message }; }
    Result success (const juce::String& title, const juce::String& message) { return { true, title, message }; }

    // The reason, when there is one to tell, is the second sentence.
    Result invalidPackage (const juce::String& reason = {})
    {
        return failure ("Invalid local data package",
                        "The file doesn't appear to be a valid local data package. "
                            + (reason.isEmpty() ? juce::String() : reason + " ")
                            + "Only packages created via the export function can be imported.");
    }

    // A plain file, never followed through a link: a named pipe or a device would
    // block or never end when opened and read.
    bool isRegularFile (const juce::File& file)
    {
        struct stat info
        {
        };
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
    }

    // The copy a write cut short (the host killed mid-save) left beside the file it was
    // to replace: JUCE names it "<name>_temp<hex digits><extension>", with a leading
    // dot when hidden. It holds no data of its own, and a package would bring it back
    // with every import. A name of that form without its file beside it is the user's.
    bool isLeftOverOfAWrite (const juce::File& file)
    {
        const auto name = file.getFileName();
        const auto mark = name.lastIndexOf ("_temp");
        if (mark < 0)
            return false;
        const auto rest = name.substring (mark + 5);
        const auto digits = rest.upToFirstOccurrenceOf (".", false, false);
        const auto extension = rest.substring (digits.length());
        if (digits.isEmpty() || digits.length() > 8 || ! digits.containsOnly ("0123456789abcdef")
            || extension.lastIndexOfChar ('.') > 0)
            return false;

        const auto stem = name.substring (0, mark);
        for (const auto& original : { stem, stem.startsWithChar ('.') ? stem.substring (1) : juce::String() })
            if ((original + extension).isNotEmpty() && isRegularFile (file.getSiblingFile (original + extension)))
                return true;
        return false;
    }

    // The file the chosen path names, with every link resolved once; the package is
    // then judged and read by this path only.
    juce::File resolveChosenFile (const juce::File& chosen)
    {
        char* resolved = ::realpath (chosen.getFullPathName().toRawUTF8(), nullptr);
        if (resolved == nullptr)
            return {};
        const juce::File file (juce::String::fromUTF8 (resolved));
        std::free (resolved);
        return file;
    }

    // One sync of the file system that holds the folder: everything written into it
    // reaches the disk together, instead of one sync per file.
    bool syncFileSystemOf (const juce::File& folder)
    {
        const auto fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const auto synced = ::syncfs (fd) == 0;
        ::close (fd);
        return synced;
    }

    bool probeWrite (const juce::File& folder)
    {
        const auto probe = folder.getChildFile (".tmp");
        if (! probe.create())
            return false;
        probe.deleteFile();
        return true;
    }

    struct PackageEntry
    {
        int index;
        juce::String relativePath;
        bool isFolder;
    };

    // A name longer or deeper than this is refused before any path is built from it
    // (JUCE's path checks walk a path once per level). The maker's plug-ins keep their
    // files at most a few levels down under short names.
    constexpr int maxEntryNameLength = 512;
    constexpr int maxEntryNameDepth = 32;

    bool isPlausibleEntryName (const juce::String& name)
    {
        if (name.length() > maxEntryNameLength)
            return false;
        int separators = 0;
        for (auto c : name)
            if ((c == '/' || c == '\\') && ++separators >= maxEntryNameDepth)
                return false;
        return true;
    }

    // A folder entry naming the package's top folder itself, as tar-based ZIP tools
    // store it ("./"): there is nothing to unpack for it.
    bool namesTopFolder (const juce::String& name)
    {
        const auto path = name.replaceCharacter ('\\', '/');
        if (! path.endsWithChar ('/') || path.startsWithChar ('/'))
            return false;
        for (const auto& part : juce::StringArray::fromTokens (path, "/", {}))
            if (part.isNotEmpty() && part != ".")
                return false;
        return true;
    }

    // A cap in the largest whole unit ("256 MB", not "256.0 MB").
    juce::String describeWholeSize (juce::int64 bytes)
    {
        for (const auto& [unit, size] : { std::pair { "GB", 1ll << 30 }, { "MB", 1ll << 20 }, { "KB", 1ll << 10 } })
            if (bytes >= size && bytes % size == 0)
                return juce::String (bytes / size) + " " + unit;
        return juce::String (bytes) + " bytes";
    }

    // What the import takes, checked the same way for a package's entries and for
    // the files an export is about to write, so every package the export writes is
    // one the import takes back. Each returns the reason for a refusal, or nothing.
    juce::String refusalOfCount (int entries, const PackageLimits& limits)
    {
        if (entries > limits.maxEntries)
            return "It holds more than " + juce::String (limits.maxEntries) + " files.";
        return {};
    }

    juce::String refusalOfBytes (juce::int64 totalBytes, const PackageLimits& limits)
    {
        if (totalBytes > limits.maxBytes)
            return "Its files would take more than " + describeWholeSize (limits.maxBytes) + ".";
        return {};
    }

    const char* const unsafeName =
        "It holds a file whose name is unsafe to unpack (too long, too deep, or leading outside the local data folder).";

    // The relative path an entry is unpacked to, or nothing when its name is unsafe.
    juce::String unpackedPath (const juce::String& name)
    {
        return isPlausibleEntryName (name) ? sanitiseEntryName (name) : juce::String();
    }

    // Checks the whole archive before anything is unpacked; returns the entries to
    // write, or nothing when the package must be refused, with the reason when there
    // is one to tell beyond "not a package of this product".
    bool planPackage (const juce::ZipFile& zip, const PackageLimits& limits, juce::Array<PackageEntry>& plan,
                      juce::String& reason)
    {
        const auto refuse = [&reason] (const juce::String& why)
        {
            reason = why;
            return false;
        };
        const auto count = zip.getNumEntries();
        if (count <= 0)
            return false;
        if (const auto tooMany = refusalOfCount (count, limits); tooMany.isNotEmpty())
            return refuse (tooMany);

        juce::int64 totalBytes = 0;
        bool hasMarker = false;
        for (int i = 0; i < count; ++i)
        {
            const auto* entry = zip.getEntry (i);
            if (entry == nullptr)
                return false;
            if (entry->isSymbolicLink)
                return refuse ("It holds a link.");
            // JUCE takes the stored name for UTF-8 whatever its bytes are.
            const auto name = toValidUtf8 (entry->filename);
            if (! isPlausibleEntryName (name))
                return refuse (unsafeName);
            if (namesTopFolder (name))
                continue;
            const auto isFolder = name.endsWithChar ('/') || name.endsWithChar ('\\');
            const auto relative = unpackedPath (name);
            if (relative.isEmpty())
                return refuse (unsafeName);
            totalBytes += juce::jmax ((juce::int64) 0, entry->uncompressedSize);
            if (const auto tooLarge = refusalOfBytes (totalBytes, limits); tooLarge.isNotEmpty())
                return refuse (tooLarge);
            if (! isFolder && relative == topLevelMarker)
                hasMarker = true;
            plan.add ({ i, relative, isFolder });
        }
        return hasMarker;
    }

    // Why the import would refuse a package of these files under their paths in the
    // data folder, or nothing: the export writes only packages the import takes back.
    juce::String refusalOfExport (const juce::Array<juce::File>& files, const juce::String& notUtf8,
                                  const juce::File& data, const PackageLimits& limits)
    {
        // The import reads such a name with U+FFFD, so the file would come back under another.
        if (notUtf8.isNotEmpty())
            return "It holds a file whose name is not UTF-8, which the import would not restore under that name. "
                   "The file is "
                   + juce::File (notUtf8).getRelativePathFrom (data).quoted() + ".";
        if (auto tooMany = refusalOfCount (files.size(), limits); tooMany.isNotEmpty())
            return tooMany;

        juce::int64 totalBytes = 0;
        for (const auto& file : files)
        {
            // Stored as it is, a name must unpack to the file's own place.
            const auto name = file.getRelativePathFrom (data);
            if (unpackedPath (name) != name)
                return juce::String (unsafeName) + " The file is " + name.quoted() + ".";
            totalBytes += file.getSize();
            if (auto tooLarge = refusalOfBytes (totalBytes, limits); tooLarge.isNotEmpty())
                return tooLarge;
        }
        return {};
    }

    // How an unpack ended: complete, or the package could not be unpacked as it is (an
    // entry that cannot be read as the archive declares it, entries in each other's
    // way), or the disk refused the files' content (full).
    enum class Unpacked
    {
        complete,
        failed,
        notWritten
    };

    // Copies exactly the entry's declared size: a stream that yields more than the
    // archive declared is refused, so the size cap holds for what is written. Nothing
    // is synced here; the whole folder is made durable once before it is swapped in.
    Unpacked unpackEntry (juce::ZipFile& zip, const PackageEntry& entry, const juce::File& folder)
    {
        const auto target = folder.getChildFile (entry.relativePath);
        if (! target.isAChildOf (folder))
            return Unpacked::failed;
        if (entry.isFolder)
            return target.createDirectory().wasOk() ? Unpacked::complete : Unpacked::failed;
        if (! target.getParentDirectory().createDirectory().wasOk())
            return Unpacked::failed;

        std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (entry.index));
        if (in == nullptr)
            return Unpacked::failed;
        // A repeated entry replaces the earlier one instead of appending to it.
        if (target.exists() && ! target.deleteFile())
            return Unpacked::failed;

        // Unbuffered, so every write reports its own failure.
        juce::FileOutputStream out (target, 0);
        if (! out.openedOk())
            return Unpacked::failed;
        const auto declared = zip.getEntry (entry.index)->uncompressedSize;
        juce::int64 written = 0;
        char buffer[16384];
        while (written < declared)
        {
            const auto read = in->read (buffer, (int) juce::jmin ((juce::int64) sizeof (buffer), declared - written));
            if (read <= 0)
                return Unpacked::failed;
            if (! out.write (buffer, (size_t) read))
                return Unpacked::notWritten;
            written += read;
        }
        // Complete when exactly the declared bytes were written and the stream has no more.
        return in->read (buffer, 1) == 0 ? Unpacked::complete : Unpacked::failed;
    }

    Unpacked unpackPackage (juce::ZipFile& zip, const juce::Array<PackageEntry>& plan, const juce::File& folder)
    {
        for (const auto& entry : plan)
            if (const auto unpacked = unpackEntry (zip, entry, folder); unpacked != Unpacked::complete)
                return unpacked;
        const auto marker = folder.getChildFile (topLevelMarker);
        return marker.existsAsFile() && ! marker.isSymbolicLink() ? Unpacked::complete : Unpacked::failed;
    }

    Result importFailed (const juce::String& message) { return failure ("Local data import failed", message); }

    // While a swap runs, the ".old" of the import before waits in this folder; when
    // there was none, the folder is made empty. Its presence alone tells a later
    // import that a swap was cut short (the host crashed or was killed), and where.
    juce::File getSetAsideFolder() { return getMakerDataSibling (".old.replaced"); }

    // Removes the ".old" of the import before once it is no longer needed. A folder
    // the user made read-only inside it would keep its entries, and the set-aside
    // folder left behind would stop every later import as one cut short, so the
    // owner's write bit is given back first.
    bool discardSetAside (const juce::File& setAside)
    {
        DataFolderWalk::makeOwnerWritable (setAside);
        return DataFolderWalk::removeTree (setAside);
    }

    // An empty set-aside folder only marked a swap: there was no ".old" before it.
    bool putSetAsideBack (const juce::File& setAside, const juce::File& previous)
    {
        if (! DataFolderWalk::namesIn (DataFolderWalk::pathOf (setAside)).empty())
            return setAside.moveFileTo (previous);
        return DataFolderWalk::removeTree (setAside);
    }

    // Leaves the folders as they were before an import that was cut short in its
    // swap, or as it left them once complete, so that this import starts from the
    // usual layout: the data folder, its ".old" and no set-aside folder. Runs before
    // the temporary folder is touched: while the set-aside folder exists, a temporary
    // folder means the new data never reached the data folder.
    //  - ".old" and the temporary folder: cut after the data folder became ".old",
    //    which is now the only copy of the user's data. It goes back into the data
    //    folder's place, replacing the folder the plug-ins made anew when they found
    //    none after the crash (with their defaults).
    //  - no ".old" (now): the data folder is the user's, and the ".old" of the
    //    import before goes back.
    //  - ".old" without the temporary folder: the new data was in place; only the
    //    set-aside folder was left to remove.
    // Each step is one rename or the removal of what is no longer needed, so a crash
    // in the middle leaves a layout that this reads correctly again.
    Result settleUnfinishedImport()
    {
        const auto data = getDataFolder();
        const auto previous = getPreviousDataFolder();
        const auto setAside = getSetAsideFolder();
        if (! setAside.exists())
            return success ({}, {});

        const auto cannotSettle = [] (const juce::File& kept)
        {
            return importFailed ("An earlier import was cut short, and its folders could not be put back. The local "
                                 "data from before it is kept in "
                                 + kept.getFullPathName() + ". Nothing was imported.");
        };

        if (previous.exists() && getTemporaryFolder().exists()
            && (! DataFolderWalk::removeTree (data) || ! previous.moveFileTo (data)))
            return cannotSettle (previous);

        if (! previous.exists())
            return putSetAsideBack (setAside, previous) ? success ({}, {}) : cannotSettle (data);

        return discardSetAside (setAside) ? success ({}, {}) : cannotSettle (previous);
    }

    // Without a data folder there is nothing to keep: the new data moves in and an
    // ".old" already there stays as it is.
    Result moveInWithoutData (const juce::File& unpacked)
    {
        const auto data = getDataFolder();
        const auto previous = getPreviousDataFolder();
        if (! unpacked.moveFileTo (data))
            return importFailed ("The new local data could not be put in place. Nothing was changed.");

        return success ("Local data import complete",
                        "The local data package has been imported. "
                            + (previous.exists() ? "The local data kept from before an earlier import is still in "
                                                       + previous.getFullPathName() + "."
                                                 : juce::String ("There was no previous local data to keep.")));
    }

    // The unpacked folder takes the data folder's place; the data folder becomes ".old".
    // The ".old" of the import before is only set aside until the new data is in place,
    // so every failure leaves the folders as they were.
    Result swapIn (const juce::File& unpacked)
    {
        const auto data = getDataFolder();
        if (! data.exists())
            return moveInWithoutData (unpacked);

        const auto previous = getPreviousDataFolder();
        const auto setAside = getSetAsideFolder();

        const auto hadPrevious = previous.exists();
        if (hadPrevious ? ! previous.moveFileTo (setAside) : ! setAside.createDirectory().wasOk())
            return importFailed ("The previous local data in " + previous.getFullPathName()
                                 + " could not be moved aside. Nothing was changed.");
        // The set-aside backup goes back; when it cannot, the message says where it is.
        const auto restorePrevious = [&] (const juce::String& message)
        {
            if (putSetAsideBack (setAside, previous))
                return importFailed (message);
            return importFailed (message + " The local data of the import before is kept in "
                                 + setAside.getFullPathName() + ".");
        };

        if (! data.moveFileTo (previous))
            return restorePrevious ("The local data folder could not be moved aside. Nothing was changed.");

        if (! unpacked.moveFileTo (data))
        {
            // A plug-in that looked for the data folder in the moment it was away took
            // the swap for one cut short and put the data back itself (see
            // ensureMakerDataFolder): it is in place, and ".old" is gone.
            const auto putBackMeanwhile = ! previous.exists() && data.isDirectory();
            if (! putBackMeanwhile && ! previous.moveFileTo (data))
                return importFailed (
                    "The new local data could not be put in place, and the previous local data could not be moved back. It is kept in "
                    + previous.getFullPathName() + ".");
            return restorePrevious (
                "The new local data could not be put in place. The previous local data was restored.");
        }

        discardSetAside (setAside);
        return success ("Local data import complete",
                        "The local data package has been imported. The previous local data is kept in "
                            + previous.getFullPathName() + ".");
    }
}   // namespace

juce::File getDataFolder() { return juce::File (getMakerDataPath ({})); }
juce::File getTemporaryFolder() { return getMakerDataSibling (".temp"); }
juce::File getPreviousDataFolder() { return getMakerDataSibling (".old"); }

juce::String sanitiseEntryName (const juce::String& name)
{
    const auto path = name.replaceCharacter ('\\', '/');
    if (path.isEmpty() || path.startsWithChar ('/') || path.startsWithChar ('~'))
        return {};
    if (path.length() >= 2 && path[1] == ':')
        return {};   // a drive form such as C: or C:/x

    juce::StringArray parts;
    for (const auto& part : juce::StringArray::fromTokens (path, "/", {}))
    {
        if (part == "..")
            return {};
        if (part.isNotEmpty() && part != ".")
            parts.add (part);
    }
    return parts.joinIntoString ("/");
}

bool hasLocalData() { return isRegularFile (getDataFolder().getChildFile (topLevelMarker)); }

Result exportLocalData (const juce::File& chosen, PackageLimits limits)
{
    // A package the user keeps elsewhere and links to is replaced where the link leads,
    // as the settings files are: moved onto the link, the new package would replace the
    // link and leave the linked file as it was.
    const auto target = resolveWrittenFile (chosen);
    const auto data = getDataFolder();
    if (! hasLocalData())
        return failure ("Can't find local data", "Error: Invalid local data structure.");

    juce::Array<juce::File> files;
    juce::String notUtf8;
    DataFolderWalk::collectFiles (data, files, notUtf8);
    files.removeAllInstancesOf (target);
    files.removeIf (isLeftOverOfAWrite);

    const auto refused = [] (const juce::String& reason)
    {
        return failure ("Local data export failed",
                        "The local data could not be exported, as the import would refuse the package. "
                            + (reason.isEmpty() ? juce::String() : reason + " ") + "Nothing was written.");
    };
    if (const auto reason = refusalOfExport (files, notUtf8, data, limits); reason.isNotEmpty())
        return refused (reason);

    juce::ZipFile::Builder builder;
    for (const auto& file : files)
        builder.addEntry (new ListedFileStream (DataFolderWalk::pathOf (file)), 0, file.getRelativePathFrom (data),
                          file.getLastModificationTime());

    // Built beside the target, so the final move stays on one file system and the old
    // file survives any failure before it.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    bool written = false;
    {
        juce::FileOutputStream out (temporary.getFile(), 16384);
        written = out.openedOk() && builder.writeToStream (out, nullptr);
        out.flush();
        // A write the disk stopped short (full) leaves the stream's status ok; the
        // size on disk tells whether every byte got there. JUCE still reads a package
        // that lacks its last bytes, so the import's check below would pass it.
        written = written && out.getStatus().wasOk() && temporary.getFile().getSize() == out.getPosition();
    }
    if (! written)
        return failure ("Local data export failed",
                        "The local data package could not be written to " + target.getFullPathName() + ".");

    // Files may have grown since they were listed: the package as written is checked
    // as the import will check it before it replaces anything.
    juce::Array<PackageEntry> plan;
    juce::String reason;
    if (! planPackage (juce::ZipFile (temporary.getFile()), limits, plan, reason))
        return refused (reason);

    if (! temporary.overwriteTargetFileWithTemporary())
        return failure ("Local data export failed",
                        "The local data package could not be written to " + target.getFullPathName() + ".");

    return success ("Local data export complete", "The local data package has been exported.");
}

Result importLocalData (const juce::File& chosen, PackageLimits limits)
{
    const auto package = resolveChosenFile (chosen);
    if (package == juce::File() || ! isRegularFile (package))
        return invalidPackage();

    if (const auto settled = settleUnfinishedImport(); ! settled.succeeded)
        return settled;

    juce::ZipFile zip (package);
    juce::Array<PackageEntry> plan;
    juce::String reason;
    if (! planPackage (zip, limits, plan, reason))
        return invalidPackage (reason);

    const auto temporary = getTemporaryFolder();
    DataFolderWalk::removeTree (temporary);
    if (! temporary.createDirectory().wasOk())
        return failure ("Opening file failed", "Failed to unzip the provided file.");

    Result result;
    const auto unpacked = unpackPackage (zip, plan, temporary);
    if (unpacked == Unpacked::failed)
        result = failure ("Opening file failed", "Failed to unzip the provided file.");
    else if (unpacked == Unpacked::notWritten || ! syncFileSystemOf (temporary))
        result = importFailed ("The new local data could not be written to disk. Nothing was changed.");
    else
        result = swapIn (temporary);

    DataFolderWalk::removeTree (temporary);
    return result;
}

Result deleteLocalData()
{
    // The mark of an import cut short goes first: a deletion cut short in turn must not
    // leave it beside an ".old" that the next start would then put back in place.
    bool removed = true;
    for (const auto& folder : { getSetAsideFolder(), getDataFolder(), getTemporaryFolder(), getPreviousDataFolder() })
        removed = DataFolderWalk::removeTree (folder) && removed;

    if (! removed)
        return failure ("Local data not deleted", "Some of the local data could not be deleted.");
    return success ("Local data deleted", "Local data has been deleted.");
}

Result ensureWritable()
{
    const auto data = getDataFolder();
    ensureMakerDataFolder();
    // The permission bits decide as well as the access check: an administrator
    // account passes every access check, yet the other plug-ins' own writers refuse
    // a read-only file.
    if (isReadOnlyFile (data))
        DataFolderWalk::makeOwnerWritable (data);
    if (probeWrite (data))
        return success ({}, {});

    DataFolderWalk::makeOwnerWritable (data);
    if (probeWrite (data))
        return success ({}, {});

    return failure (productName, "Can't get write access to config directory: " + data.getFullPathName() + "\n\n"
                                     + "Please verify the access rights for your computer user.");
}
}   // namespace LocalDataManager
