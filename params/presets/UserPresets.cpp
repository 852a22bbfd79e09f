#include "params/presets/UserPresets.h"

#include "params/parameters/NumberText.h"
#include "params/presets/PresetElementNames.h"
#include "params/settings/MakerData.h"
#include "params/settings/SharedSettings.h"

using namespace PresetElementNames;

namespace
{
const char* const rootTag = "Vennbrook";

bool isLive (const juce::XmlElement& entry) { return ! entry.getBoolAttribute (deletedAttribute); }

// Copies the attributes of source onto target: existing ones are overwritten in
// place, new ones appended.
void copyAttributes (const juce::XmlElement& source, juce::XmlElement& target)
{
    for (int i = 0; i < source.getNumAttributes(); ++i)
        target.setAttribute (source.getAttributeName (i), source.getAttributeValue (i));
}

// Gives entry the values of a preset element: its attributes and those of its
// `logical` child. The removed attributes (data strings that became empty) are
// taken off the entry.
void writeValues (juce::XmlElement& entry, const juce::XmlElement& values, const juce::StringArray& removed)
{
    for (const auto& name : removed)
        entry.removeAttribute (name);

    copyAttributes (values, entry);

    if (const auto* logical = findChildIgnoringCase (values, logicalTag))
    {
        auto* target = findChildIgnoringCase (entry, logicalTag);
        if (target == nullptr)
            target = entry.createNewChildElement (logicalTag);
        copyAttributes (*logical, *target);
    }
}
}

UserPresetFile::UserPresetFile (const juce::String& name, SlotNumbering slotNumbering)
    : fileName (name), numbering (std::move (slotNumbering))
{
}

juce::File UserPresetFile::getFile() const { return juce::File (getMakerDataPath (fileName)); }

std::unique_ptr<juce::XmlElement> UserPresetFile::readDocument() const
{
    // A document of another root is none of the maker's settings files: no load takes
    // presets from it, so none may be written into it either.
    auto root = readOutsideXmlFile (getFile());
    return root != nullptr && tagMatches (*root, rootTag) ? std::move (root) : nullptr;
}

bool UserPresetFile::rewrite (bool createWhenMissing, const std::function<Change (juce::XmlElement&)>& change) const
{
    const juce::ScopedLock fileLock (SharedSettings::getFileLock());
    for (int attempt = 0; attempt < maxSharedWriteAttempts; ++attempt)
    {
        // Taken before the read: the write goes in only over the version read.
        const auto basis = FileStamp::of (getFile());
        auto root = createWhenMissing && ! getFile().existsAsFile() ? std::make_unique<juce::XmlElement> (rootTag)
                                                                    : readDocument();
        if (root == nullptr)
            return false;   // an empty or damaged file is left for the user to repair

        const auto decision = change (*root);
        if (decision != Change::write)
            return decision == Change::nothingToWrite;

        bool overtaken = false;
        if (const auto written = writeXmlFileOver (*root, getFile(), basis, overtaken))
        {
            SharedSettings::adoptWrittenDocument (*root, *written);
            return true;
        }
        if (! overtaken)
            return false;
    }
    return false;
}

bool UserPresetFile::canWrite() const
{
    const juce::ScopedLock fileLock (SharedSettings::getFileLock());
    if (! ensureMakerDataFolder())
        return false;
    // The new document is written beside the file (a link's target) and moved in place:
    // a folder that takes no new file keeps every write out, even of a file that may be
    // written.
    const auto file = resolveWrittenFile (getFile());
    if (! file.getParentDirectory().hasWriteAccess())
        return false;
    return ! file.existsAsFile() || (! isReadOnlyFile (file) && readDocument() != nullptr);
}

bool UserPresetFile::writeEntry (int number, const juce::String& name, const juce::XmlElement& values,
                                 const juce::StringArray& removed, const std::optional<juce::String>& held) const
{
    const juce::ScopedLock fileLock (SharedSettings::getFileLock());
    if (! ensureMakerDataFolder())
        return false;

    return rewrite (true,
                    [&] (juce::XmlElement& root)
                    {
                        auto* presets = findNumberedPresets (root);
                        if (presets == nullptr)
                            presets = root.createNewChildElement (presetsTag);
                        if (holdsAnotherPreset (*presets, number, held))
                            return Change::refused;

                        if (auto* entry = findEntry (*presets, number, false))
                        {
                            if (entry->getBoolAttribute (deletedAttribute))
                                entry->setAttribute (deletedAttribute, "0");
                            entry->setAttribute (nameAttribute, name);
                            writeValues (valuesOf (*entry), values, removed);
                        }
                        else
                        {
                            auto* added = presets->createNewChildElement (presetTag);
                            added->setAttribute (numberAttribute, number);
                            added->setAttribute (nameAttribute, name);
                            writeValues (*added, values, removed);
                        }
                        return Change::write;
                    });
}

bool UserPresetFile::markDeleted (int number, const std::optional<juce::String>& held) const
{
    return rewrite (false,
                    [&] (juce::XmlElement& root)
                    {
                        auto* presets = findNumberedPresets (root);
                        if (presets == nullptr)
                            return Change::refused;
                        if (holdsAnotherPreset (*presets, number, held))
                            return Change::nothingToWrite;

                        // Every live one: an earlier entry of the number left live would
                        // come back with the next load.
                        while (auto* entry = findEntry (*presets, number, true))
                            entry->setAttribute (deletedAttribute, "1");
                        return Change::write;
                    });
}

std::vector<int> UserPresetFile::liveNumbers() const
{
    std::vector<int> numbers;
    const juce::ScopedLock fileLock (SharedSettings::getFileLock());
    const auto root = readDocument();
    const auto* presets = root != nullptr ? findNumberedPresets (*root) : nullptr;
    if (presets == nullptr)
        return numbers;

    for (const auto* entry : presets->getChildIterator())
        if (tagMatches (*entry, presetTag) && isLive (*entry) && entry->hasAttribute (numberAttribute))
            numbers.push_back (readIntAttribute (*entry, numberAttribute, 0));
    return numbers;
}

std::unique_ptr<juce::XmlElement> UserPresetFile::readLiveEntry (int number, bool& fileHasPresets) const
{
    fileHasPresets = false;
    const auto presets = readPresetsElement();
    if (presets == nullptr)
        return nullptr;

    fileHasPresets = true;
    if (const auto* entry = findEntry (*presets, number, true))
        return std::make_unique<juce::XmlElement> (*entry);
    return nullptr;
}

std::unique_ptr<juce::XmlElement> UserPresetFile::readPresetsElement() const
{
    const juce::ScopedLock fileLock (SharedSettings::getFileLock());
    const auto root = readDocument();
    if (root == nullptr)
        return nullptr;
    if (const auto* presets = findNumberedPresets (*root))
        return std::make_unique<juce::XmlElement> (*presets);
    return nullptr;
}

juce::XmlElement* UserPresetFile::findNumberedPresets (const juce::XmlElement& root) const
{
    auto* presets = findPresets (root);
    if (presets != nullptr)
        numberAsLoaded (*presets, numbering);
    return presets;
}

void UserPresetFile::numberAsLoaded (juce::XmlElement& presets, const SlotNumbering& numbering)
{
    int position = 1;
    for (auto* entry : presets.getChildIterator())
    {
        if (! tagMatches (*entry, presetTag) || ! isLive (*entry))
            continue;
        const int number = readIntAttribute (*entry, numberAttribute, position);
        const auto slotNumber = numbering ? numbering (number) : std::optional<int> (number);
        if (! slotNumber.has_value())
            continue;
        // A number already in the slot's form keeps the text the file gave it.
        if (! entry->hasAttribute (numberAttribute) || *slotNumber != number)
            entry->setAttribute (numberAttribute, *slotNumber);
        ++position;
    }
}

juce::XmlElement* UserPresetFile::findPresets (const juce::XmlElement& root)
{
    return findChildIgnoringCase (root, presetsTag);
}

juce::XmlElement* UserPresetFile::findEntry (const juce::XmlElement& presets, int number, bool liveOnly)
{
    // A file merged or edited by hand may hold several entries of one number: a save,
    // a deletion or a revert that took another one than the load would be undone by
    // the next start.
    juce::XmlElement* live = nullptr;
    juce::XmlElement* deleted = nullptr;
    for (auto* entry : presets.getChildIterator())
    {
        if (! tagMatches (*entry, presetTag) || ! entry->hasAttribute (numberAttribute)
            || readIntAttribute (*entry, numberAttribute, 0) != number)
            continue;
        if (isLive (*entry))
            live = entry;
        else if (deleted == nullptr)
            deleted = entry;
    }
    return live != nullptr || liveOnly ? live : deleted;
}

bool UserPresetFile::holdsAnotherPreset (const juce::XmlElement& presets, int number,
                                         const std::optional<juce::String>& held)
{
    const auto* entry = findEntry (presets, number, true);
    return entry != nullptr && held.has_value() && entry->getStringAttribute (nameAttribute) != *held;
}

const juce::XmlElement& UserPresetFile::valuesOf (const juce::XmlElement& entry)
{
    const auto* factoryForm = findChildIgnoringCase (entry, factoryValuesTag);
    return factoryForm != nullptr ? *factoryForm : entry;
}

juce::XmlElement& UserPresetFile::valuesOf (juce::XmlElement& entry)
{
    return const_cast<juce::XmlElement&> (valuesOf (static_cast<const juce::XmlElement&> (entry)));
}

int UserPresetFile::readIntAttribute (const juce::XmlElement& element, const juce::String& name, int fallback)
{
    if (! element.hasAttribute (name))
        return fallback;
    return NumberText::readLeadingInt (element.getStringAttribute (name));
}
