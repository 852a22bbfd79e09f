#include "params/settings/ValidUtf8.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
using Byte = juce::uint8;

bool isContinuation (Byte b, Byte lowest = 0x80, Byte highest = 0xbf) noexcept { return b >= lowest && b <= highest; }

// Bytes the sequence at p takes, up to end: a whole well-formed character, or its
// longest ill-formed start (at least one byte), which stands for one U+FFFD.
int sequenceLength (const Byte* p, const Byte* end, bool& wellFormed) noexcept
{
    const auto lead = p[0];
    wellFormed = lead < 0x80;
    if (wellFormed)
        return 1;

    int length = 0;
    Byte lowest = 0x80, highest = 0xbf;   // the first continuation byte's range

    if (lead >= 0xc2 && lead <= 0xdf)
        length = 2;
    else if (lead >= 0xe0 && lead <= 0xef)
    {
        length = 3;
        lowest = lead == 0xe0 ? 0xa0 : 0x80;   // no over-long form
        highest = lead == 0xed ? 0x9f : 0xbf;   // no surrogate
    }
    else if (lead >= 0xf0 && lead <= 0xf4)
    {
        length = 4;
        lowest = lead == 0xf0 ? 0x90 : 0x80;   // no over-long form
        highest = lead == 0xf4 ? 0x8f : 0xbf;   // nothing beyond U+10FFFF
    }
    else
        return 1;

    int taken = 1;

    for (; taken < length; ++taken)
    {
        if (p + taken >= end || ! isContinuation (p[taken], taken == 1 ? lowest : 0x80, taken == 1 ? highest : 0xbf))
            return taken;
    }

    wellFormed = true;
    return taken;
}

bool isValid (const Byte* p, const Byte* end) noexcept
{
    while (p < end)
    {
        bool wellFormed = false;
        p += sequenceLength (p, end, wellFormed);

        if (! wellFormed)
            return false;
    }
    return true;
}

// Every ill-formed sequence of the bytes as one U+FFFD.
juce::String repairedText (const Byte* begin, const Byte* end)
{
    std::string repaired;
    repaired.reserve ((size_t) (end - begin) + 16);

    for (const auto* p = begin; p < end;)
    {
        bool wellFormed = false;
        const auto length = sequenceLength (p, end, wellFormed);

        if (wellFormed)
            repaired.append (reinterpret_cast<const char*> (p), (size_t) length);
        else
            repaired.append ("\xef\xbf\xbd");

        p += length;
    }

    return juce::String::fromUTF8 (repaired.data(), (int) repaired.size());
}

bool hasUtf16Mark (const void* data, size_t size) noexcept
{
    return size >= 2
           && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (data)
               || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (data));
}

// Bytes after a UTF-16 byte-order mark as text. JUCE's decoder takes every 16-bit
// unit for a character of its own, so a character beyond U+FFFF (a pair of
// surrogates) came out as replacement characters, and a file written back lost it.
// The pairs are joined here; a surrogate without its partner is one U+FFFD. The text
// ends at a zero unit, as with JUCE's decoder.
juce::String decodeUtf16 (const Byte* data, size_t size)
{
    const bool bigEndian = juce::CharPointer_UTF16::isByteOrderMarkBigEndian (data);
    const auto unitAt = [data, bigEndian] (size_t index)
    {
        const auto* p = data + 2 * index;
        return (juce::uint32) (bigEndian ? (p[0] << 8) | p[1] : (p[1] << 8) | p[0]);
    };

    std::vector<juce::juce_wchar> characters;
    const auto units = size / 2;
    for (size_t i = 1; i < units; ++i)   // the mark is unit 0
    {
        auto c = unitAt (i);
        if (c == 0)
            break;
        if (const auto pair = i + 1 < units ? joinSurrogatePair (c, unitAt (i + 1)) : std::nullopt)
        {
            c = (juce::uint32) *pair;
            ++i;
        }
        else if (c >= 0xd800 && c <= 0xdfff)
            c = 0xfffd;
        characters.push_back ((juce::juce_wchar) c);
    }
    characters.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (characters.data()));
}
}   // namespace

std::optional<juce::juce_wchar> joinSurrogatePair (juce::uint32 high, juce::uint32 low) noexcept
{
    if (high < 0xd800 || high > 0xdbff || low < 0xdc00 || low > 0xdfff)
        return std::nullopt;
    return (juce::juce_wchar) (0x10000 + ((high - 0xd800) << 10) + (low - 0xdc00));
}

juce::String toValidUtf8 (const juce::String& text)
{
    // The raw bytes, up to the first zero byte as every reader of the string stops
    // there (JUCE's own byte count decodes, so it cannot be used on them).
    const auto* raw = text.toRawUTF8();
    const auto* begin = reinterpret_cast<const Byte*> (raw);
    const auto* end = begin + std::strlen (raw);

    return isValid (begin, end) ? text : repairedText (begin, end);
}

juce::String toValidUtf8 (const char* bytes, size_t size)
{
    const auto* begin = reinterpret_cast<const Byte*> (bytes);
    const auto* end = begin + ::strnlen (bytes, size);

    return repairedText (begin, end);
}

juce::String decodeOutsideBytes (const void* data, size_t size)
{
    // JUCE's decoder steps over a UTF-8 byte-order mark and then reads the byte after
    // it, which for a mark alone lies past the data.
    if (size == 3 && juce::CharPointer_UTF8::isByteOrderMark (data))
        return {};
    if (hasUtf16Mark (data, size))
        return decodeUtf16 (static_cast<const Byte*> (data), size);

    return toValidUtf8 (juce::String::createStringFromData (data, (int) size));
}

bool isValidUtf8 (const char* bytes, size_t size) noexcept
{
    const auto* begin = reinterpret_cast<const Byte*> (bytes);
    return isValid (begin, begin + size);
}
