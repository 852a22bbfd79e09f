// The one reader of XML from outside: declarations, deep nesting and references the
// parser would misread are refused before JUCE's parser sees the text, for texts and files alike (global.conf, the
// settings file, preset files and state all go through it).

#include "params/settings/GlobalParamList.h"
#include "params/settings/MakerData.h"

#include "tests/support/BoundedRun.h"
#include "tests/support/FreshHomeTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <sys/stat.h>

namespace
{
juce::String nested (int depth, const juce::String& openTag)
{
    return juce::String::repeatedString (openTag, depth) + juce::String::repeatedString ("</a>", depth);
}

struct OutsideText
{
    const char* what;
    juce::String text;
    bool accepted;
};

std::vector<OutsideText> outsideTexts()
{
    return {
        { "plain document", "<Vennbrook><ui scale=\"2\"/></Vennbrook>", true },
        { "entity expansion",
          "<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
          "<VBKKELLustreEQ lowBandGainParam=\"&b;\"/>",
          false },
        { "doctype in lower case", "<!doctype x><Vennbrook/>", false },
        { "entity inside an element", "<a><!ENTITY x \"y\"></a>", false },
        { "64 levels", nested (64, "<a>"), true },
        { "65 levels", nested (65, "<a>"), false },
        { "a megabyte of levels", juce::String::repeatedString ("<a>", 350000), false },
        { "\"/>\" inside attribute values hides no level", juce::String::repeatedString ("<a x=\"/>\">", 200000),
          false },
        { "quoted \"/>\" within the bound", nested (60, "<a x=\"/>\">"), true },
        { "empty elements do not nest", "<a>" + juce::String::repeatedString ("<b/>", 1000) + "</a>", true },
        { "empty text", "", false },
        { "unparsable", "<Vennbrook><ui>", false },
        // Quotes, "/>" and "</" inside constructs the parser skips whole hide no level.
        { "quote in a comment before deep nesting", "<!-- it's -->" + nested (100000, "<a>"), false },
        { "quote in a comment inside the root", "<r><!-- \" -->" + nested (100000, "<a>") + "</r>", false },
        { "quote in a processing instruction", "<?pi ' ?>" + nested (100000, "<a>"), false },
        { "quote in a processing instruction inside the root", "<r><?pi \" ?>" + nested (100000, "<a>") + "</r>",
          false },
        { "quote in CDATA", "<r><![CDATA[ \" ]]>" + nested (100000, "<a>") + "</r>", false },
        { "end tags inside a comment",
          "<r><!--" + juce::String::repeatedString ("</a>", 100) + "-->" + nested (100, "<a>") + "</r>", false },
        { "\"/>\" inside CDATA",
          "<r><![CDATA[" + juce::String::repeatedString ("/>", 100) + "]]>" + nested (100, "<a>") + "</r>", false },
        { "quote in an end tag", "<r><a></a \">" + nested (100000, "<a>") + "</r>", false },
        { "reference that swallows a quote", "<r x=\"&#x\" \">" + nested (100000, "<a>") + "</r>", false },
        { "tag the parser reads as text", "<r><a b c=\">" + nested (100000, "<a>") + "</r>", false },
        { "quotes in comments, instructions and CDATA of a sound document",
          "<?xml version=\"1.0\"?><!-- it's --><r a=\"&amp;&#60;&#x3E;&apos;\"><?pi \"?><![CDATA[ ' </r> ]]>"
          "<!-- \" --><b c='\"'/>text &lt; more</r>",
          true },
        { "anything after the root is left to the parser", "<r/><!-- unterminated '", true },
        // The parser loops forever on an instruction in content that text follows.
        { "instruction before text", "<r><?x?>a</r>", false },
        { "instruction between texts", "<r>a<?x?> <!-- c --> b</r>", false },
        { "instruction before a reference", "<r><?x?>&amp;</r>", false },
        { "instructions before markup and the end tag", "<r><?x?> <?y?><b/><?z?>\n</r>", true },
        // References the parser would read as other text than the file's.
        { "undefined entity in a value", "<Vennbrook><p _Name_=\"&foo;\"/></Vennbrook>", false },
        { "undefined entity in text", "<Vennbrook><sliderMode>&foo;</sliderMode></Vennbrook>", false },
        { "entity name without a name", "<r a=\"&;\"/>", false },
        { "reference beyond Unicode", "<r a=\"&#99999999;\"/>", false },
        { "hexadecimal reference beyond Unicode", "<r a=\"&#x110000;\"/>", false },
        { "reference to the null character", "<r a=\"&#0;\"/>", false },
        { "hexadecimal reference to the null character", "<r>&#x00;</r>", false },
        // Names the parser takes but that are no XML names.
        { "attribute name starting with a digit", "<r 1a=\"x\"/>", false },
        { "attribute name starting with a dash", "<r -a=\"x\"/>", false },
        { "tag name starting with a dot", "<r><.a/></r>", false },
        { "names with digits, dashes, dots and colons after the first character", "<r a1-b.c:d_=\"x\"><e2.f-/></r>",
          true },
        { "the five entities in any case and character references up to the last code point",
          "<r a=\"&amp;&lt;&gt;&quot;&apos;&AMP;&Lt;\" b=\"&#1;&#9;&#55295;&#xD800;&#57343;&#xE000;&#xFFFD;&#128512;&#x10FFFF;\">"
          "&#233;&amp;</r>",
          true },
    };
}
}   // namespace

TEST (MakerDataTest, OutsideTextsAreRefusedBeforeParsing)
{
    for (const auto& sample : outsideTexts())
    {
        EXPECT_EQ (parseXmlText (sample.text) != nullptr, sample.accepted) << sample.what;
        EXPECT_EQ (parseOutsideXml (sample.text) != nullptr, sample.accepted) << sample.what;
    }
}

TEST (MakerDataTest, AttributeCountAndValueLengthAreBoundedBeforeParsing)
{
    // Attributes count over every element; a reference is one character of its value.
    const std::vector<std::tuple<const char*, juce::String, bool>> table {
        { "three attributes", "<r a=\"1\" b=\"2\"><c d=\"3\"/></r>", true },
        { "four attributes", "<r a=\"1\" b=\"2\"><c d=\"3\" e=\"4\"/></r>", false },
        { "value of five characters", "<r a='12345'/>", true },
        { "value of six characters", "<r a='123456'/>", false },
        { "five references", "<r a=\"&amp;&lt;&#60;&#x3c;&quot;\"/>", true },
        { "six references", "<r a=\"&amp;&lt;&#60;&#x3c;&quot;&gt;\"/>", false },
        { "long text content is no attribute value", "<r a=\"1\">" + juce::String::repeatedString ("x", 100) + "</r>",
          true },
    };
    for (const auto& [what, text, accepted] : table)
        EXPECT_EQ (parseXmlText (text, 3, 5) != nullptr, accepted) << what;
}

class MakerDataFileTest : public FreshHomeTest
{
};

TEST_F (MakerDataFileTest, FilesAreReadWithTheSameChecks)
{
    ASSERT_TRUE (ensureMakerDataFolder());
    const juce::File file (getMakerDataPath ("global.conf"));

    EXPECT_EQ (readXmlFile (file), nullptr) << "missing file";

    for (const auto& sample : outsideTexts())
    {
        ASSERT_TRUE (file.replaceWithText (sample.text));
        EXPECT_EQ (readXmlFile (file) != nullptr, sample.accepted) << sample.what;
        EXPECT_EQ (readOutsideXmlFile (file) != nullptr, sample.accepted) << sample.what;
    }

    // A device behind a link gives no size and never ends: it is read no further than
    // one byte past the cap, and refused.
    ASSERT_TRUE (file.deleteFile());
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (file, true));
    EXPECT_EQ (readXmlFile (file), nullptr);
    EXPECT_EQ (resolveWrittenFile (file), file);
}

// A byte-order mark with nothing after it is an empty file, and a mark before a
// document is no part of it; the decoder read the byte after a mark alone, past the
// file's data.
TEST_F (MakerDataFileTest, AByteOrderMarkAloneReadsAsAnEmptyFile)
{
    ASSERT_TRUE (ensureMakerDataFolder());
    const juce::File file (getMakerDataPath ("global.conf"));

    const std::pair<std::string, juce::String> table[] = {
        { "\xef\xbb\xbf", "" },
        { "\xef\xbb\xbf<r/>", "<r/>" },
    };
    for (const auto& [bytes, text] : table)
    {
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        EXPECT_EQ (readBoundedText (file, maxSettingsFileBytes), text);
        EXPECT_EQ (readXmlFile (file) != nullptr, text.isNotEmpty());
    }
}

// A file saved as UTF-16 (as Windows' Notepad offers it) keeps a character beyond
// U+FFFF, which UTF-16 writes as a pair of surrogates: each half was read as a
// character of its own and made replacement characters, and the next write of the
// file kept only those. A half without its partner is one U+FFFD.
TEST_F (MakerDataFileTest, UTF16FilesKeepCharactersBeyondTheBasicPlane)
{
    ASSERT_TRUE (ensureMakerDataFolder());
    const juce::File file (getMakerDataPath ("global.conf"));
    const auto utf16 = [] (const std::u16string& units, bool bigEndian)
    {
        std::string bytes;
        for (const auto unit : u"\ufeff" + units)
        {
            const auto high = (char) (unit >> 8), low = (char) (unit & 0xff);
            bytes += bigEndian ? std::string { high, low } : std::string { low, high };
        }
        return bytes;
    };
    const juce::String knob = juce::String::fromUTF8 ("\xf0\x9f\x8e\x9b"),
                       fffd = juce::String::fromUTF8 ("\xef\xbf\xbd");

    const struct
    {
        const char* what;
        std::u16string units;
        juce::String name;
    } table[] = {
        { "a pair", u"<r n=\"Mix \xd83c\xdf9b\"/>", "Mix " + knob },
        { "a first half alone", u"<r n=\"a\xd83c!\"/>", "a" + fffd + "!" },
        { "a second half alone", u"<r n=\"a\xdf9b!\"/>", "a" + fffd + "!" },
        { "a second half before a first", u"<r n=\"\xdf9b\xd83c\"/>", fffd + fffd },
    };
    for (const auto& row : table)
        for (const bool bigEndian : { false, true })
        {
            SCOPED_TRACE (juce::String (row.what) + (bigEndian ? ", big-endian" : ", little-endian"));
            const auto bytes = utf16 (row.units, bigEndian);
            ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
            const auto read = readXmlFile (file);
            ASSERT_NE (read, nullptr);
            EXPECT_EQ (read->getStringAttribute ("n"), row.name);
        }
}

TEST_F (MakerDataFileTest, WrittenFilesReadBack)
{
    juce::XmlElement root ("Vennbrook");
    root.createNewChildElement ("rendering")->setAttribute ("always_highest_quality", "no");
    ASSERT_TRUE (ensureMakerDataFolder());
    const juce::File file (getMakerDataPath ("VBK KEL LustreEQ.conf"));
    ASSERT_TRUE (writeXmlFile (root, file));

    EXPECT_TRUE (readBytes (file).contains ("\r\n"));
    const auto read = readXmlFile (file);
    ASSERT_NE (read, nullptr);
    EXPECT_TRUE (read->isEquivalentTo (&root, false));
}

// JUCE writes every character outside printable ASCII as a character reference: all
// of them read back, so a file written here is never refused by the reference check.
TEST_F (MakerDataFileTest, EveryCharacterWrittenReadsBack)
{
    juce::String text;
    for (const juce::juce_wchar c : { 0x1, 0x9, 0xa, 0xd, 0x1f, 0x26, 0x3c, 0x22, 0x27, 0x7f, 0xe9, 0xd7ff, 0xd800,
                                      0xdfff, 0xe000, 0xfffd, 0xffff, 0x1f600, 0x10ffff })
        text += juce::String::charToString (c);

    juce::XmlElement root ("Vennbrook");
    auto* preset = root.createNewChildElement ("preset");
    preset->setAttribute ("_Name_", text);
    // Line ends in text content are written as they are and read as the parser folds them.
    const auto content = text.removeCharacters ("\r\n");
    preset->addTextElement (content);
    ASSERT_TRUE (ensureMakerDataFolder());
    const juce::File file (getMakerDataPath ("VBK KEL LustreEQ.conf"));
    ASSERT_TRUE (writeXmlFile (root, file));

    const auto read = readXmlFile (file);
    ASSERT_NE (read, nullptr) << readBytes (file);
    EXPECT_EQ (read->getChildByName ("preset")->getStringAttribute ("_Name_"), text);
    EXPECT_EQ (read->getChildByName ("preset")->getAllSubText(), content);
}

// Bytes that are not UTF-8 (a damaged chunk, a pasted code, a character cut off)
// read as U+FFFD each, and the rest of the text as it is: before, the readers
// stepped over the bytes after a broken character, misread the text around it and,
// at the end of a text, read past it. A file JUCE finds no UTF-8 in at all it reads
// as Windows-1252 itself; the forms its check lets through are repaired here too.
TEST_F (MakerDataFileTest, BytesThatAreNotUtf8ReadAsReplacementCharacters)
{
    const auto fffd = [] (int count)
    { return juce::String::repeatedString (juce::String::charToString (0xfffd), count); };
    struct Row
    {
        const char* what;
        std::string value;
        juce::String expected;
        bool fileReadAsUtf8;
    };
    const std::vector<Row> table {
        { "Latin-1 letter", "Caf\xe9", "Caf" + fffd (1), false },
        { "character cut off before the quote", "ab\xf3", "ab" + fffd (1), false },
        { "stray continuation bytes", "\x80x\xbf", fffd (1) + "x" + fffd (1), false },
        { "two-byte over-long form", "\xc0\xaf", fffd (2), true },
        { "three-byte over-long form", "\xe0\x80\xaf", fffd (3), true },
        { "surrogate", "\xed\xa0\x80", fffd (3), true },
        { "beyond U+10FFFF", "\xf4\x90\x80\x80", fffd (4), false },
        { "byte no character starts with", "\xf8\x88\x80\x80\x80", fffd (5), false },
        { "well-formed characters stay", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
          juce::String (juce::CharPointer_UTF8 ("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80")), true },
    };
    ASSERT_TRUE (ensureMakerDataFolder());
    const juce::File file (getMakerDataPath ("global.conf"));

    for (const auto& row : table)
    {
        // Also at the very end of the text, after the root element.
        const auto bytes = "<r n=\"" + row.value + "\"/>" + row.value;
        std::vector<std::unique_ptr<juce::XmlElement>> reads;
        reads.push_back (parseOutsideXml (juce::String::fromUTF8 (bytes.data(), (int) bytes.size())));

        if (row.fileReadAsUtf8)
        {
            ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
            reads.push_back (readOutsideXmlFile (file));
        }

        for (const auto& read : reads)
        {
            ASSERT_NE (read, nullptr) << row.what;
            EXPECT_EQ (read->getStringAttribute ("n"), row.expected) << row.what;
        }
    }
}

// A named pipe in a file's place gives no document: opened for reading, it waits for
// a writer that never comes, and the start of the plug-in waited with it for good.
TEST_F (MakerDataFileTest, ANamedPipeInAFilesPlaceIsRefusedUnopened)
{
    ASSERT_TRUE (ensureMakerDataFolder());
    const auto path = getMakerDataPath ("global.conf");
    ASSERT_EQ (mkfifo (path.toRawUTF8(), 0600), 0);

    auto documentRead = std::make_shared<bool> (true);
    auto preference = std::make_shared<juce::String>();
    const auto outcome = BoundedRun::run (
        [=]
        {
            *documentRead = readXmlFile (juce::File (path)) != nullptr;
            GlobalParamList list;
            list.createPreferences();
            list.setFile ("global.conf");
            *preference = list.getParam (GlobalParamList::sliderMode).getValueText();
        });
    ASSERT_TRUE (outcome.finished);
    EXPECT_FALSE (*documentRead);
    EXPECT_EQ (*preference, "velocity");
}
