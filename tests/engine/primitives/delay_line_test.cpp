/*
 * Tests DelayLine against a table of cases. Each case sets a length, optionally warms the line
 * with process or push, optionally resizes or clears it, and then compares one run's output.
 * Inputs are ramps 1, 2, 3 and so on, so every output value shows which input sample it came from.
 * Two standalone tests cover the fill value passed to resize and in-place processing of stereo
 * blocks.
 */
#include "engine/primitives/DelayLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace lustre::dsp;

namespace
{
std::vector<double> ramp (int count, double start)
{
    std::vector<double> v (static_cast<std::size_t> (count));
    for (int i = 0; i < count; ++i)
        v[static_cast<std::size_t> (i)] = start + i;
    return v;
}

// The output starts filled with −999, so any sample process fails to write shows up. The in-place
// variant copies the input first and passes the same buffer as both source and destination.
std::vector<double> run (DelayLine<double>& line, const std::vector<double>& input, bool inPlace)
{
    std::vector<double> out (input.size(), -999.0);
    if (inPlace)
    {
        out = input;
        line.process (out.data(), out.data(), static_cast<int> (out.size()));
    }
    else
    {
        line.process (input.data(), out.data(), static_cast<int> (input.size()));
    }
    return out;
}

// Each case: build a line, feed it 1, 2, 3 ... in one or more steps (with an
// optional resize on the way), then compare the last output.
struct DelayCase
{
    std::string name;
    unsigned length;
    std::vector<double> warmUp;   // processed first (output ignored)
    bool pushWarmUp;   // store the warm-up with push instead of process
    int resizeTo;   // -1: no resize after the warm-up
    bool clearAfterWarmUp;
    std::vector<double> input;
    std::vector<double> expected;
    bool inPlace;
};

class DelayLineCases : public ::testing::TestWithParam<DelayCase>
{
};

TEST_P (DelayLineCases, GivesTheExpectedOutput)
{
    const DelayCase& c = GetParam();
    DelayLine<double> line;
    line.resize (c.length);
    if (! c.warmUp.empty())
    {
        if (c.pushWarmUp)
            line.push (c.warmUp.data(), static_cast<int> (c.warmUp.size()));
        else
            run (line, c.warmUp, false);
    }
    // A resizeTo of −1 skips the resize, while 0 is a real resize to length zero.
    if (c.resizeTo >= 0)
        line.resize (static_cast<unsigned> (c.resizeTo));
    if (c.clearAfterWarmUp)
        line.clear();
    EXPECT_EQ (run (line, c.input, c.inPlace), c.expected);
}

// Worked cases. GrowingKeepsNewestAfterZeros: after 1 to 5 at length 3 the line holds 3, 4, 5;
// growing to 5 puts two zeros before them, so inputs 6 to 11 give 0, 0, 3, 4, 5, 6.
// ShrinkingDropsOldest: length 5 after 1 to 7 holds 3 to 7; shrinking to 2 keeps 6 and 7, so
// inputs 8 to 11 give 6, 7, 8, 9. The last lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P (
    DelayLine, DelayLineCases,
    ::testing::Values (
        DelayCase { "LengthZeroPassesThrough", 0, {}, false, -1, false, ramp (5, 1), ramp (5, 1), false },
        DelayCase { "LengthZeroInPlace", 0, {}, false, -1, false, ramp (5, 1), ramp (5, 1), true },
        DelayCase { "DelaysByExactlyItsLength", 3, {}, false, -1, false, ramp (6, 1), { 0, 0, 0, 1, 2, 3 }, false },
        DelayCase { "InPlaceMatchesSeparateBuffers", 3, {}, false, -1, false, ramp (6, 1), { 0, 0, 0, 1, 2, 3 }, true },
        DelayCase { "ContinuesAcrossBlocks", 4, ramp (6, 1), false, -1, false, ramp (3, 7), { 3, 4, 5 }, false },
        DelayCase { "PushStoresWithoutOutput", 2, ramp (3, 1), true, -1, false, ramp (3, 4), { 2, 3, 4 }, false },
        DelayCase { "GrowingKeepsNewestAfterZeros",
                    3,
                    ramp (5, 1),
                    false,
                    5,
                    false,
                    ramp (6, 6),
                    { 0, 0, 3, 4, 5, 6 },
                    false },
        DelayCase { "ShrinkingDropsOldest", 5, ramp (7, 1), false, 2, false, ramp (4, 8), { 6, 7, 8, 9 }, false },
        DelayCase { "ShrinkingToZeroPassesThrough", 3, ramp (4, 1), false, 0, false, ramp (2, 5), { 5, 6 }, false },
        DelayCase { "GrowingFromZeroStartsSilent", 0, ramp (3, 1), false, 2, false, ramp (3, 4), { 0, 0, 4 }, false },
        DelayCase { "SameLengthResizeKeepsPosition", 3, ramp (4, 1), false, 3, false, ramp (3, 5), { 2, 3, 4 }, false },
        DelayCase { "ClearSilencesAndRestarts", 3, ramp (5, 1), false, -1, true, ramp (4, 6), { 0, 0, 0, 6 }, false }),
    [] (const ::testing::TestParamInfo<DelayCase>& testInfo) { return testInfo.param.name; });

TEST (DelayLineResize, FillValueOccupiesTheNewOldestEntries)
{
    DelayLine<double> line;
    line.resize (2);
    const std::vector<double> warm = { 1, 2 };
    line.push (warm.data(), 2);
    // Growing from 2 to 4 with fill −1 places two −1 entries ahead of the stored 1 and 2, and
    // resets the position to 0.
    line.resize (4, -1.0);
    EXPECT_EQ (line.getPosition(), 0u);
    EXPECT_EQ (line.getLength(), 4u);
    std::vector<double> in = { 9, 9, 9, 9 };
    line.process (in.data(), in.data(), 4);
    EXPECT_EQ (in, (std::vector<double> { -1, -1, 1, 2 }));
}

TEST (DelayLineStereo, DelaysBothLanesAndProcessesBlocksInPlace)
{
    DelayLine<S_Sample> line;
    line.resize (2);
    SampleBlock<S_Sample> block (3);
    for (int i = 0; i < 3; ++i)
        block[i] = S_Sample (i + 1.0, -(i + 1.0));
    // At length 2 both lanes come out two samples late, so the third output is the first input,
    // (1, −1).
    line.process (block);
    EXPECT_EQ (block[0], S_Sample (0.0));
    EXPECT_EQ (block[1], S_Sample (0.0));
    EXPECT_EQ (block[2], S_Sample (1.0, -1.0));
}
}   // namespace
