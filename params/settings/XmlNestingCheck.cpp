#include "params/settings/XmlNestingCheck.h"

#include <cstring>

namespace
{
using Pointer = juce::String::CharPointerType;

// A subset of the characters JUCE's parser takes into a name: a name read here
// never ends later than the parser's.
bool isNameChar (juce::juce_wchar c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
           || c == ':' || c == '.';
}

bool isDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

// JUCE's parser takes a name that starts with a digit, "-" or ".", which is no XML
// name: its element and attribute classes assert on one. A damaged text that holds
// one is refused.
bool isNameStartChar (juce::juce_wchar c) noexcept { return isNameChar (c) && ! isDigit (c) && c != '-' && c != '.'; }

// The parser's whitespace between tokens.
bool isSpace (juce::juce_wchar c) noexcept { return c == ' ' || (c >= 9 && c <= 13); }

bool isHexDigit (juce::juce_wchar c) noexcept
{
    return isDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool startsWith (Pointer p, const char* prefix) noexcept
{
    return p.compareUpTo (juce::CharPointer_ASCII (prefix), (int) std::strlen (prefix)) == 0;
}

// Moves p past the prefix and then past the next terminator; false when the
// terminator never comes.
bool skipConstruct (Pointer& p, const char* prefix, const char* terminator) noexcept
{
    p += (int) std::strlen (prefix);
    const auto index = p.indexOf (juce::CharPointer_ASCII (terminator));
    if (index < 0)
        return false;
    p += index + (int) std::strlen (terminator);
    return true;
}

class NestingScanner
{
public:
    NestingScanner (const juce::String& text, const XmlTextLimits& limitsToUse) noexcept
        : p (text.getCharPointer()), limits (limitsToUse)
    {
    }

    bool run() noexcept
    {
        bool opens = false;
        if (! skipSpaceAndMarkup() || ! readStartTag (opens))
            return false;
        return ! opens || readContent();
    }

private:
    // Whitespace, comments and processing instructions, which the parser skips
    // between any two tokens (the XML declaration among them).
    bool skipSpaceAndMarkup() noexcept
    {
        for (;;)
        {
            while (isSpace (*p))
                ++p;
            if (startsWith (p, "<!--"))
            {
                if (! skipConstruct (p, "<!--", "-->"))
                    return false;
            }
            else if (startsWith (p, "<?"))
            {
                if (! skipConstruct (p, "<?", "?>"))
                    return false;
            }
            else
            {
                return true;
            }
        }
    }

    void skipName() noexcept
    {
        while (isNameChar (*p))
            ++p;
    }

    // p at "<" of a start tag; afterwards past its ">" (opens) or "/>".
    bool readStartTag (bool& opens) noexcept
    {
        if (*p != '<' || ! isNameStartChar (p[1]))
            return false;
        ++p;
        skipName();

        for (;;)
        {
            if (! skipSpaceAndMarkup())
                return false;

            const auto c = *p;
            if (c == '>' || (c == '/' && p[1] == '>'))
            {
                opens = c == '>';
                p += opens ? 1 : 2;
                return true;
            }
            if (! readAttribute())
                return false;
        }
    }

    bool readAttribute() noexcept
    {
        if (! isNameStartChar (*p) || ++attributes > limits.maxAttributes)
            return false;
        skipName();
        if (! skipSpaceAndMarkup() || *p != '=')
            return false;
        ++p;
        if (! skipSpaceAndMarkup())
            return false;
        return readQuotedValue();
    }

    bool readQuotedValue() noexcept
    {
        const auto quote = *p;
        if (quote != '"' && quote != '\'')
            return false;

        ++p;
        for (int length = 0;; ++length)
        {
            const auto c = *p;
            if (c == 0)
                return false;
            ++p;
            if (c == quote)
                return true;
            if (length >= limits.maxValueLength)
                return false;   // one character more than a value may have
            if (c == '&' && ! readReference())
                return false;
        }
    }

    // p after "&": one of the five predefined entities or a character reference,
    // closed by ";" within the length the parser reads. The parser reads any other
    // name as its own text and takes a number outside Unicode as whatever its low bits
    // make, and a settings file read that way would be written back without the
    // user's text: such a text is refused as damaged. Character references name a code
    // point other than 0: JUCE escapes every character it writes that way, a lone
    // surrogate from a host's text included, and reads each back as it was written.
    bool readReference() noexcept
    {
        if (*p == '#')
        {
            ++p;
            const bool hex = *p == 'x' || *p == 'X';
            if (hex)
                ++p;
            const int longest = hex ? 8 : 12;
            int digits = 0;
            juce::int64 code = 0;
            while (digits < longest && (hex ? isHexDigit (*p) : isDigit (*p)))
            {
                code = code * (hex ? 16 : 10) + juce::CharacterFunctions::getHexDigitValue (*p);
                ++p;
                ++digits;
            }
            return digits > 0 && isCodePoint (code) && readSemicolon();
        }
        const auto name = p;
        skipName();
        return isPredefinedEntity (name, p) && readSemicolon();
    }

    static bool isCodePoint (juce::int64 code) noexcept { return code > 0 && code <= 0x10ffff; }

    // The parser matches the five names ignoring case.
    static bool isPredefinedEntity (Pointer start, Pointer end) noexcept
    {
        const auto length = (int) (end.getAddress() - start.getAddress());
        for (const auto* entity : { "amp", "lt", "gt", "quot", "apos" })
            if ((int) std::strlen (entity) == length
                && start.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (entity), length) == 0)
                return true;
        return false;
    }

    bool readSemicolon() noexcept
    {
        if (*p != ';')
            return false;
        ++p;
        return true;
    }

    // The root's content, up to its end tag.
    bool readContent() noexcept
    {
        int depth = 1;
        if (depth > limits.maxDepth)
            return false;

        for (;;)
        {
            const auto c = *p;
            if (c == 0)
                return false;
            if (c == '&')
            {
                ++p;
                if (! readReference())
                    return false;
                continue;
            }
            if (c != '<')
            {
                ++p;
                continue;
            }

            bool skipped = true;
            if (startsWith (p, "<!--"))
                skipped = skipConstruct (p, "<!--", "-->");
            else if (startsWith (p, "<![CDATA["))
                skipped = skipConstruct (p, "<![CDATA[", "]]>");
            else if (startsWith (p, "<?"))
                skipped = skipConstruct (p, "<?", "?>") && markupFollows();
            else if (startsWith (p, "</"))
            {
                // The parser closes the open element at any end tag, whatever its name.
                if (! skipConstruct (p, "</", ">"))
                    return false;
                if (--depth == 0)
                    return true;
            }
            else
            {
                bool opens = false;
                if (! readStartTag (opens) || (opens && ++depth > limits.maxDepth))
                    return false;
            }

            if (! skipped)
                return false;
        }
    }

    // Whether markup comes next, after whitespace, comments and instructions. The
    // parser reads an instruction in content as whitespace, and when text follows it
    // steps back to read the text from before the instruction, which it stops at at
    // once: it loops forever.
    bool markupFollows() noexcept
    {
        const auto start = p;
        const bool follows = skipSpaceAndMarkup() && *p == '<';
        p = start;
        return follows;
    }

    Pointer p;
    const XmlTextLimits limits;
    int attributes = 0;
};
}   // namespace

bool xmlNestsWithin (const juce::String& text, int maxDepth) { return xmlWithinLimits (text, { maxDepth }); }

bool xmlWithinLimits (const juce::String& text, const XmlTextLimits& limits)
{
    return NestingScanner (text, limits).run();
}
