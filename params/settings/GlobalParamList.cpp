#include "params/settings/GlobalParamList.h"

#include "params/parameters/ParameterTypes.h"
#include "params/settings/MakerData.h"

namespace
{
const char* const rootTag = "Vennbrook";

struct PreferenceDefinition
{
    const char* id;
    int min, max, defaultValue;
    const char* labels;
};

// In index order; the value text is the label when there are labels, else the integer.
const PreferenceDefinition preferenceDefinitions[GlobalParamList::numPreferences] = {
    { "sliderMode", 0, 1, 0, "velocity|linear" },
    { "mouseSensitivity", 1, 200, 100, "" },
    { "useOpenGL", 0, 1, 0, "no|yes" },
    { "checkForUpdate", 0, 1, 0, "no|yes" },
    { "showUpdateNotifications", 0, 1, 0, "no|yes" },
    { "cacheAnalyzedAudioFiles", 0, 1, 0, "no|yes" },
};

// The element's own text: the elements other writers nest in it (which a save keeps)
// carry text of their own, no part of the value.
juce::String ownText (const juce::XmlElement& element)
{
    juce::String text;
    for (const auto* child : element.getChildIterator())
        if (child->isTextElement())
            text << child->getText();
    return text;
}
}

GlobalParamList::GlobalParamList (MonotonicClock clock)
    : ParamList (numPreferences), pollThrottle (std::move (clock), 1000)
{
}

GlobalParamList::~GlobalParamList() = default;

void GlobalParamList::createPreferences()
{
    for (int i = 0; i < numPreferences; ++i)
    {
        const auto& d = preferenceDefinitions[i];
        setParam (i, std::make_unique<DiscreteParameter> (d.id, juce::String(), juce::String(), d.min, d.max,
                                                          d.defaultValue, d.labels, 0u));
    }
}

void GlobalParamList::setFile (const juce::String& newFileName)
{
    fileName = newFileName;
    filePath = getMakerDataPath (fileName);

    // The folder is made sure of first: a local-data import cut short leaves the
    // user's file outside it until then, and a file found missing would get the
    // defaults written over its values once the folder was put back.
    ensureMakerDataFolder();
    // Stamped before the read, as a reload is, or from the defaults a first start
    // writes: a file another instance writes or moves in meanwhile differs from the
    // stamp and is read at the next check, rather than pass for the file read.
    fileStamp = FileStamp::of (juce::File (filePath));
    if (fileStamp.isMissing())
    {
        // The defaults are no change of this list's: a file another instance writes
        // meanwhile keeps its values.
        textsInFile = getValueTexts();
        saveAndStamp();
    }
    else
        load (fileName);
}

void GlobalParamList::load (const juce::String& name)
{
    if (name.isEmpty())
        return;

    // The callers write a first start's defaults themselves. A file found missing here
    // was there when the caller looked: the local data was deleted in that moment (in
    // another process), and a write would bring back the preferences it took. The
    // caller's next look finds the file gone.
    const juce::File file (getMakerDataPath (name));
    if (! file.existsAsFile())
        return;

    // A damaged or foreign file leaves the values and the file alone: the values held
    // then stand for the file's, and are no change of this list's that a write made over
    // another instance's file would have to keep.
    if (const auto root = readXmlFile (file); root != nullptr && tagMatches (*root, rootTag))
        readValues (*root);
    textsInFile = getValueTexts();
}

void GlobalParamList::readValues (const juce::XmlElement& root)
{
    for (int i = 0; i < getCount(); ++i)
    {
        auto* parameter = getParamPointer (i);
        if (parameter == nullptr)
            continue;
        // A file laid out by hand or by an indenting editor puts white space around
        // the value, which no choice's label holds.
        if (const auto* element = findChildIgnoringCase (root, parameter->getID()))
            parameter->setValueFromText (ownText (*element).trim());
    }
}

bool GlobalParamList::save (const juce::String& name) { return write (name, nullptr).has_value(); }

std::optional<FileStamp> GlobalParamList::write (const juce::String& name, bool* overtaken)
{
    if (name.isEmpty() || ! ensureMakerDataFolder())
        return std::nullopt;

    const juce::File file (getMakerDataPath (name));
    auto root = readXmlFile (file);
    if (root == nullptr || ! tagMatches (*root, rootTag))
        root = std::make_unique<juce::XmlElement> (rootTag);

    for (int i = 0; i < getCount(); ++i)
    {
        const auto* parameter = getParamPointer (i);
        if (parameter == nullptr || (parameter->getFlags() & Parameter::flagNotStored) != 0)
            continue;

        auto* element = findChildIgnoringCase (*root, parameter->getID());
        if (element == nullptr)
            element = root->createNewChildElement (parameter->getID());
        else
            element->deleteAllTextElements();   // nested elements of other writers stay
        element->addTextElement (parameter->getValueText());
    }

    if (overtaken != nullptr)
        return writeXmlFileOver (*root, file, fileStamp, *overtaken);
    return writeXmlFileStamped (*root, file);
}

bool GlobalParamList::saveAndStamp()
{
    for (int attempt = 0; attempt < maxSharedWriteAttempts; ++attempt)
    {
        bool overtaken = false;
        if (const auto written = write (fileName, &overtaken))
        {
            fileStamp = *written;
            textsInFile = getValueTexts();
            return true;
        }
        if (! overtaken)
            return false;
        reloadKeepingOwnChanges();
    }
    return false;
}

void GlobalParamList::reloadKeepingOwnChanges()
{
    const auto ownTexts = getValueTexts();
    const auto textsRead = textsInFile;
    reloadIfFileChanged();
    for (int i = 0; i < getCount(); ++i)
        if (auto* parameter = getParamPointer (i); parameter != nullptr && ownTexts[i] != textsRead[i])
            parameter->setValueFromText (ownTexts[i]);
}

void GlobalParamList::reloadIfChanged()
{
    if (fileName.isEmpty() || ! pollThrottle.tryPoll())
        return;

    reloadIfFileChanged();
}

void GlobalParamList::reloadIfFileChanged()
{
    if (fileName.isEmpty())
        return;

    const auto stamp = FileStamp::of (juce::File (filePath));
    if (stamp == fileStamp)
        return;

    // A file that was there and is gone was deleted with the local data, here or in
    // another instance: the values become those of a fresh start, and nothing is written,
    // as a write (load's first start) would put the deleted values back at once.
    if (stamp.isMissing())
        takeDefaults();
    else
        load (fileName);
    fileStamp = stamp;
}

void GlobalParamList::takeDefaults()
{
    for (int i = 0; i < getCount(); ++i)
        if (auto* parameter = getParamPointer (i))
            parameter->setNormalisedValue (parameter->valueToNormalised (parameter->getDefault()), true,
                                           Parameter::maskEditor);
    textsInFile = getValueTexts();
}

juce::StringArray GlobalParamList::getValueTexts() const
{
    juce::StringArray texts;
    for (int i = 0; i < getCount(); ++i)
    {
        const auto* parameter = getParamPointer (i);
        texts.add (parameter != nullptr ? parameter->getValueText() : juce::String());
    }
    return texts;
}
