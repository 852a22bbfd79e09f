/*
 * Checks the embedded resource table. Each document must resolve by name to the same array and
 * size as its own generated symbol and must parse as XML. Unknown, empty and null names must give
 * null with size zero. The lookup's 32-bit hash is rebuilt here, so the last test can build a
 * different name with the same hash as a real one and show that this name returns the real
 * resource.
 */
#include "gui/resources/BinaryData.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{
// The lookup's hash, computed here on its own: bytes as signed chars, 32-bit wrapping.
std::uint32_t nameHash (const std::string& name)
{
    // Kept in 64 bits and masked after every step, so the multiply never overflows and the result
    // matches unsigned 32-bit wrapping.
    std::int64_t hash = 0;

    for (const char c : name)
        hash = (hash * 31 + (std::int64_t) (signed char) c) & 0xffffffff;

    return (std::uint32_t) hash;
}

/** A name that starts with the given prefix and has the same hash as the target: seven
    base-31 digits ('0' .. 'N') absorb the difference, since 31^7 exceeds 2^32. */
std::string nameWithHashOf (const std::string& target, const std::string& prefix)
{
    constexpr int digits = 7;
    std::uint32_t weight = 1, offset = 0;

    for (int i = 0; i < digits; ++i)
    {
        // offset is the hash contribution of seven '0' characters, and weight ends at 31^7 wrapped
        // to 32 bits, the factor that appending seven characters applies to the prefix's hash.
        offset += '0' * weight;
        weight *= 31u;
    }

    // hash(prefix + tail) is hash(prefix) * 31^7 plus the tail's own hash, so the tail must supply
    // the rest; taking off the all-'0' offset leaves a value below 2^32, which seven base-31
    // digits always hold.
    std::uint64_t rest = (std::uint32_t) (nameHash (target) - nameHash (prefix) * weight - offset);
    std::string tail (digits, '0');

    for (int i = digits - 1; i >= 0; --i)
    {
        // Filled from the end, so the least significant digit becomes the final character.
        tail[(size_t) i] = (char) ('0' + rest % 31);
        rest /= 31;
    }

    return prefix + tail;
}

juce::String textOf (const char* name)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name, size);
    // The size is passed so exactly the resource's bytes are decoded; an unknown name gives an
    // empty string, which parseXML rejects.
    return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
}
}

TEST (BinaryData, DocumentsAreReachableByNameAndByTheirOwnArrays)
{
    const struct
    {
        const char* name;
        const char* data;
        int size;
        const char* root;
    } documents[] = { { "presets_xml", BinaryData::presets_xml, BinaryData::presets_xmlSize, nullptr },
                      { "help_xml", BinaryData::help_xml, BinaryData::help_xmlSize, "helpResources" },
                      { "defaultHelp_xml", BinaryData::defaultHelp_xml, BinaryData::defaultHelp_xmlSize,
                        "helpResources" } };

    for (const auto& document : documents)
    {
        // Starts at -1, so a lookup that never wrote the size would fail the check.
        int size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (document.name, size), document.data) << document.name;
        EXPECT_EQ (size, document.size) << document.name;

        const auto root = juce::parseXML (textOf (document.name));
        ASSERT_NE (root, nullptr) << document.name;

        // presets_xml has no expected root tag, so for it only a successful parse is checked.
        if (document.root != nullptr)
        {
            EXPECT_TRUE (root->hasTagName (document.root)) << document.name;
        }
    }

    EXPECT_GT (BinaryData::presets_xmlSize, 10000);
}

TEST (BinaryData, AbsentNullAndEmptyNamesGiveNullAndSizeZero)
{
    // Mixes absent names, the empty string and a case variant of a real name, which shows that a
    // name differing only in case does not match.
    for (const char* name : { "help_json", "defaultHelp_json", "authors_txt", "", "softMask_png", "presets_XML" })
    {
        int size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr) << name;
        EXPECT_EQ (size, 0) << name;
    }

    int size = -1;
    // A null name is handled like an absent one rather than read.
    EXPECT_EQ (BinaryData::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (BinaryData, LookupComparesOnlyTheHashOfSignedBytes)
{
    for (const char* target : { "presets_xml", "opensansregularwebfont_ttf" })
    {
        // "\xc3\xa9" (an e with acute accent in UTF-8) holds two bytes above 0x7f.
        const auto twin = nameWithHashOf (target, "\xc3\xa9t\xc3\xa9_");
        // The twin must differ in text but share the hash, or the lookup below would prove
        // nothing.
        ASSERT_NE (twin, target);
        ASSERT_EQ (nameHash (twin), nameHash (target));

        int expectedSize = 0, size = 0;
        const auto* expected = BinaryData::getNamedResource (target, expectedSize);
        ASSERT_NE (expected, nullptr) << target;
        // The twin gets the target's pointer and size, so the name's text is never compared once
        // the hash matches.
        EXPECT_EQ (BinaryData::getNamedResource (twin.c_str(), size), expected) << target;
        EXPECT_EQ (size, expectedSize);
    }
}
