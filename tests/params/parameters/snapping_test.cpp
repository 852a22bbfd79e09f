/*
 * Checks how snap value lists are built from text specs and how they are used. A comma spec lists
 * values read like typed text, and a colon spec ":low:high:step" lays out evenly spaced values
 * with a suffix choosing the step kind. The tests cover lists from real product specs, edge cases
 * of both forms, refused specs that keep the previous list, a bound on the point count, default
 * lists, ruler step choice, and snapping normalised positions onto the list.
 */
#include "params/parameters/ParameterSnapping.h"
#include "params/parameters/ParameterTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
using List = std::vector<double>;

// Copies the list out of the pointer-like result of getSnapValues so tests compare plain vectors.
// The parameter must already have a list.
List snaps (const Parameter& p) { return *p.getSnapValues(); }

// A size mismatch stops this helper before any element is compared. The tolerance is relative to
// the expected value with a floor of 1e-4, so 40000 allows 4.0.
void expectNear (const List& actual, const List& expected, const char* what)
{
    ASSERT_EQ (actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], 1e-4 * std::max (1.0, std::abs (expected[i]))) << what << " [" << i << "]";
}

// Includes the last value; the 1e-9 slack keeps accumulated rounding from dropping it. For
// example, -18..18 by 2 gives 19 values.
List stepList (double first, double last, double step)
{
    List list;
    for (double v = first; v <= last + 1e-9; v += step)
        list.push_back (v);
    return list;
}
}

// The "k" suffix in the specs reads as thousands, as in the frequency text readers. Every listed
// value lands in the snap list.
TEST (Snapping, ProductSpecsGiveTheirListedValues)
{
    struct Case
    {
        std::unique_ptr<Parameter> parameter;
        const char* spec;
        List expected;
    };
    const char* gainSpec = "-18,-16,-14,-12,-10,-8,-6,-4,-2,0,2,4,6,8,10,12,14,16,18";
    Case cases[] = {
        { std::make_unique<FrequencyParameter> ("lowBandFreqParam", "LOW Freq", 30, 1000, 80, "", 0x8),
          "30,40,60,85,120,175,250,350,500,700,1k",
          { 30, 40, 60, 85, 120, 175, 250, 350, 500, 700, 1000 } },
        { std::make_unique<FrequencyParameter> ("midBandFreqParam", "MID Freq", 100, 10000, 500, "", 0x8),
          "100,150,250,400,650,1k,1.5k,2.5k,4k,6.3k,10k",
          { 100, 150, 250, 400, 650, 1000, 1500, 2500, 4000, 6300, 10000 } },
        { std::make_unique<FrequencyParameter> ("highBandFreqParam", "HIGH Freq", 500, 40000, 12000, "", 0x8),
          "500,750,1.2k,1.8k,2.8k,4.4k,7k,10k,16k,25k,40k",
          { 500, 750, 1200, 1800, 2800, 4400, 7000, 10000, 16000, 25000, 40000 } },
        { std::make_unique<FrequencyParameter> ("hpFreqParam", "HP Freq", 10, 350, 10, "Off", 0x808),
          "10,15,20,30,40,60,85,120,170,250,350",
          { 10, 15, 20, 30, 40, 60, 85, 120, 170, 250, 350 } },
        { std::make_unique<DecibelParameter> ("lowBandGainParam", "LOW Gain", "dB", -18, 18, 0, "", 0x800), gainSpec,
          stepList (-18, 18, 2) },
    };
    for (auto& c : cases)
    {
        EXPECT_TRUE (c.parameter->setSnapValues (c.spec));
        expectNear (snaps (*c.parameter), c.expected, c.spec);
    }
}

TEST (Snapping, CommaForm)
{
    struct Case
    {
        const char* spec;
        List expected;
    };
    // The expected lists mostly add the range ends 0 and 100 around the readable entries, drop a
    // repeated end ("0,50,100"), and skip empty entries ("5,,7"). An empty spec and a spec
    // starting with an unreadable entry produce no 0.
    const Case cases[] = {
        { "10,20", { 0, 10, 20, 100 } }, { "x,20", { 20, 100 } }, { "0,50,100", { 0, 50, 100 } }, { "", { 100 } },
        { "5,,7", { 0, 5, 7, 100 } },
    };
    for (const auto& c : cases)
    {
        Parameter p ("p", "P", {}, 0, 100, 0, 0, {}, 0);
        EXPECT_TRUE (p.setSnapValues (c.spec));
        EXPECT_EQ (snaps (p), c.expected) << c.spec;
    }

    // On -18..18 an empty spec keeps only the upper end, 18.
    Parameter gain ("g", "G", {}, -18, 18, 0, 1, {}, 0);
    gain.setSnapValues ("");
    EXPECT_EQ (snaps (gain), List { 18 });
}

TEST (Snapping, ColonForm)
{
    struct Case
    {
        const char* spec;
        double visibleLow, visibleHigh;
        List expected;
    };
    // "S" divides the span into that many equal steps (5 steps over 0..10 gives a step of 2),
    // while "L" gives the step length directly. A missing step means 1. A missing or unreadable
    // end falls back to the visible range set below. Reversed ends are accepted but produce an
    // empty list.
    const Case cases[] = {
        { ":0:10:5S", 0, 10, { 0, 2, 4, 6, 8, 10 } },
        { ":0:10:2L", 0, 10, { 0, 2, 4, 6, 8, 10 } },
        { ":0:10:", 0, 10, stepList (0, 10, 1) },
        { ":0:10", 0, 10, stepList (0, 10, 1) },
        { ":nope:4:1L", 2, 8, { 2, 3, 4 } },   // unreadable low: the visible low
        { ":6::2", 2, 8, { 6, 8 } },   // empty high: the visible high
        { ":8:2:1L", 0, 10, {} },   // reversed: nothing to lay out
    };
    for (const auto& c : cases)
    {
        Parameter p ("p", "P", {}, 0, 10, 0, 0, {}, 0);
        // The visible range, not the parameter range, supplies the ends a colon spec leaves out.
        p.setVisibleRange (c.visibleLow, c.visibleHigh, 0, 0);
        EXPECT_TRUE (p.setSnapValues (c.spec)) << c.spec;
        expectNear (snaps (p), c.expected, c.spec);
    }
}

TEST (Snapping, ColonFormOnLogarithmicParameterStepsGeometrically)
{
    FrequencyParameter p ("f", "F", 20, 20000, 1000, {}, 0);
    // The first ratio then repeats, so each value doubles from 20 and the list reaches at least
    // 20·2^8 = 5120.
    EXPECT_TRUE (p.setSnapValues (":20:20000:20"));   // first ratio (20 + 20) / 20 = 2
    const auto list = snaps (p);
    ASSERT_GE (list.size(), 9u);
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_NEAR (list[i], 20.0 * std::pow (2.0, (double) i), 0.01 * list[i]);

    // On a logarithmic parameter "S" divides the span geometrically: 2 steps over 100..10000 gives
    // 100, 1000 and 10000.
    EXPECT_TRUE (p.setSnapValues (":100:10000:2S"));
    expectNear (snaps (p), { 100, 1000, 10000 }, "equal steps");
}

TEST (Snapping, HostileColonSpecsAreRefusedAndKeepThePreviousList)
{
    // These specs have a negative step, no step on an empty span, far too many steps, or a step
    // too small for the span. Each must be refused, leaving the comma list {0, 3, 10} in place.
    const char* hostile[] = { ":0:10:-1L", ":5:5:S", ":0:10:1000000000S", ":0:10:-3S", ":0:100000:0.001L" };
    for (const auto* spec : hostile)
    {
        Parameter p ("p", "P", {}, 0, 10, 0, 0, {}, 0);
        ASSERT_TRUE (p.setSnapValues ("3"));
        EXPECT_FALSE (p.setSnapValues (spec)) << spec;
        EXPECT_EQ (snaps (p), (List { 0, 3, 10 })) << spec;
    }

    FrequencyParameter f ("f", "F", 30, 1000, 80, {}, 0);
    ASSERT_TRUE (f.setSnapValues ("100"));
    EXPECT_FALSE (f.setSnapValues (":30:1000:1e-9"));
    EXPECT_EQ (snaps (f), (List { 30, 100, 1000 }));

    // At a magnitude of 1e300, adding a step of 1 does not change the value, so laying out the
    // list could never advance.
    Parameter huge ("h", "H", {}, 1e300, 1e301, 1e300, 0, {}, 0);
    EXPECT_FALSE (huge.setSnapValues (":::1L")) << "a step that does not advance";
}

// 1023 points are accepted (0..1022 by 1) and 1025 refused. A comma spec of 1100 entries is
// refused too and leaves the 1023-point list.
TEST (Snapping, PointCountIsBounded)
{
    Parameter p ("p", "P", {}, 0, 10000, 0, 0, {}, 0);
    EXPECT_TRUE (p.setSnapValues (":0:1022:1L"));
    EXPECT_EQ (snaps (p).size(), 1023u);
    EXPECT_FALSE (p.setSnapValues (":0:1024:1L"));

    juce::StringArray many;
    for (int i = 1; i <= 1100; ++i)
        many.add (juce::String (i));
    EXPECT_FALSE (p.setSnapValues (many.joinIntoString (",")));
    EXPECT_EQ (snaps (p).size(), 1023u);
}

TEST (Snapping, ChooseRulerStep)
{
    // The step is in value units and takes the sign of high − low, as the reversed 1000..30 case
    // shows.
    EXPECT_DOUBLE_EQ (chooseRulerStep (970, 30, 1000, 15), 9.7);
    EXPECT_DOUBLE_EQ (chooseRulerStep (360, -18, 18, 15), 18.0);
    EXPECT_DOUBLE_EQ (chooseRulerStep (180, 0, 18, 15), 9.0);
    EXPECT_DOUBLE_EQ (chooseRulerStep (970, 1000, 30, 15), -9.7);

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double units, low, high, limit;
    };
    // Zero, negative, infinite and NaN unit counts, an empty or infinite span, a non-positive
    // limit and a denormal unit count must all still give a finite step.
    for (const auto& c : { Case { 0, 0, 10, 15 }, Case { -5, 0, 10, 15 }, Case { inf, 0, 10, 15 },
                           Case { nan, 0, 10, 15 }, Case { 10, 5, 5, 15 }, Case { 10, 0, inf, 15 },
                           Case { 10, 0, 10, 0 }, Case { 10, 0, 10, -1 }, Case { 1e-320, 0, 1e300, 15 } })
    {
        const double k = chooseRulerStep (c.units, c.low, c.high, c.limit);
        EXPECT_TRUE (std::isfinite (k));
    }
}

TEST (Snapping, DefaultLists)
{
    Parameter gain ("g", "G", "dB", -18, 18, 0, 1, {}, 0);
    gain.buildDefaultSnapValues();
    expectNear (snaps (gain), stepList (-18, 18, 2), "-18..18");
    EXPECT_EQ (snaps (gain).size(), 19u);

    DecibelParameter drive ("d", "D", "dB", 0, 18, 6, {}, 0);
    drive.buildDefaultSnapValues();
    expectNear (snaps (drive), stepList (0, 18, 2), "0..18");

    FrequencyParameter hp ("hp", "HP", 10, 350, 10, "Off", 0);
    hp.buildDefaultSnapValues();
    const auto list = snaps (hp);
    ASSERT_FALSE (list.empty());
    EXPECT_EQ (list.front(), 10.0) << "the edge label reads back as its edge";
    EXPECT_EQ (list.back(), 350.0);
    for (const double v : list)
        EXPECT_EQ (v, std::floor (v)) << "values carry the display precision";
}

TEST (Snapping, SnapNormalisedAndIndex)
{
    // 32, 64, 96 sit at the exact positions 0.25, 0.5, 0.75; neither end is in the list.
    Parameter p ("p", "P", {}, 0, 128, 0, 0, {}, 0);
    // Steps of 32 from 32 to 96 give three values.
    p.setSnapValues (":32:96:32L");

    // snapNormalised also snaps to the ends 0 and 1, which are not in the list.
    EXPECT_EQ (p.snapNormalised (0.375f), 0.25f) << "half-way: the earlier value wins";
    EXPECT_EQ (p.snapNormalised (0.05f), 0.0f);
    EXPECT_EQ (p.snapNormalised (0.9f), 1.0f);
    EXPECT_EQ (p.snapNormalised (0.875f), 0.75f) << "a tie with 1 goes to the snap value";

    // getSnapIndex returns the index of the nearest list value, clamping to the first or last
    // entry outside the list.
    EXPECT_EQ (p.getSnapIndex (0.45f), 1);
    EXPECT_EQ (p.getSnapIndex (0.05f), 0);
    EXPECT_EQ (p.getSnapIndex (0.95f), 2);

    // With no spec ever set, the index is 0 near the low end and -1 at the midpoint.
    Parameter empty ("e", "E", {}, 0, 1, 0, 0, {}, 0);
    EXPECT_EQ (empty.getSnapIndex (0.2f), 0);
    EXPECT_EQ (empty.getSnapIndex (0.5f), -1);
}
