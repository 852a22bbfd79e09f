#include "params/settings/MakerData.h"

#include "params/settings/ValidUtf8.h"
#include "params/settings/XmlNestingCheck.h"

#include <limits>

#include <sys/stat.h>

namespace
{
const char* const makerFolderName = "Vennbrook Works";

// JUCE's parser recurses once per nesting level, so a text nested deeply enough
// would overflow the stack. The system's documents nest four levels at most.
constexpr int maxNestingDepth = 64;

// JUCE's file stream drops the count of a write that stopped short (a disk that filled
// up part way through): its flush() ignores it and its status stays ok. The size on
// disk tells whether every byte got there; the status after the flush catches what
// failed outright, a failed fsync among it. The stamp of the file written, nothing
// unless all of it was.
std::optional<FileStamp> writeWholeFile (const void* data, size_t size, const juce::File& file)
{
    {
        juce::FileOutputStream out (file);
        if (! out.openedOk() || ! out.write (data, size))
            return std::nullopt;
        out.flush();
        if (out.getStatus().failed())
            return std::nullopt;
    }
    const auto stamp = FileStamp::of (file);
    if (stamp.isMissing() || stamp.size != (int64_t) size)
        return std::nullopt;
    return stamp;
}

// A local-data import moves the folder to ".old", then its unpacked package from
// ".temp" into the folder's place, with ".old.replaced" present while it swaps. A
// process killed between the two moves leaves no folder and the user's data in
// ".old": a start that made the folder anew would show the defaults as if all were
// lost, and whatever was saved since would go once the next import settled the swap.
// The data goes back in place first; the next import then settles the rest.
void putBackDataOfCutImport (const juce::File& folder)
{
    const auto previous = getMakerDataSibling (".old");
    if (getMakerDataSibling (".old.replaced").isDirectory() && getMakerDataSibling (".temp").isDirectory()
        && previous.isDirectory())
        previous.moveFileTo (folder);
}

// Writes the tree beside the target and moves it in place only once complete; the
// move keeps the file's inode, size and modification time. With a basis, the file must
// still have that stamp after the write (see writeXmlFileOver): the write, whose flush
// waits for the disk, is most of the time a read-modify-write takes.
std::optional<FileStamp> writeXmlInPlace (const juce::XmlElement& tree, const juce::File& file, const FileStamp* basis,
                                          bool* overtaken)
{
    const auto target = resolveWrittenFile (file);
    if (isReadOnlyFile (target))
        return std::nullopt;

    juce::MemoryOutputStream text;
    tree.writeTo (text, makerXmlFormat());

    juce::TemporaryFile temporary (target);
    const auto stamp = writeWholeFile (text.getData(), text.getDataSize(), temporary.getFile());
    if (! stamp.has_value())
        return std::nullopt;
    if (basis != nullptr && FileStamp::of (target) != *basis)
    {
        *overtaken = true;
        return std::nullopt;
    }
    if (! temporary.overwriteTargetFileWithTemporary())
        return std::nullopt;
    return stamp;
}

bool declaresDoctypeOrEntity (const juce::String& text)
{
    return text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY");
}

}

juce::String getMakerDataPath (const juce::String& name)
{
    const auto folder =
        juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile (makerFolderName);
    if (name.isEmpty())
        return folder.getFullPathName();
    return folder.getChildFile (name).getFullPathName();
}

juce::File getMakerDataSibling (const juce::String& suffix)
{
    const juce::File folder (getMakerDataPath ({}));
    return folder.getSiblingFile (folder.getFileName() + suffix);
}

bool ensureMakerDataFolder()
{
    const juce::File folder (getMakerDataPath ({}));
    if (! folder.isDirectory())
        putBackDataOfCutImport (folder);
    if (! folder.isDirectory())
        folder.createDirectory();   // creates missing parents as well
    return folder.isDirectory();
}

juce::XmlElement::TextFormat makerXmlFormat()
{
    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 255;
    format.newLineChars = "\r\n";
    return format;
}

bool isReadOnlyFile (const juce::File& file)
{
    struct stat info
    {
    };
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return false;   // missing: a write creates it
    // Root passes every access check, so the write bits decide as well.
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ! file.hasWriteAccess();
}

juce::File resolveWrittenFile (const juce::File& file)
{
    // At most as many hops as the system follows. A link that reaches no regular file
    // (a loop, a target gone with its folder, a device) is itself replaced by the
    // written file: the new document is moved onto the target, which must never be
    // a device.
    auto target = file;
    for (int hops = 0; hops < 40 && target.isSymbolicLink(); ++hops)
        target = target.getLinkedTarget();

    struct stat info
    {
    };
    const bool regular = ::lstat (target.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
    return regular ? target : file;
}

bool writeXmlFile (const juce::XmlElement& tree, const juce::File& file)
{
    return writeXmlFileStamped (tree, file).has_value();
}

std::optional<FileStamp> writeXmlFileStamped (const juce::XmlElement& tree, const juce::File& file)
{
    return writeXmlInPlace (tree, file, nullptr, nullptr);
}

std::optional<FileStamp> writeXmlFileOver (const juce::XmlElement& tree, const juce::File& file, const FileStamp& basis,
                                           bool& overtaken)
{
    overtaken = false;
    return writeXmlInPlace (tree, file, &basis, &overtaken);
}

std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text)
{
    return parseXmlText (text, std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
}

std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& outsideText, int maxAttributes, int maxValueLength)
{
    const auto text = toValidUtf8 (outsideText);

    if (declaresDoctypeOrEntity (text) || ! xmlWithinLimits (text, { maxNestingDepth, maxAttributes, maxValueLength }))
        return nullptr;
    return juce::parseXML (text);
}

std::optional<juce::MemoryBlock> readBoundedBytes (const juce::File& file, juce::int64 maxBytes)
{
    juce::MemoryBlock data;
    if (juce::FileInputStream in (file); in.openedOk())
        in.readIntoMemoryBlock (data, (ssize_t) maxBytes + 1);

    if ((juce::int64) data.getSize() > maxBytes)
        return std::nullopt;
    return data;
}

std::optional<juce::String> readBoundedText (const juce::File& file, juce::int64 maxBytes)
{
    const auto data = readBoundedBytes (file, maxBytes);
    if (! data.has_value())
        return std::nullopt;
    return decodeOutsideBytes (data->getData(), data->getSize());
}

std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file)
{
    // Only a regular file, a link followed: a named pipe in its place would be opened
    // to wait for a writer that may never come, holding up the host's thread for good.
    struct stat info
    {
    };
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return nullptr;
    const auto text = readBoundedText (file, maxSettingsFileBytes);
    return text.has_value() ? parseXmlText (*text) : nullptr;
}

bool tagMatches (const juce::XmlElement& element, const juce::String& tag)
{
    return ! element.isTextElement() && element.getTagName().equalsIgnoreCase (tag);
}

juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, const juce::String& tag)
{
    for (auto* child : parent.getChildIterator())
        if (tagMatches (*child, tag))
            return child;
    return nullptr;
}
