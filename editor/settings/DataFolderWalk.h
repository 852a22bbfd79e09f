#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// The walks of the local data folder, by the names' bytes and never through a link.
// JUCE's directory iterator takes every name for UTF-8: a name in another code page
// named no file, and an over-long form was copied past the end of its string (which
// hung or ended the walk), so every walk of the local data goes through these.
namespace DataFolderWalk
{
std::string pathOf (const juce::File& file);

// The names in a folder, "." and ".." left out, as the bytes they are.
std::vector<std::string> namesIn (const std::string& folder);

// Every regular file under the folder, walked without following links, so a link
// inside the data folder can neither leak outside files into a package nor loop. A
// file or folder whose name is not UTF-8 is left out, the first one's path (read with
// U+FFFD) kept in notUtf8.
void collectFiles (const juce::File& folder, juce::Array<juce::File>& found, juce::String& notUtf8);

// Owner write bit on the entry and everything under it the user owns; links are left
// alone, as are entries of other users (changing those is not ours to do).
void makeOwnerWritable (const juce::File& entry);

// Removes the entry, a folder with everything in it, never through a link (only the
// link goes): true when nothing of it is left.
bool removeTree (const juce::File& entry);
}   // namespace DataFolderWalk
