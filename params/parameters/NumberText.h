#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Locale-independent number texts. Reading follows the C library's "%lf" rules
// (leading blanks, optional sign, fraction, exponent; trailing text ignored) but
// accepts only finite numbers, whatever the process locale says.
namespace NumberText
{
// Reads the leading number of text. With commaIsDecimalPoint every "," is taken
// as "." first; otherwise a "," ends the number.
std::optional<double> read (const juce::String& text, bool commaIsDecimalPoint = true);

// The leading decimal integer the way atoi reads it (blanks, sign, digits), 0 when
// there are no digits; saturates at the int range instead of overflowing.
int readLeadingInt (const juce::String& text);

// "%.*f": fixed notation with the given number of decimals (clamped to 0..30).
juce::String formatFixed (double x, int decimals);

// The text JUCE's XML element writes for a double where it reads back as x, else
// the shortest text that does: JUCE keeps about 16 significant digits (15 in its
// scientific form), which loses the last bits of some doubles.
juce::String formatExact (double x);

// "%d" of roundToInt(x).
juce::String formatInt (double x);

// floor(x + 0.5), saturated to the int range; 0 for a value that is not a number.
int roundToInt (double x) noexcept;
}

namespace NumberText
{
// Splits text at every separator outside double quotes. The quotes stay in the
// fields and empty fields count; an empty text gives one empty field.
juce::StringArray splitFields (const juce::String& text, juce::juce_wchar separator);
}
