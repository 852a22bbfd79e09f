#pragma once

#include "params/settings/FileStamp.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

// The maker's data folder and the XML text format shared by every file kept there.

// The user's application-data folder + "Vennbrook Works", followed by the file name
// when one is given. An empty name gives the folder itself without a trailing
// separator. Creates nothing.
juce::String getMakerDataPath (const juce::String& name);

// The maker's data folder's sibling named by the folder's name and this suffix (the
// local-data import's ".temp", ".old" and ".old.replaced"). Creates nothing.
juce::File getMakerDataSibling (const juce::String& suffix);

// Makes sure the maker's data folder exists, creating it with its parents; true when
// it exists afterwards. When a local-data import was cut short (a crash) after it had
// moved the folder to ".old" and before the new data took its place, that ".old" is
// the user's data and goes back into the folder's place instead.
bool ensureMakerDataFolder();

// Encoding "UTF-8", line wrap 255, "\r\n" line ends.
juce::XmlElement::TextFormat makerXmlFormat();

// A file the user made read-only (no write permission left). Moving a new file over
// it, as the writer does, would ignore its permissions, so writers ask first.
bool isReadOnlyFile (const juce::File& file);

// The file a write of this one replaces: the file a symbolic link finally reaches (a
// file the user keeps elsewhere and links into the maker's folder), else the file
// itself. Readers already read through the link; a write that moved its new file
// onto the link would replace the link and leave its target behind.
juce::File resolveWrittenFile (const juce::File& file);

// Writes the whole tree in the maker's text format. The file is replaced atomically
// (written aside, then moved in place), so a reader never sees half a file; a link
// is written through (resolveWrittenFile). A file the user made read-only is left
// as it is, and the write fails; so does one the disk took only in part (full), and
// the old file stays.
bool writeXmlFile (const juce::XmlElement& tree, const juce::File& file);
// writeXmlFile, giving the stamp of the file it wrote (nothing when it failed). The
// stamp is taken from the new file before it is moved in place: read from the path
// afterwards, it would be that of a file another process moved there in between,
// which would then pass for this one and never be read.
std::optional<FileStamp> writeXmlFileStamped (const juce::XmlElement& tree, const juce::File& file);
// writeXmlFileStamped for a tree made from the file as it was at basis (its stamp, taken
// before it was read). When the file no longer has that stamp once the new document is
// written (another process wrote it meanwhile), nothing is moved in place and overtaken
// is set: the caller reads the file again and makes its change on what the other wrote.
std::optional<FileStamp> writeXmlFileOver (const juce::XmlElement& tree, const juce::File& file, const FileStamp& basis,
                                           bool& overtaken);
// How often a read-modify-write of a shared file starts again when it is overtaken.
constexpr int maxSharedWriteAttempts = 4;

// The one reader of XML from outside (settings files, global.conf, preset files,
// state, state codes). The root element of the text, or null when it is empty, does
// not parse, declares a DOCTYPE or an ENTITY (the parser would expand entities
// without bound, and no file or text of this system needs them), nests elements
// more than 64 deep (JUCE's parser recurses per level; this system's documents nest
// four), holds a construct whose extent the depth count cannot be sure of, or a
// reference the parser would misread: a name other than the five predefined
// entities, or a number that is no Unicode code point (see xmlNestsWithin). A crafted
// text gets the same refusal as a damaged one, and a file refused here is never
// written back by the readers that would rewrite it. Bytes that are not UTF-8 are
// read as U+FFFD (toValidUtf8), so one stray byte costs one character, not the text.
std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text);

// parseXmlText for a text that must stay small in what it carries: more than
// maxAttributes attributes in all, or one value longer than maxValueLength
// characters, is refused in the same pass before parsing (JUCE's parser enters every
// attribute name into its process-wide string pool, one sorted insertion each).
std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text, int maxAttributes, int maxValueLength);

// Files read by readXmlFile (the product settings file, "global.conf") larger than
// this are refused unread, like a file that does not parse. The largest file the
// product writes itself, every user preset slot holding long texts under every
// custom-model key, is about 0.5 MiB; a damaged file of tens of MiB would cost
// seconds per instance to read and convert.
constexpr juce::int64 maxSettingsFileBytes = 8 * 1024 * 1024;

// The bytes of a file from outside, read no further than one byte past maxBytes: the
// size a file gives bounds nothing (it may grow after the look, or be a pipe or a
// device behind a link, which give none; /dev/zero never ends). Nothing when the file
// holds more than maxBytes; a file that cannot be opened reads as empty.
std::optional<juce::MemoryBlock> readBoundedBytes (const juce::File& file, juce::int64 maxBytes);

// readBoundedBytes decoded by decodeOutsideBytes.
std::optional<juce::String> readBoundedText (const juce::File& file, juce::int64 maxBytes);

// parseXmlText of the file's content; null when the file is missing, is no regular
// file (a link is followed; a named pipe or a device is never opened) or holds more
// than maxSettingsFileBytes.
std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file);

// The same two readers under the names the processor and the preset files use.
inline std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text) { return parseXmlText (text); }
inline std::unique_ptr<juce::XmlElement> readOutsideXmlFile (const juce::File& file) { return readXmlFile (file); }

// Tag comparison ignoring case. (JUCE's hasTagName asserts on a case mismatch.)
bool tagMatches (const juce::XmlElement& element, const juce::String& tag);

// The first child element (not a text node) whose tag matches ignoring case.
juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, const juce::String& tag);
