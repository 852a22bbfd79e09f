#include "params/settings/SharedSettings.h"

#include "params/settings/MakerData.h"

#include <optional>

namespace
{
const char* const rootTag = "Vennbrook";

// The process-wide state behind SharedSettings. Created on first use and kept
// for the life of the module; free() only drops the tree.
struct SettingsState
{
    juce::CriticalSection fileLock;   // JUCE's critical sections are recursive
    juce::CriticalSection treeLock;
    std::unique_ptr<juce::XmlElement> tree;
    FileStamp stamp;   // of the file as last loaded or written here
    // The stamp of a file that failed to load: it is not read again until it
    // changes (a large damaged file would otherwise be read at every lookup).
    std::optional<FileStamp> unreadable;
    int changeCounter = 0;
};

SettingsState& state()
{
    static SettingsState instance;
    return instance;
}

juce::File settingsFileFor (const juce::String& fileName) { return juce::File (getMakerDataPath (fileName)); }
}

//==============================================================================
juce::CriticalSection& SharedSettings::getFileLock() { return state().fileLock; }
juce::CriticalSection& SharedSettings::getTreeLock() { return state().treeLock; }

bool SharedSettings::hasTree()
{
    const juce::ScopedLock treeLock (getTreeLock());
    return state().tree != nullptr;
}

bool SharedSettings::find (const juce::String& section, const juce::String& key, const juce::String& altKey,
                           juce::String& value)
{
    const juce::ScopedLock treeLock (getTreeLock());
    const auto* tree = state().tree.get();
    if (tree == nullptr)
        return false;

    const auto* element = findChildIgnoringCase (*tree, section);
    if (element == nullptr)
        return false;

    if (element->hasAttribute (key))
    {
        value = element->getStringAttribute (key);
        return true;
    }
    if (altKey.isNotEmpty() && element->hasAttribute (altKey))
    {
        value = element->getStringAttribute (altKey);
        return true;
    }
    return false;
}

void SharedSettings::set (const juce::String& section, const juce::String& key, const juce::String& value)
{
    const juce::ScopedLock treeLock (getTreeLock());
    auto* tree = state().tree.get();
    if (tree == nullptr)
        return;

    auto* element = findChildIgnoringCase (*tree, section);
    if (element == nullptr)
        element = tree->createNewChildElement (section);
    element->setAttribute (key, value);
}

int SharedSettings::getChangeCounter()
{
    const juce::ScopedLock treeLock (getTreeLock());
    return state().changeCounter;
}

juce::int64 SharedSettings::getFileTime()
{
    const juce::ScopedLock treeLock (getTreeLock());
    return state().stamp.millis();
}

void SharedSettings::reloadIfChanged (const juce::String& fileName)
{
    const auto file = settingsFileFor (fileName);
    const auto isCurrent = [&file]
    {
        const auto now = FileStamp::of (file);
        const juce::ScopedLock treeLock (getTreeLock());
        return (state().tree != nullptr && now == state().stamp) || state().unreadable == now;
    };

    if (isCurrent())
        return;

    const juce::ScopedLock fileLock (getFileLock());
    if (isCurrent())   // another thread reloaded while this one waited
        return;

    // The stamp is taken before reading: a write that lands during the read makes
    // the next check read again rather than go unnoticed.
    const auto stampBefore = FileStamp::of (file);
    juce::File loadedFile;
    const bool loaded = loadSharedSettings (fileName, loadedFile);
    const juce::ScopedLock treeLock (getTreeLock());
    if (loaded)
    {
        state().stamp = stampBefore;
        state().unreadable.reset();
        ++state().changeCounter;
    }
    else if (! stampBefore.isMissing())
    {
        state().unreadable = stampBefore;
        // A file with another root is still the tree: a store writes over the version read.
        if (state().tree != nullptr)
            state().stamp = stampBefore;
    }
}

bool SharedSettings::lookup (const juce::String& fileName, const juce::String& section, const juce::String& key,
                             const juce::String& altKey, juce::String& value)
{
    if (! hasTree())
        reloadIfChanged (fileName);
    return find (section, key, altKey, value);
}

bool SharedSettings::store (const juce::String& fileName, const juce::String& section, const juce::String& key,
                            const juce::String& value)
{
    // The file as it is now tells whether the value is already stored: a tree read
    // before another process changed the setting would skip putting it back.
    reloadIfChanged (fileName);
    juce::String existing;
    if (find (section, key, {}, existing) && existing == value)
        return false;

    const juce::ScopedLock fileLock (getFileLock());
    // A tree read while the file was missing stays current once the folder is gone as
    // well (the local data deleted again), so no reload makes the folder the file goes into.
    if (! ensureMakerDataFolder())
        return false;

    for (int attempt = 0; attempt < maxSharedWriteAttempts; ++attempt)
    {
        // A write another process finished while this one wrote is read here first.
        reloadIfChanged (fileName);

        std::unique_ptr<juce::XmlElement> copy, asInFile;
        FileStamp basis;
        {
            const juce::ScopedLock treeLock (getTreeLock());
            if (state().tree == nullptr)
                return false;
            asInFile = std::make_unique<juce::XmlElement> (*state().tree);
            set (section, key, value);
            copy = std::make_unique<juce::XmlElement> (*state().tree);
            basis = state().stamp;
        }

        // Written from a copy, so lookups (the audio thread among them) never wait for
        // the disk; every change of the tree happens under the file lock held here.
        bool overtaken = false;
        const auto written = writeXmlFileOver (*copy, settingsFileFor (fileName), basis, overtaken);
        const juce::ScopedLock treeLock (getTreeLock());
        if (written.has_value())
        {
            state().stamp = *written;
            ++state().changeCounter;
            return true;
        }
        // A value the file refused would pass for stored and keep a later store from
        // writing it. Nothing changed for the readers then: the open editors keep what
        // they show (a scale just chosen stays for this session).
        state().tree = std::move (asInFile);
        if (! overtaken)
            return false;
    }
    return false;
}

void SharedSettings::adoptWrittenDocument (const juce::XmlElement& root, const FileStamp& written)
{
    auto copy = std::make_unique<juce::XmlElement> (root);
    const juce::ScopedLock treeLock (getTreeLock());
    state().tree = std::move (copy);
    state().stamp = written;
    ++state().changeCounter;
}

void SharedSettings::free()
{
    std::unique_ptr<juce::XmlElement> released;
    const juce::ScopedLock treeLock (getTreeLock());
    released = std::move (state().tree);
}

//==============================================================================
bool loadSharedSettings (const juce::String& fileName, juce::File& file)
{
    if (! ensureMakerDataFolder())
        return false;

    file = settingsFileFor (fileName);

    if (! file.existsAsFile())
    {
        auto emptyTree = std::make_unique<juce::XmlElement> (rootTag);
        const juce::ScopedLock treeLock (SharedSettings::getTreeLock());
        state().tree = std::move (emptyTree);
        return true;
    }

    auto parsed = readXmlFile (file);
    const bool isSettings = parsed != nullptr && tagMatches (*parsed, rootTag);
    const juce::ScopedLock treeLock (SharedSettings::getTreeLock());
    state().tree = std::move (parsed);
    return isSettings;
}

void freeSharedSettings() { SharedSettings::free(); }
