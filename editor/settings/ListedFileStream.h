#pragma once

#include <juce_core/juce_core.h>

#include <string>

// A listed file of the data folder, opened when the package comes to it, and read
// only while it is still a regular file: another program may have swapped it for a
// link (which must not lead a package out of the folder) or a pipe (which would
// block the open) since it was listed. Such a file reads as an error, and the
// export fails. Opened late, so a folder of many files does not hold them all open.
class ListedFileStream : public juce::InputStream
{
public:
    explicit ListedFileStream (std::string pathToRead);
    ~ListedFileStream() override;

    juce::int64 getTotalLength() override { return -1; }
    bool isExhausted() override { return ended; }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override { return newPosition == position; }
    int read (void* destination, int maxBytes) override;

private:
    // True once the file is open as a regular file; a failure is final.
    bool openOnce();

    const std::string path;
    int fd = -1;
    bool failed = false, ended = false;
    juce::int64 position = 0;

    JUCE_DECLARE_NON_COPYABLE (ListedFileStream)
};
