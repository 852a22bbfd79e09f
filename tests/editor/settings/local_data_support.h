#pragma once

// Folder trees and packages for the local-data tests: files by relative path with
// their texts, written, read back and zipped the way any ZIP tool would.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <map>

namespace LocalDataFiles
{
using Files = std::map<juce::String, juce::String>;

// Every regular file under the folder by relative path with its content.
inline Files readTree (const juce::File& folder)
{
    Files files;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        files[entry.getFile().getRelativePathFrom (folder)] = entry.getFile().loadFileAsString();
    return files;
}

inline void writeTree (const juce::File& folder, const Files& files)
{
    for (const auto& [path, text] : files)
    {
        const auto file = folder.getChildFile (path);
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (text));
    }
}

// A package with the given stored names and texts, written the way any ZIP tool would.
inline juce::File makePackage (const juce::File& file, const Files& entries)
{
    juce::ZipFile::Builder builder;
    for (const auto& [name, text] : entries)
        builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 0, name,
                          juce::Time::getCurrentTime());
    juce::FileOutputStream out (file);
    builder.writeToStream (out, nullptr);
    return file;
}

inline juce::StringArray entryNames (const juce::File& package)
{
    juce::ZipFile zip (package);
    juce::StringArray names;
    for (int i = 0; i < zip.getNumEntries(); ++i)
        names.add (zip.getEntry (i)->filename);
    names.sort (false);
    return names;
}
}   // namespace LocalDataFiles

using namespace LocalDataFiles;
