/*
 * Converts between numbers and text without using the locale. read parses a decimal number at the
 * start of a string, and readLeadingInt parses a leading integer that saturates at the int limits.
 * The format functions produce exact, fixed-point or rounded text, and splitFields cuts a line at
 * each separator that lies outside double quotes.
 */
#include "params/parameters/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace NumberText
{
namespace
{
    bool isBlank (char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

    bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }
}

// Only leading blanks and one sign are skipped, and any text after the number is ignored. Example:
// "12abc" reads 12, and " -,5" with commaIsDecimalPoint reads -0.5.
std::optional<double> read (const juce::String& text, bool commaIsDecimalPoint)
{
    std::string s = text.toStdString();
    if (commaIsDecimalPoint)
        for (auto& c : s)
            if (c == ',')
                c = '.';

    const char* p = s.data();
    const char* const end = p + s.size();

    while (p != end && isBlank (*p))
        ++p;

    bool negative = false;
    if (p != end && (*p == '+' || *p == '-'))
    {
        negative = (*p == '-');
        ++p;
    }

    // from_chars would take a second sign, "inf" or "nan"; "%lf" would take the last
    // two, but a non-finite number is never a usable value here.
    if (p == end || ! (isDigit (*p) || *p == '.'))
        return std::nullopt;

    double v = 0.0;
    const auto result = std::from_chars (p, end, v, std::chars_format::general);
    if (result.ec != std::errc() || ! std::isfinite (v))
        return std::nullopt;

    return negative ? -v : v;
}

int readLeadingInt (const juce::String& text)
{
    const std::string s = text.toStdString();
    std::size_t i = 0;
    while (i < s.size() && isBlank (s[i]))
        ++i;

    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = (s[i++] == '-');

    constexpr long long limit = std::numeric_limits<int>::max();
    long long magnitude = 0;
    for (; i < s.size() && isDigit (s[i]); ++i)
        magnitude = std::min (limit + 1, magnitude * 10 + (s[i] - '0'));

    const long long signedValue = negative ? -magnitude : magnitude;
    return (int) std::clamp<long long> (signedValue, std::numeric_limits<int>::min(), limit);
}

juce::String formatExact (double x)
{
    auto text = juce::var (x).toString();
    // Keeps the var text when it reads back to exactly x or x is not finite; otherwise to_chars
    // writes the shortest text that reads back as x.
    if (read (text, false) == x || ! std::isfinite (x))
        return text;

    char buffer[32];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), x);
    return juce::String (buffer, (size_t) (result.ptr - buffer));
}

juce::String formatFixed (double x, int decimals)
{
    // Enough for the largest double in fixed notation plus 30 decimals.
    char buffer[400];
    const auto result =
        std::to_chars (buffer, buffer + sizeof (buffer), x, std::chars_format::fixed, std::clamp (decimals, 0, 30));
    // A conversion that does not fit the buffer gives an empty string.
    if (result.ec != std::errc())
        return {};
    return juce::String (buffer, (size_t) (result.ptr - buffer));
}

juce::String formatInt (double x) { return juce::String (roundToInt (x)); }

int roundToInt (double x) noexcept
{
    if (std::isnan (x))
        return 0;
    // floor(x + 0.5) rounds halves upward: 2.5 gives 3 and -2.5 gives -2. Results beyond int
    // range, infinities included, saturate.
    const double r = std::floor (x + 0.5);
    if (r >= (double) std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (r <= (double) std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return (int) r;
}
}

namespace NumberText
{
juce::StringArray splitFields (const juce::String& text, juce::juce_wchar separator)
{
    juce::StringArray fields;
    juce::String current;
    bool quoted = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        // A quote toggles the quoted state and stays in the field text, and a separator inside
        // quotes is kept as text. There is always at least one field: "a,b," gives a, b and an
        // empty field.
        if (c == '"')
            quoted = ! quoted;
        if (c == separator && ! quoted)
        {
            fields.add (current);
            current.clear();
        }
        else
        {
            current += juce::String::charToString (c);
        }
    }
    fields.add (current);
    return fields;
}
}
