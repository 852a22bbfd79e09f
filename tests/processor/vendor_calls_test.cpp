/*
 * Checks VendorCalls::answer, which the fixture reaches through a fresh processor's parameter
 * controller, for the two vendor queries it handles. One asks whether a parameter position is
 * stepped; the other parses a parameter's display text and writes the normalised value back into
 * the host's buffer. Each handled query answers 0xBEEF, and anything else answers 0 and leaves the
 * buffer alone. The cases cover out-of-range positions, unparsable text, a comma-decimal locale,
 * an unterminated buffer and a null one.
 */
#include "processor/VendorCalls.h"

#include "processor_test_support.h"

#include <clocale>

using namespace processor_test;

namespace
{
class VendorCallsTest : public ProcessorTest
{
protected:
    void SetUp() override
    {
        ProcessorTest::SetUp();

        // ProcessorTest::SetUp may skip the test; then no processor is made and the test body does
        // not run.
        if (! IsSkipped())
            processor = makeProcessor();
    }

    juce::pointer_sized_int call (juce::int32 index, juce::pointer_sized_int value, void* buffer = nullptr)
    {
        return VendorCalls::answer (processor->getParamController(), index, value, buffer);
    }

    std::unique_ptr<VennbrookTemplateAudioProcessor> processor;
};

TEST_F (VendorCallsTest, SteppedQueryAnswersForBooleanAndDiscreteParametersOnly)
{
    const struct
    {
        juce::pointer_sized_int position;
        juce::pointer_sized_int expected;
    } cases[] = {
        { Index::bypass, 0xBEEF },
        { Index::eqModel, 0xBEEF },
        { Index::lowBandShape, 0xBEEF },
        { Index::lowBandFreq, 0 },
        { Index::lowBandGain, 0 },
        { -1, 0 },
        { ProductParameters::parameterCount, 0 },
        { (juce::pointer_sized_int) 1 << 40, 0 },
    };

    // A position of 1 << 40 does not fit 32 bits and still answers 0, like -1 and parameterCount.
    for (const auto& c : cases)
        EXPECT_EQ (call (VendorCalls::isParameterStepped, c.position), c.expected) << c.position;
}

TEST_F (VendorCallsTest, ParseQueryWritesTheNormalisedValueWithSixDecimals)
{
    const struct
    {
        juce::pointer_sized_int position;
        const char* text;
        const char* expected;
    } cases[] = {
        { Index::lowBandGain, "6", "0.666667" },
        { Index::lowBandGain, "abc", "" },
        { Index::lowBandGain, "", "" },
        { Index::bypass, "On", "1.000000" },
    };

    for (const auto& c : cases)
    {
        char buffer[256] = {};
        std::strcpy (buffer, c.text);
        // Text that does not parse still answers 0xBEEF, but it leaves an empty string in the
        // buffer.
        EXPECT_EQ (call (VendorCalls::parseParameterText, c.position, buffer), 0xBEEF) << c.text;
        EXPECT_STREQ (buffer, c.expected) << c.text;
    }
}

TEST_F (VendorCallsTest, ParseQueryAnswersWithAPointUnderACommaDecimalLocale)
{
    const std::string previous = std::setlocale (LC_ALL, nullptr);
    if (std::setlocale (LC_ALL, "de_DE.UTF-8") == nullptr && std::setlocale (LC_ALL, "de_DE.utf8") == nullptr)
        GTEST_SKIP() << "no comma-decimal locale installed";

    char buffer[256] = "6";
    call (VendorCalls::parseParameterText, Index::lowBandGain, buffer);
    // The locale goes back before the check, so a failing check cannot leave later tests under the
    // comma locale.
    std::setlocale (LC_ALL, previous.c_str());
    EXPECT_STREQ (buffer, "0.666667");
}

TEST_F (VendorCallsTest, ParseQueryStaysInsideTheHostBuffer)
{
    // 256 bytes without a terminating zero, guarded on both sides.
    std::vector<char> memory (258, 'Q');
    // Bytes 0 and 257 stay 'Q' as guards, and the 256 bytes between them are all '7' with no zero.
    std::memset (memory.data() + 1, '7', 256);

    EXPECT_EQ (call (VendorCalls::parseParameterText, Index::lowBandGain, memory.data() + 1), 0xBEEF);
    EXPECT_EQ (memory.front(), 'Q');
    EXPECT_EQ (memory.back(), 'Q');
    EXPECT_EQ (call (VendorCalls::parseParameterText, Index::lowBandGain, nullptr), 0xBEEF);
}

TEST_F (VendorCallsTest, OtherCallsAreNotOurs)
{
    char buffer[256] = "6";
    EXPECT_EQ (call (7, 0, buffer), 0);
    // Index 9 with a position the stepped query accepts still answers 0, and the buffer keeps its
    // text.
    EXPECT_EQ (call (9, Index::bypass, buffer), 0);
    EXPECT_STREQ (buffer, "6");
}
}   // namespace
