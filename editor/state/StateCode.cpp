#include "editor/state/StateCode.h"

#include "params/control/ParamController.h"
#include "params/settings/MakerData.h"
#include "params/settings/ValidUtf8.h"
#include "processor/VennbrookAudioProcessor.h"

namespace
{
constexpr const char* makerTag = "Vennbrook";

// The text from the first "<" + tag on; empty when there is none.
juce::String fromOpeningOf (const juce::String& text, const juce::String& tag)
{
    const auto at = text.indexOf ("<" + tag);
    return at < 0 ? juce::String() : text.substring (at);
}

// Renames the element itself, never the same word inside attribute values: only
// the opening and closing tags' names change.
juce::String renameMakerElement (const juce::String& code, const juce::String& tag)
{
    // A well-formed attribute value holds no raw "<", so these only meet tags.
    return code.replace (juce::String ("</") + makerTag, "</" + tag).replace (juce::String ("<") + makerTag, "<" + tag);
}

// The code up to and including its last "/>"; the whole code when it has none.
juce::String cutAfterLastEnd (const juce::String& code)
{
    const auto end = code.lastIndexOf ("/>");
    return end < 0 ? code : code.substring (0, end + 2);
}
}   // namespace

juce::String StateCode::getProductTag()
{
    return juce::String (VennbrookAudioProcessor::productName).removeCharacters (" ");
}

juce::String StateCode::getPaidEditionTag() { return getProductTag() + "PE"; }

juce::String StateCode::writeSingleLine (const juce::XmlElement& element)
{
    return element.toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
}

juce::String StateCode::makeStateCode (const ParamController& controller)
{
    juce::XmlElement element (getProductTag());
    controller.exportPresetXml (element);
    return writeSingleLine (element);
}

std::unique_ptr<juce::XmlElement> StateCode::extractStateCodeElement (const juce::String& pasted)
{
    // Any program can put any bytes on the clipboard.
    const auto text = toValidUtf8 (pasted);

    if (text.length() > maximumPastedLength)
        return nullptr;

    const auto tag = getProductTag();
    auto code = fromOpeningOf (text, tag);
    if (code.isEmpty())
        code = renameMakerElement (fromOpeningOf (text, makerTag), tag);

    if (code.isEmpty())
        return nullptr;

    // The guarded reader: a pasted text may be crafted to nest deep enough to
    // overflow the parser's stack, to declare entities or to carry far more than a code.
    auto element = parseXmlText (cutAfterLastEnd (code), maximumCodeAttributes, maximumCodeValueLength);
    if (element == nullptr || ! (element->hasTagName (tag) || element->hasTagName (getPaidEditionTag())))
        return nullptr;

    return element;
}
