// ParamManager's preset elements and state XML: one preset's values as value texts
// with their exact numbers beside them, and the whole state of the bank and A/B.

#include "params/presets/ParamManager.h"

#include "params/parameters/NumberText.h"
#include "params/presets/PresetElementNames.h"
#include "params/presets/UserPresets.h"
#include "params/settings/MakerData.h"

#include <cmath>
#include <optional>

using namespace PresetElementNames;

namespace
{
const char* const partialAttribute = "_Partial_";
const char* const activeAttribute = "_Active_";
const char* const linkedAttribute = "_Linked_";
const char* const activeSlotAttribute = "active";

// No parameter of the system comes anywhere near this; a preset value beyond it
// is damaged input and counts as absent, like a text that does not parse.
constexpr double maxPresetMagnitude = 1.0e12;

bool isAcceptableValue (double value) { return std::isfinite (value) && std::abs (value) <= maxPresetMagnitude; }
}   // namespace

bool ParamManager::readParameterValue (const Parameter& parameter, const juce::XmlElement& element,
                                       const juce::XmlElement* logical, double& value) const
{
    const auto exactNumber = [&] (const juce::String& name) -> std::optional<double>
    {
        if (name.isEmpty() || logical == nullptr || ! logical->hasAttribute (name))
            return std::nullopt;
        const auto read = NumberText::read (logical->getStringAttribute (name), false);
        if (! read.has_value() || ! isAcceptableValue (*read))
            return std::nullopt;
        return read;
    };

    // The text wins, as a user may have edited it; the exact number written beside
    // it refines it while it still reads as that text. A host that set a value
    // between two texts (a gain between tenths of a dB, a switch at 0.57) gets back
    // what it set instead of the neighbouring text's value.
    const auto fromText = [&] (const juce::String& name)
    {
        if (name.isEmpty() || ! element.hasAttribute (name))
            return false;
        const auto text = element.getStringAttribute (name);
        double read = 0.0;
        if (! parameter.textToValue (text, read) || ! isAcceptableValue (read))
            return false;
        const auto exact = exactNumber (name);
        value = exact.has_value() && parameter.valueToText (*exact) == text ? *exact : read;
        return true;
    };

    const auto fromLogical = [&] (const juce::String& name)
    {
        const auto exact = exactNumber (name);
        if (exact.has_value())
            value = *exact;
        return exact.has_value();
    };

    const auto id = parameter.getID();
    const auto altId = parameter.hasAltID() ? parameter.getAltID() : juce::String();
    return fromText (id) || fromLogical (id) || fromText (altId) || fromLogical (altId);
}

void ParamManager::readSlotValues (PresetSlot& slot, const juce::XmlElement& element) const
{
    const auto* logical = findChildIgnoringCase (element, logicalTag);
    const bool partial = element.getBoolAttribute (partialAttribute);
    slot.setPartial (partial);

    for (int i = 0; i < getCount(); ++i)
    {
        double value = slot.getValue (i);
        const bool found = readParameterValue (getParam (i), element, logical, value);
        slot.setValue (i, value, ! partial || found);
    }

    auto strings = partial ? DataStringMap() : defaultDataStrings;
    for (const auto& key : dataKeys)
        if (element.hasAttribute (key))
            putDataString (strings, key, element.getStringAttribute (key));
    strings = withoutEmptyDataStrings (strings);
    if (strings != slot.getDataStrings())
    {
        slot.setDataStrings (strings);
        slot.setModified (true);
    }

    slot.setExists (true);
}

void ParamManager::readSlotValues (int slot, const juce::XmlElement& element)
{
    if (isValidSlot (slot))
        readSlotValues (slotAt (slot), element);
}

void ParamManager::writeSlotValues (const PresetSlot& slot, juce::XmlElement& element, bool withLogical) const
{
    for (int i = 0; i < getCount(); ++i)
    {
        const auto& parameter = getParam (i);
        if ((parameter.getFlags() & Parameter::flagNotStored) == 0)
            element.setAttribute (parameter.getID(), parameter.valueToText (slot.getValue (i)));
    }

    // Only the registered keys: they are valid attribute names and the only ones a
    // reader takes. Empty ones are left out (absent reads as empty), and an element
    // that is written again loses a text that became empty.
    const auto& strings = slot.getDataStrings();
    for (const auto& key : dataKeys)
    {
        const auto found = strings.find (key);
        if (found != strings.end())
            element.setAttribute (key, found->second);
        else if (element.hasAttribute (key))
            element.removeAttribute (key);
    }

    if (! withLogical)
        return;

    auto* logical = findChildIgnoringCase (element, logicalTag);
    if (logical == nullptr)
        logical = element.createNewChildElement (logicalTag);
    for (int i = 0; i < getCount(); ++i)
    {
        const auto& parameter = getParam (i);
        if ((parameter.getFlags() & Parameter::flagNotStored) == 0)
            logical->setAttribute (parameter.getID(), NumberText::formatExact (slot.getValue (i)));
    }
}

void ParamManager::writeSlotValues (int slot, juce::XmlElement& element, bool withLogical) const
{
    if (isValidSlot (slot))
        writeSlotValues (bank[(size_t) slot], element, withLogical);
}

std::vector<int> ParamManager::readPresetsElement (const juce::XmlElement& element, bool skipActive)
{
    std::vector<int> filled;
    const int activeSlot = numberToSlot (UserPresetFile::readIntAttribute (element, activeSlotAttribute, 1));

    // Numbered as every write to the settings file finds its entries.
    juce::XmlElement numbered (element);
    UserPresetFile::numberAsLoaded (numbered, [this] (int number) { return slotNumberOf (number); });

    for (const auto* child : numbered.getChildIterator())
    {
        if (! tagMatches (*child, presetTag) || child->getBoolAttribute (deletedAttribute))
            continue;

        const int slot = numberToSlot (UserPresetFile::readIntAttribute (*child, numberAttribute, 0));
        if (! isValidSlot (slot))
            continue;

        if (slotAt (slot).setName (child->getStringAttribute (nameAttribute)))
            dirty = true;

        if (skipActive && slot == activeSlot)
            continue;

        readSlotValues (slotAt (slot), UserPresetFile::valuesOf (*child));
        filled.push_back (slot);
    }
    return filled;
}

void ParamManager::exportPresetXml (juce::XmlElement& element, bool withLogical) const
{
    PresetSlot current (getCount());
    captureWithData (current);
    writeSlotValues (current, element, withLogical);
}

void ParamManager::importPresetXml (const juce::XmlElement& element)
{
    PresetSlot imported (getCount());
    const bool partial = element.getBoolAttribute (partialAttribute);
    imported.setPartial (partial);

    // A full preset describes every parameter: what it does not name goes back to the
    // parameter's construction default, not to whatever the session made of it.
    for (int i = 0; i < getCount(); ++i)
    {
        const auto& parameter = getParam (i);
        const bool keepCurrent = partial || (parameter.getFlags() & Parameter::flagNotStored) != 0;
        imported.setValue (i, keepCurrent ? parameter.getValue() : parameter.getConstructionDefault(), false);
    }

    readSlotValues (imported, element);
    applyImportedSlot (imported);
}

void ParamManager::applyImportedSlot (const PresetSlot& slot)
{
    for (int i = 0; i < getCount(); ++i)
        if (! slot.isPartial() || slot.isPresent (i))
            getParam (i).setValue (slot.getValue (i), true);

    if (slot.isPartial())
        mergeDataStrings (slot.getDataStrings());
    else
        replaceDataStrings (slot.getDataStrings());
}

//==============================================================================
ParamManager::StateSnapshot ParamManager::takeStateSnapshot()
{
    captureCurrent();

    // Built by copy construction: assigning a slot keeps the receiver's parameter
    // count, which an empty slot would leave at none.
    StateSnapshot snapshot { PresetSlot (getCount()), {}, getCurrentSlot(), stateA, stateB, bActive, linked };
    captureWithData (snapshot.current);

    for (int slot = 0; slot < bankSize; ++slot)
        if (bank[(size_t) slot].isModified())
            snapshot.modifiedSlots.emplace_back (slot, bank[(size_t) slot]);

    return snapshot;
}

void ParamManager::writeState (const StateSnapshot& snapshot, juce::XmlElement& root) const
{
    writeSlotValues (snapshot.current, root, true);

    auto* presets = root.createNewChildElement (presetsTag);
    presets->setAttribute (activeSlotAttribute, slotToNumber (snapshot.currentSlot));
    for (const auto& [slot, source] : snapshot.modifiedSlots)
    {
        auto* child = presets->createNewChildElement (presetTag);
        child->setAttribute (numberAttribute, slotToNumber (slot));
        child->setAttribute (nameAttribute, source.getName());
        if (slot != snapshot.currentSlot)
            writeSlotValues (source, *child, true);   // the current slot's values are the root's
    }

    const auto writeComparisonState = [this, &root, &snapshot] (const char* tag, const PresetSlot& state, bool isActive)
    {
        auto* child = root.createNewChildElement (tag);
        child->setAttribute (activeAttribute, isActive ? "1" : "0");
        if (isActive)
            return;
        if (snapshot.linked)
            child->setAttribute (linkedAttribute, "1");
        else
            writeSlotValues (state, *child, true);
    };
    writeComparisonState ("A", snapshot.stateA, ! snapshot.bActive);
    writeComparisonState ("B", snapshot.stateB, snapshot.bActive);
}

void ParamManager::restoreState (const juce::XmlElement& root)
{
    // A state lists only the slots it changed: the others hold what the factory
    // presets and the settings file gave them, not what an earlier state brought.
    for (int slot = 0; slot < bankSize; ++slot)
        restoreUnchangedSlot (slot);

    importPresetXml (root);

    if (const auto* presets = findChildIgnoringCase (root, presetsTag))
    {
        readPresetsElement (*presets, true);
        const int number = UserPresetFile::readIntAttribute (*presets, activeSlotAttribute, 1);
        const int active = juce::jlimit (0, bankSize - 1, numberToSlot (number));
        if (active != getCurrentSlot())
        {
            currentSlot = active;
            presetChanged = true;
            for (int i = 0; i < getCount(); ++i)
                getParam (i).setDefault (bank[(size_t) active].getReferenceValue (i));
        }
    }

    // An inactive state either follows the parameters (linked) or carries its values;
    // the element read last decides which state is active. What the state does not
    // say is as a fresh instance has it (A active, both following the restored
    // values), never what an earlier state left.
    bActive = false;
    linked = true;
    captureInto (stateA);
    captureInto (stateB);

    const auto readComparisonState = [this, &root] (const char* tag, PresetSlot& state, bool isB)
    {
        const auto* element = findChildIgnoringCase (root, tag);
        if (element == nullptr)
            return;
        const bool isActive = element->getBoolAttribute (activeAttribute);
        if (! isActive)
        {
            linked = element->getBoolAttribute (linkedAttribute);
            if (! linked)
                readSlotValues (state, *element);
        }
        bActive = isB ? isActive : ! isActive;
    };
    readComparisonState ("A", stateA, false);
    readComparisonState ("B", stateB, true);

    captureCurrent();
    presetSelected = true;
}
