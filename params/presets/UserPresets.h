#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The `presets` element of the product settings file: the user presets and the user's
// own versions of factory slots, as `preset` entries with `_No_`, `_Name_`,
// `_Deleted_` and the preset's values. Deleted entries stay in the file ("1") and are
// revived in place when their number is saved again.
//
// Every operation is one whole file operation under the settings-file lock: it reads
// the file afresh, so entries saved by other instances and processes are respected,
// and after a write the process-wide settings tree takes the written document and its
// stamp. A file that exists but does not parse, or has another root than `Vennbrook`,
// is never written.
//
// Entries are found by the number a load of the bank gives them (see numberAsLoaded),
// so an entry without `_No_`, or numbered in another form of its slot's number, is
// the one a save, a deletion or a revert of that slot works on.
class UserPresetFile
{
public:
    // The number of the slot an entry of that `_No_` fills when the bank is loaded,
    // or nothing when it fills none.
    using SlotNumbering = std::function<std::optional<int> (int number)>;

    // Without a numbering, every number is a slot's number.
    explicit UserPresetFile (const juce::String& fileName, SlotNumbering numbering = {});

    const juce::String& getFileName() const noexcept { return fileName; }
    juce::File getFile() const;

    // True when a save can write: the maker's folder exists (created when missing)
    // and takes new files, and the file is missing, or parses with root `Vennbrook` and is
    // not read-only.
    bool canWrite() const;

    // Writes one entry: the entry of that number (see findEntry) is revived
    // (`_Deleted_` "0" when it was deleted), renamed and given the attributes and the
    // `logical` child of values, and loses the attributes named in removed; else a
    // new entry is appended. Creates the file when missing. False when nothing was
    // written.
    //
    // held is the name under which the writer knows the preset of that number. Another
    // instance may have deleted that preset and saved a new one, which took the number
    // set free: a live entry of the number under another name is that preset, and is
    // neither overwritten (false, nothing written) nor deleted (true, as the file no
    // longer holds the held preset). Without held the number alone decides.
    bool writeEntry (int number, const juce::String& name, const juce::XmlElement& values,
                     const juce::StringArray& removed, const std::optional<juce::String>& held = {}) const;

    // Marks every live entry of that number deleted and writes the document back
    // (also when none matched). False when nothing was written.
    bool markDeleted (int number, const std::optional<juce::String>& held = {}) const;

    // The numbers of the live entries that fill a slot, in document order.
    std::vector<int> liveNumbers() const;

    // A copy of the live entry of that number a load takes (see findEntry); null when
    // the file, its root `Vennbrook`, its `presets` element or such an entry is missing.
    // fileHasPresets tells whether the file had a `Vennbrook` root with a `presets`
    // element.
    std::unique_ptr<juce::XmlElement> readLiveEntry (int number, bool& fileHasPresets) const;

    // A copy of the `presets` element when the file parses with root `Vennbrook`, its
    // entries numbered as a load takes them.
    std::unique_ptr<juce::XmlElement> readPresetsElement() const;

    //==== Element helpers
    // Gives each live entry that fills a slot the number of that slot as `_No_`. An
    // entry without one takes its place among those that fill a slot (the first is
    // 1): a file written by hand may leave the numbers out. A load reads the
    // same slots before and after, and every later write finds the entry by number
    // however the entries before it change.
    static void numberAsLoaded (juce::XmlElement& presets, const SlotNumbering& numbering);
    static juce::XmlElement* findPresets (const juce::XmlElement& root);
    // The `preset` child of that integer `_No_` a load of the bank takes: the last live
    // one, as each overwrites the slot the one before filled. Without a live one, the
    // first deleted one unless liveOnly.
    static juce::XmlElement* findEntry (const juce::XmlElement& presets, int number, bool liveOnly);
    // The element holding an entry's values, which a load reads and a save writes: its
    // child `Vennbrook` (the form of the factory presets) when it has one, else the
    // entry itself.
    static const juce::XmlElement& valuesOf (const juce::XmlElement& entry);
    static juce::XmlElement& valuesOf (juce::XmlElement& entry);
    // An integer attribute read like atoi, saturating instead of overflowing.
    static int readIntAttribute (const juce::XmlElement& element, const juce::String& name, int fallback);
    // Whether the live entry of that number a load takes is another preset than the held one.
    static bool holdsAnotherPreset (const juce::XmlElement& presets, int number,
                                    const std::optional<juce::String>& held);

private:
    // What a change made to the document asks for.
    enum class Change
    {
        write,
        refused,   // nothing written, false
        nothingToWrite,   // nothing written, true
    };

    std::unique_ptr<juce::XmlElement> readDocument() const;
    // Reads the document (a new one when the file is missing and createWhenMissing),
    // lets change make its change and writes the document back; read and changed again
    // when another process wrote the file meanwhile (writeXmlFileOver). True when
    // written, or when change found nothing to write.
    bool rewrite (bool createWhenMissing, const std::function<Change (juce::XmlElement&)>& change) const;
    // The presets element of the root, its entries numbered as a load takes them.
    juce::XmlElement* findNumberedPresets (const juce::XmlElement& root) const;

    juce::String fileName;
    SlotNumbering numbering;
};
