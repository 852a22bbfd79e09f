#pragma once

#include "params/settings/FileStamp.h"
#include "params/settings/MakerData.h"   // the outside-XML readers, for the includers of this header too

#include <juce_core/juce_core.h>

#include <memory>

// The process-wide copy of the product settings file ("VBK KEL LustreEQ.conf"): root
// element `Vennbrook`, one child element per section, one attribute per key, and the
// user presets under `presets`.
//
// Locks, both recursive, in this order after the owner's parameter lock: the
// settings-file lock (held around loading the file and around every read-modify-write
// of it) and the settings-tree lock (held around every access to the tree). Nobody
// waits for the file lock while holding the tree lock.
//
// Change detection between instances and processes goes by the file's stamp
// (modification time, inode and size), never by file locks. Every writer first
// reloads a file whose stamp changed and keeps the stamp of the file it wrote, so an
// update written by another instance in the meantime, or moved in right after, is
// not lost.
class SharedSettings
{
public:
    static juce::CriticalSection& getFileLock();
    static juce::CriticalSection& getTreeLock();

    //==== The tree; the caller holds the tree lock.
    static bool hasTree();
    // The section is the first child of the root whose tag equals it ignoring case;
    // the key is its attribute named exactly key, else exactly altKey (when not
    // empty). False when neither exists.
    static bool find (const juce::String& section, const juce::String& key, const juce::String& altKey,
                      juce::String& value);
    // Sets the attribute on the first matching section, appending the section at the
    // end of the root when there is none. Nothing without a tree.
    static void set (const juce::String& section, const juce::String& key, const juce::String& value);

    //==== File state
    static int getChangeCounter();
    // Modification time of the file at the last load or own write, ms since 1970.
    static juce::int64 getFileTime();

    //==== Whole operations; each takes the locks it needs.
    // Reloads the tree when there is none or the file's stamp changed since the last
    // load or own write. A load that fails keeps the counter, and the stamp unless the
    // file gave a tree (another root), and remembers the failed file's stamp: that file
    // is read again only once it changes, as a missing file is.
    static void reloadIfChanged (const juce::String& fileName);
    // The value of a setting, loading the tree first when there is none.
    static bool lookup (const juce::String& fileName, const juce::String& section, const juce::String& key,
                        const juce::String& altKey, juce::String& value);
    // Stores a setting and rewrites the file, unless the file already holds exactly
    // this value. Reloads a changed file first, and again when another process wrote
    // the file while this one wrote it (writeXmlFileOver), and makes the maker's folder
    // when it is missing. True when the file was written; a write that fails leaves the
    // tree as the file holds it.
    static bool store (const juce::String& fileName, const juce::String& section, const juce::String& key,
                       const juce::String& value);
    // After a preset operation wrote the file: the tree becomes the written document
    // and the stamp that of the file as written (writeXmlFileStamped). The caller holds
    // the file lock.
    static void adoptWrittenDocument (const juce::XmlElement& root, const FileStamp& written);

    // Deletes the tree (the last processor of the process calls it); a later lookup
    // loads it again.
    static void free();
};

// Reads the product settings file into the tree; the caller holds the settings-file
// lock. Creates the maker's folder when missing (false when it cannot). A missing file
// gives an empty `Vennbrook` tree and true; a file that readXmlFile refuses
// (unparsable, declarations, nesting) leaves no tree and false; another root element
// becomes the tree but gives false.
bool loadSharedSettings (const juce::String& fileName, juce::File& file);

void freeSharedSettings();
