/*
 * Keeps a slot's values, presence bits and reference values in three vectors whose length is fixed
 * at construction, with every index checked against that length. Name and value changes set the
 * modified flag only when something differs, while presence and reference values never set it. The
 * free functions keep data-string maps free of empty texts, so an absent key and an empty one read
 * alike.
 */
#include "params/presets/PresetSlot.h"

#include <algorithm>

void putDataString (DataStringMap& strings, const juce::String& key, const juce::String& value)
{
    if (value.isEmpty())
        strings.erase (key);
    else
        strings[key] = value;
}

DataStringMap withoutEmptyDataStrings (const DataStringMap& strings)
{
    DataStringMap result;
    for (const auto& [key, value] : strings)
        if (value.isNotEmpty())
            result.emplace_hint (result.end(), key, value);
    return result;
}

// A negative count is taken as 0, which leaves every index invalid, so reads give 0 and writes are
// ignored.
PresetSlot::PresetSlot (int parameterCount)
    : values ((size_t) std::max (0, parameterCount), 0.0), present ((size_t) std::max (0, parameterCount), false),
      referenceValues ((size_t) std::max (0, parameterCount), 0.0), count (std::max (0, parameterCount))
{
}

PresetSlot& PresetSlot::operator= (const PresetSlot& other)
{
    if (this == &other)
        return *this;

    dataStrings = other.dataStrings;
    name = other.name;
    // Slots of one bank share their parameter count; a shorter source leaves the rest.
    for (int i = 0; i < count && i < other.count; ++i)
    {
        values[(size_t) i] = other.values[(size_t) i];
        present[(size_t) i] = other.present[(size_t) i];
        referenceValues[(size_t) i] = other.referenceValues[(size_t) i];
    }
    modified = other.modified;
    existing = other.existing;
    return *this;
}

bool PresetSlot::setName (const juce::String& newName)
{
    if (name == newName)
        return false;
    name = newName;
    modified = true;
    return true;
}

void PresetSlot::setValue (int index, double value, bool isPresentNow)
{
    if (! isValidIndex (index))
        return;
    if (values[(size_t) index] != value)
    {
        values[(size_t) index] = value;
        modified = true;
    }
    // The presence bit is stored even when the value is unchanged, and it does not mark the slot
    // modified.
    present[(size_t) index] = isPresentNow;
}

double PresetSlot::getValue (int index) const noexcept { return isValidIndex (index) ? values[(size_t) index] : 0.0; }

bool PresetSlot::isPresent (int index) const noexcept { return isValidIndex (index) && present[(size_t) index]; }

// Values and the modified flag stay as they are.
void PresetSlot::clearPresence() { std::fill (present.begin(), present.end(), false); }

double PresetSlot::getReferenceValue (int index) const noexcept
{
    return isValidIndex (index) ? referenceValues[(size_t) index] : 0.0;
}

void PresetSlot::setReferenceValue (int index, double value) noexcept
{
    if (isValidIndex (index))
        referenceValues[(size_t) index] = value;
}

void PresetSlot::takeValuesAsReference() { referenceValues = values; }
