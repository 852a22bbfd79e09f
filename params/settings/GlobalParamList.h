#pragma once

#include "params/parameters/ParamList.h"
#include "params/settings/FileStamp.h"

#include <optional>

// The maker-wide preferences shared by every plug-in of the maker through the file
// "global.conf" in the maker's data folder: root element Vennbrook, one child element
// per preference holding its value text. Entries of other plug-ins survive a rewrite.
// Used on the thread that builds the processor and on the message thread only.
class GlobalParamList : public ParamList
{
public:
    enum Index
    {
        sliderMode = 0,
        mouseSensitivity,
        useOpenGL,
        checkForUpdate,
        showUpdateNotifications,
        cacheAnalyzedAudioFiles,
        numPreferences
    };

    static constexpr const char* defaultFileName = "global.conf";

    explicit GlobalParamList (MonotonicClock clock = {});
    ~GlobalParamList() override;

    // Creates the six preferences (DiscreteParameter each) at their indices.
    void createPreferences();

    // Stores the file name, loads the file (creating it when missing) and remembers
    // its stamp.
    void setFile (const juce::String& fileName);
    // Reads the file into the entries. A file that is missing, does not parse, or has
    // another root changes nothing, and nothing is written.
    void load (const juce::String& fileName);
    // Writes the entries into the file, keeping foreign elements in place.
    bool save (const juce::String& fileName);
    // save() with the stored name, over the version of the file this list read last;
    // on success remembers the stamp of the file it wrote so that this list does not
    // reload its own write (but does read a file another instance moved in after it).
    // When another instance wrote the file in the meantime, its file is read and this
    // list's own changes are made again on it before the next try: writing every entry
    // over it would put this list's older values back over the other's changes.
    bool saveAndStamp();
    // At most one check per second; reloads when the file's stamp changed.
    void reloadIfChanged();
    // The same check at once, past the throttle. A writer calls it before it changes
    // entries: save() writes every entry, and would put this list's older values back
    // over what another instance wrote since this list last looked. A file deleted
    // since gives the defaults and stays missing.
    void reloadIfFileChanged();

    juce::String getFileName() const { return fileName; }
    juce::String getFilePath() const { return filePath; }
    FileStamp getFileStamp() const { return fileStamp; }

private:
    // save(), giving the stamp of the file as written. With overtaken, the file is
    // written only while it is still the version of fileStamp (writeXmlFileOver).
    std::optional<FileStamp> write (const juce::String& name, bool* overtaken);
    // The entries' values from a document of the file's root.
    void readValues (const juce::XmlElement& root);
    // Every entry to its default, marked as a load marks it.
    void takeDefaults();
    juce::StringArray getValueTexts() const;
    // Reads the file another instance wrote and sets again the entries this list
    // changed since it last read or wrote the file.
    void reloadKeepingOwnChanges();

    juce::String fileName;
    juce::String filePath;
    FileStamp fileStamp;
    // The entries' value texts as last read from the file or written to it.
    juce::StringArray textsInFile;
    PollThrottle pollThrottle;
};
