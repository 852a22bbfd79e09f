/*
 * Tests NumberText, the text and number conversions used by the parameters. It covers reading a
 * leading number with an optional comma decimal point, saturating integer reads, fixed, integer
 * and exact formatting, bar-separated field splitting, and unchanged results under a comma-decimal
 * C locale. Most cases are tables checked row by row, and a failing row prints its input.
 */
#include "params/parameters/NumberText.h"
#include "params/parameters/ParameterTypes.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

// Each row gives the input, whether a comma counts as a decimal point, and the expected value, or
// nullopt when no finite number can be read. Trailing text after a number is ignored, so '1e'
// reads as 1 and '-3e2x' as -300. With comma off, '1,5' stops at the comma and reads 1. NaN,
// infinities and overflow such as 1e999 all give nullopt.
TEST (NumberText, ReadsLikeScanfButOnlyFiniteNumbers)
{
    struct Case
    {
        const char* text;
        bool comma;
        std::optional<double> expected;
    };
    const Case cases[] = {
        { "1.5", true, 1.5 },
        { "1,5", true, 1.5 },
        { "1,5", false, 1.0 },
        { "  +2.5 dB", true, 2.5 },
        { "\t-3e2x", true, -300.0 },
        { ".25", true, 0.25 },
        { "7.", true, 7.0 },
        { "1e", true, 1.0 },
        { "", true, std::nullopt },
        { "   ", true, std::nullopt },
        { "+-1", true, std::nullopt },
        { "--1", true, std::nullopt },
        { "abc", true, std::nullopt },
        { "nan", true, std::nullopt },
        { "-inf", true, std::nullopt },
        { "infinity", true, std::nullopt },
        { "1e999", true, std::nullopt },
        { ".", true, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (NumberText::read (c.text, c.comma), c.expected) << "'" << c.text << "'";
}

// Reads digits after optional whitespace and a sign, and returns 0 when no digit leads. When the
// digits overflow it clamps to the int limits instead of wrapping.
TEST (NumberText, LeadingIntSaturates)
{
    EXPECT_EQ (NumberText::readLeadingInt ("12S"), 12);
    EXPECT_EQ (NumberText::readLeadingInt (" -7x"), -7);
    EXPECT_EQ (NumberText::readLeadingInt ("S"), 0);
    EXPECT_EQ (NumberText::readLeadingInt ("99999999999999999999S"), std::numeric_limits<int>::max());
    EXPECT_EQ (NumberText::readLeadingInt ("-99999999999999999999"), std::numeric_limits<int>::min());
}

TEST (NumberText, Formats)
{
    EXPECT_EQ (NumberText::formatFixed (2.3, 1), "2.3");
    EXPECT_EQ (NumberText::formatFixed (-18.0, 1), "-18.0");
    EXPECT_EQ (NumberText::formatFixed (12.0, 1), "12.0");
    EXPECT_EQ (NumberText::formatFixed (0.125, 2), "0.12") << "round half to even, like printf";
    // formatInt rounds halves upward, so 2.5 gives 3 but -2.5 gives -2. roundToInt clamps
    // out-of-range values to the int limits and returns 0 for NaN.
    EXPECT_EQ (NumberText::formatInt (-2.5), "-2");
    EXPECT_EQ (NumberText::formatInt (2.5), "3");
    EXPECT_EQ (NumberText::roundToInt (1e20), std::numeric_limits<int>::max());
    EXPECT_EQ (NumberText::roundToInt (-1e20), std::numeric_limits<int>::min());
    EXPECT_EQ (NumberText::roundToInt (std::numeric_limits<double>::quiet_NaN()), 0);
}

// A stored exact number reads back as the same double, in JUCE's own form wherever
// that form already does (as files written before hold it).
TEST (NumberText, ExactTextsReadBackAsTheSameDouble)
{
    EXPECT_EQ (NumberText::formatExact (80.0), "80.0");
    EXPECT_EQ (NumberText::formatExact (-2.5), "-2.5");
    EXPECT_EQ (NumberText::formatExact (0.0), "0.0");

    // A host's float normalised value mapped to units, and doubles whose last bits
    // JUCE's 16 (or, scientific, 15) significant digits lose.
    for (const double x : { 0.16781000792980194, (double) 0.3f, 1.0 / 3.0, 2.0 / 3.0 * 20000.0, 1234567.0123456789,
                            std::nextafter (1e-6, 1.0), -std::nextafter (0.1, 1.0), 1e300 / 3.0 })
    {
        // Each text must round-trip to the identical double through both NumberText::read (with
        // comma off) and juce::String::getDoubleValue, so either reader gets the stored value
        // back.
        const auto text = NumberText::formatExact (x);
        EXPECT_EQ (NumberText::read (text, false), x) << text;
        EXPECT_EQ (text.getDoubleValue(), x) << text;   // JUCE's own reader too
    }
}

// Quoted fields keep their quotes and may contain the separator. Empty fields count, including
// trailing ones and a wholly empty input, which gives one empty field.
TEST (NumberText, SplitFieldsKeepsQuotesAndEmptyFields)
{
    EXPECT_EQ (NumberText::splitFields ("a|b", '|'), juce::StringArray ({ "a", "b" }));
    EXPECT_EQ (NumberText::splitFields ("\"a|b\"|c", '|'), juce::StringArray ({ "\"a|b\"", "c" }));
    EXPECT_EQ (NumberText::splitFields ("a||", '|'), juce::StringArray ({ "a", "", "" }));
    EXPECT_EQ (NumberText::splitFields ("", ':'), juce::StringArray ({ "" }));
}

// Switches the process C locale to one whose decimal point is a comma. Reading, formatting and the
// parameter texts built on them must still use a dot. The test is skipped when neither locale name
// is installed.
TEST (NumberText, UnchangedUnderCommaDecimalLocale)
{
    const std::string previous = std::setlocale (LC_ALL, nullptr);
    if (std::setlocale (LC_ALL, "de_DE.UTF-8") == nullptr && std::setlocale (LC_ALL, "de_DE.utf8") == nullptr)
        GTEST_SKIP() << "no comma-decimal locale installed";
    ASSERT_STREQ (std::localeconv()->decimal_point, ",");

    EXPECT_EQ (NumberText::read ("1.5"), 1.5);
    EXPECT_EQ (NumberText::read ("1,5"), 1.5);
    EXPECT_EQ (NumberText::formatFixed (1.5, 1), "1.5");

    DecibelParameter gain ("g", "G", "dB", -18, 18, -6.5, {}, 0);
    EXPECT_EQ (gain.getValueTextWithUnit(), "-6.5 dB");
    FrequencyParameter freq ("f", "F", 500, 40000, 12000, {}, 0);
    EXPECT_EQ (freq.getValueTextWithUnit(), "12.0 kHz");
    double out = 0;
    // A trailing k scales frequency text by 1000, so '1.5k' reads as 1500.
    EXPECT_TRUE (freq.textToValue ("1.5k", out));
    EXPECT_EQ (out, 1500.0);

    // Puts back the locale saved at the start so later tests see the original setting. Failed
    // EXPECTs above do not return early, so this line still runs after them.
    std::setlocale (LC_ALL, previous.c_str());
}
