#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

// Data strings of a preset or of the current state, ordered by plain character
// comparison of their keys. A key that is absent reads as an empty text; the maps of
// the preset bank never hold empty texts, so two maps compare equal exactly when
// every key reads the same.
using DataStringMap = std::map<juce::String, juce::String>;

// Sets key to value in the map; an empty value removes the key.
void putDataString (DataStringMap& strings, const juce::String& key, const juce::String& value);

// The map without its empty texts.
DataStringMap withoutEmptyDataStrings (const DataStringMap& strings);

// One preset of the bank; also the A and B comparison states and temporary slots.
// Values are the parameters' real values (not normalised), one per parameter index.
class PresetSlot
{
public:
    explicit PresetSlot (int parameterCount = 0);

    PresetSlot (const PresetSlot&) = default;
    PresetSlot (PresetSlot&&) = default;

    // Takes over another slot's content: data strings, name, values, presence bits,
    // reference values, modified and exists. The parameter count and the partial flag
    // stay those of this slot, because they describe where the slot lives and how it
    // was read, not what it holds.
    PresetSlot& operator= (const PresetSlot& other);

    // False when the name is already this one (exact comparison); else stores it,
    // marks the slot modified and returns true.
    bool setName (const juce::String& newName);
    const juce::String& getName() const noexcept { return name; }

    // An index outside the slot is ignored. A different value is stored and marks the
    // slot modified; the presence bit follows present.
    void setValue (int index, double value, bool present);
    // 0 for an index outside the slot.
    double getValue (int index) const noexcept;
    bool isPresent (int index) const noexcept;
    void clearPresence();

    double getReferenceValue (int index) const noexcept;
    void setReferenceValue (int index, double value) noexcept;
    // Reference values := values: what the parameters take as defaults while the slot is recalled.
    void takeValuesAsReference();

    const std::vector<double>& getValues() const noexcept { return values; }
    int getCount() const noexcept { return count; }

    const DataStringMap& getDataStrings() const noexcept { return dataStrings; }
    void setDataStrings (const DataStringMap& strings) { dataStrings = withoutEmptyDataStrings (strings); }
    void putDataString (const juce::String& key, const juce::String& value)
    {
        ::putDataString (dataStrings, key, value);
    }

    bool isModified() const noexcept { return modified; }
    void setModified (bool isModifiedNow) noexcept { modified = isModifiedNow; }
    bool exists() const noexcept { return existing; }
    void setExists (bool doesExist) noexcept { existing = doesExist; }
    bool isPartial() const noexcept { return partial; }
    void setPartial (bool isPartialNow) noexcept { partial = isPartialNow; }

private:
    bool isValidIndex (int index) const noexcept { return index >= 0 && index < count; }

    DataStringMap dataStrings;
    juce::String name;
    std::vector<double> values;
    std::vector<bool> present;
    std::vector<double> referenceValues;
    int count;
    bool modified = false;
    bool existing = false;
    bool partial = false;
};
