// The state code as text: what a copy writes and what a paste takes from a text.
#include "editor/state/PresetNameRules.h"
#include "editor/state/StateCode.h"

#include "params/control/ParamController.h"
#include "processor/VennbrookTemplateAudioProcessor.h"

#include "tests/gui/support/GuiTestSupport.h"
#include "tests/support/BoundedRun.h"

#include <gtest/gtest.h>

namespace
{
// Builds a fresh processor so the code carries only default values. The paste tests below use it
// as a known-good code to wrap, cut or pad.
juce::String defaultCode()
{
    VennbrookTemplateAudioProcessor processor;
    return StateCode::makeStateCode (processor.getParamController());
}
}   // namespace

TEST (StateCode, DefaultCodeIsOneElementOnOneLineInParameterOrder)
{
    VennbrookTemplateAudioProcessor processor;
    auto& manager = processor.getParamController().getParamManager();
    const auto code = StateCode::makeStateCode (processor.getParamController());

    // The root tag is followed directly by lowBandGainParam as the first attribute, with no XML
    // declaration before it.
    EXPECT_TRUE (code.startsWith ("<VBKKELLustreEQ lowBandGainParam=\"")) << code;
    EXPECT_TRUE (code.endsWith ("/>"));
    // Neither CR nor LF may appear, so the whole code fits on one line of a mail or chat.
    EXPECT_FALSE (code.containsAnyOf ("\r\n"));
    EXPECT_FALSE (code.contains ("<?xml"));

    // Attributes: the stored parameters in index order, then the data strings.
    const auto element = juce::parseXML (code);
    ASSERT_NE (element, nullptr);
    juce::StringArray expected;
    // Expected names are the IDs of parameters without flagNotStored, in manager index order;
    // not-stored ones must be absent from the code.
    for (int i = 0; i < manager.getCount(); ++i)
        if ((manager.getParam (i).getFlags() & Parameter::flagNotStored) == 0)
            expected.add (manager.getParam (i).getID());
    juce::StringArray names;
    for (int i = 0; i < element->getNumAttributes(); ++i)
        names.add (element->getAttributeName (i));
    // If the code had fewer attributes than expected, names[i] yields an empty string, so this
    // fails rather than reading out of range.
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (names[i], expected[i]) << i;
    // Every attribute past the stored parameters must be one of the manager's data keys.
    for (int i = expected.size(); i < names.size(); ++i)
        EXPECT_TRUE (manager.getDataKeys().count (names[i]) == 1) << names[i];
}

TEST (StateCode, PasteFindsTheCodeOrNothing)
{
    const auto code = defaultCode();
    // Everything after the root tag name. Prefixing another tag gives the same attributes under a
    // different root, e.g. "<VBKKELLustreEQPE" + body parses with root VBKKELLustreEQPE.
    const auto body = code.fromFirstOccurrenceOf ("<VBKKELLustreEQ", false, false);

    struct Case
    {
        const char* what;
        juce::String text;
        // A null root becomes an empty juce::String below, matching the empty tag recorded when
        // nothing is found.
        const char* root;   // null: no element
    };
    // A longer root such as VBKKELLustreEQX is refused while VBKKELLustreEQPE is accepted. The
    // generic Vennbrook root, open or closed, comes back as VBKKELLustreEQ.
    const std::vector<Case> cases {
        { "plain code", code, "VBKKELLustreEQ" },
        { "mail body around a code",
          "Hi,\n\n-------- copy code below --------\n" + code + "\n-------- above --------\nBye />", "VBKKELLustreEQ" },
        { "paid edition", "<VBKKELLustreEQPE" + body, "VBKKELLustreEQPE" },
        { "maker's generic root", "see <Vennbrook" + body, "VBKKELLustreEQ" },
        { "generic root written open and closed", "<Vennbrook lowBandGainParam=\"0\"></Vennbrook>", "VBKKELLustreEQ" },
        { "truncated", code.substring (0, code.length() / 2), nullptr },
        { "plain text", "just some words", nullptr },
        { "another product", "<SomethingElse a=\"1\"/>", nullptr },
        { "another root after the tag", "<VBKKELLustreEQX a=\"1\"/>", nullptr },
        { "empty", {}, nullptr },
        // Any program can put any bytes on the clipboard: they read as U+FFFD.
        { "a byte that is not UTF-8 before the end",
          juce::String::fromUTF8 ("<VBKKELLustreEQ lowBandGainParam=\"1\" _preset_name=\"Caf\xe9\"/>"),
          "VBKKELLustreEQ" },
    };

    for (const auto& c : cases)
    {
        const auto element = StateCode::extractStateCodeElement (c.text);
        const auto root = element != nullptr ? element->getTagName() : juce::String();
        EXPECT_EQ (root, juce::String (c.root)) << c.what;
    }
}

TEST (StateCode, GenericNameInsideValuesIsKept)
{
    const auto element =
        StateCode::extractStateCodeElement ("<Vennbrook _preset_name=\"Vennbrook Mix\" lowBandGainParam=\"1\"/>");
    ASSERT_NE (element, nullptr);
    // Only the root is renamed; the same word inside an attribute value stays as written.
    EXPECT_EQ (element->getStringAttribute ("_preset_name"), "Vennbrook Mix");
}

TEST (StateCode, OversizedPasteIsNotRead)
{
    // The padding alone reaches maximumPastedLength, so with the code in front the text is over
    // the limit and is refused even though it begins with a valid code.
    const auto padding = juce::String::repeatedString ("x", StateCode::maximumPastedLength);
    EXPECT_EQ (StateCode::extractStateCodeElement (defaultCode() + padding), nullptr);
}

TEST (StateCode, TheFullestCodeOfThisProductIsReadWholeAndRoundTrips)
{
    // Every data key filled, the expression at the length the engine takes, escaped
    // characters in the names, and a preset name: the most a real code carries.
    VennbrookTemplateAudioProcessor processor;
    auto& controller = processor.getParamController();
    juce::XmlElement full (StateCode::getProductTag());
    full.setAttribute (StateCode::presetNameAttribute, "Mix <2> & \"more\"");
    controller.exportPresetXml (full);
    // An 8-byte pattern repeated 1024 times gives 8192 bytes.
    const auto expression = juce::String::repeatedString ("g*(f+1)-", 1024);   // 8192 bytes
    for (const auto& key : controller.getParamManager().getDataKeys())
        full.setAttribute (key, key.endsWith ("_EXPRESSION") ? expression
                                : key.endsWith ("_SNAPMAP")  ? juce::String ("30,40,60,85,120,175,250,350,500,700,1k")
                                                             : juce::String ("Model 'A' & <B>"));
    const auto code = StateCode::writeSingleLine (full);
    RecordProperty ("codeBytes", code.getNumBytesAsUTF8());
    RecordProperty ("codeAttributes", full.getNumAttributes());
    // Even four times this attribute count stays under the cap, so a real code never nears it.
    EXPECT_LT (full.getNumAttributes() * 4, StateCode::maximumCodeAttributes);

    const auto element = StateCode::extractStateCodeElement ("Here it is:\n" + code + "\nBye");
    ASSERT_NE (element, nullptr);
    // With false, attribute order counts too, so the parsed element matches full attribute for
    // attribute, in order.
    EXPECT_TRUE (element->isEquivalentTo (&full, false));

    controller.importPresetXml (*element);
    // The controller's own code carries no preset name, so it is dropped before comparing.
    full.removeAttribute (StateCode::presetNameAttribute);
    EXPECT_EQ (StateCode::makeStateCode (controller), StateCode::writeSingleLine (full));
}

TEST (StateCode, PastedCodesAreBoundedInWhatTheyCarry)
{
    const auto code = defaultCode();
    const auto withAttributes = [&code] (int count, const juce::String& value)
    {
        juce::MemoryOutputStream extra;   // a String appended to 70,000 times copies itself as often
        for (int i = 0; i < count; ++i)
            extra << " junk" << i << "=\"" << value << "\"";
        // Extra attributes go in before the first "/>", which ends the code's single self-closing
        // element.
        return code.replaceFirstOccurrenceOf ("/>", extra.toString() + "/>");
    };
    const auto key = juce::String ("CUSTOM_MODEL_American_EXPRESSION");
    const auto withExpression = [&code, &key] (const juce::String& expression)
    { return code.replaceFirstOccurrenceOf ("/>", " " + key + "=\"" + expression + "\"/>"); };
    // Counting the default code's attributes places the first two cases exactly at the cap and one
    // past it.
    const auto attributesOfCode = juce::parseXML (code)->getNumAttributes();

    const std::vector<std::pair<juce::String, bool>> cases {
        { withAttributes (StateCode::maximumCodeAttributes - attributesOfCode, "1"), true },
        { withAttributes (StateCode::maximumCodeAttributes - attributesOfCode + 1, "1"), false },
        { withAttributes (70000, "1"), false },   // nearly 1 MiB of attributes
        { withExpression (juce::String::repeatedString ("f", StateCode::maximumCodeValueLength)), true },
        { withExpression (juce::String::repeatedString ("f", StateCode::maximumCodeValueLength + 1)), false },
        { withExpression (juce::String::repeatedString ("&amp;", StateCode::maximumCodeValueLength)),
          true },   // a reference is one character
        { withExpression (juce::String::repeatedString ("f", 1000000)), false },
    };
    for (const auto& [text, accepted] : cases)
    {
        const auto element = StateCode::extractStateCodeElement (text);
        EXPECT_EQ (element != nullptr, accepted) << text.substring (0, 80) << "... of " << text.length();
    }
}

TEST (StateCode, DeeplyNestedPasteIsRefusedInBoundedTimeAndMemory)
{
    // About 120 KB, far below the length cap: JUCE's parser would recurse once per level.
    const auto text = "<VBKKELLustreEQ>" + juce::String::repeatedString ("<a>", 40000);
    bool refused = false;
    const auto outcome = BoundedRun::run ([&] { refused = StateCode::extractStateCodeElement (text) == nullptr; });
    ASSERT_TRUE (outcome.finished);
    EXPECT_TRUE (refused);
    // Memory growth while refusing must stay below 64 MiB (64 << 20 bytes).
    EXPECT_LT (outcome.peakGrowthBytes, 64ll << 20);
}

TEST (PresetNameRules, PastedNamesGetWhatTypingGives)
{
    const std::vector<std::pair<juce::String, juce::String>> cases {
        { "Mix 2", "Mix 2" },
        { "Mix_2.\"x\"", "Mix2x" },
        { "(Bass) +3, -1", "(Bass) +3, -1" },
        { juce::String::repeatedString ("a", 40), juce::String::repeatedString ("a", 32) },
        { juce::CharPointer_UTF8 ("Gr\xc3\xbcn"), "Grn" },
    };
    for (const auto& [pasted, kept] : cases)
        EXPECT_EQ (PresetNameRules::restrict(pasted), kept) << pasted;
}
