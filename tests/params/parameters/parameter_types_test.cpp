/*
 * Checks the concrete parameter types through what they return. FrequencyParameter is tested for
 * value texts with and without a unit, for reading typed text back, and for mapping values onto a
 * logarithmic normalised scale. DecibelParameter is tested for showing decibels while its display
 * value is a linear gain, and DiscreteParameter and BooleanParameter for reading and showing
 * choice labels. Each test builds a parameter from id, name, range, value, a '|'-separated label
 * string and flags, then compares its results with fixed cases.
 */
#include "params/parameters/ParameterTypes.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (FrequencyParameter, Texts)
{
    struct Case
    {
        double min, max, value;
        const char* labels;
        const char* text;
        const char* withUnit;
    };
    // The texts get coarser as values grow: 29986 reads "30000" and 2501 reads "2500". With the
    // unit, 2501 gives "2.5 kHz" while exactly 2500 stays "2500 Hz", so the kHz form starts only
    // above 2500. A value at the minimum of a range with a single edge label shows that label in
    // both forms.
    const Case cases[] = {
        { 30, 1000, 85, "", "85", "85 Hz" },
        { 500, 40000, 12000, "", "12000", "12.0 kHz" },
        { 500, 40000, 2501, "", "2500", "2.5 kHz" },
        { 500, 40000, 2500, "", "2500", "2500 Hz" },
        { 500, 40000, 29986, "", "30000", "30.0 kHz" },
        { 10, 350, 10, "Off", "Off", "Off" },
        { 10, 350, 36, "Off", "36", "36 Hz" },
    };
    for (const auto& c : cases)
    {
        FrequencyParameter p ("f", "F", c.min, c.max, c.value, c.labels, 0);
        EXPECT_EQ (p.getValueText(), c.text) << c.value;
        EXPECT_EQ (p.getValueTextWithUnit(), c.withUnit) << c.value;
    }
}

// The display value is the rounded number the text shows, not the stored value: 29986 gives 30000,
// and 2499.6 and 2549 both give 2500.
TEST (FrequencyParameter, DisplayValueFollowsTheTextResolution)
{
    FrequencyParameter p ("f", "F", 500, 40000, 29986, {}, 0);
    EXPECT_EQ (p.getDisplayValue(), 30000.0);
    p.setValue (2499.6, true);
    EXPECT_EQ (p.getDisplayValue(), 2500.0);
    p.setValue (2549.0, true);
    EXPECT_EQ (p.getDisplayValue(), 2500.0);
}

TEST (FrequencyParameter, Readers)
{
    struct Case
    {
        double min, max;
        const char* text;
        bool scaled;
        bool ok;
        double value;
    };
    // A "k" or "K" suffix means thousands, a comma works as the decimal point, and a trailing "Hz"
    // is accepted. The scaled reader multiplies a bare number by 1000 only when the result fits
    // the range. The edge label reads back as the minimum regardless of case. On unreadable text
    // the reader returns false and leaves the current value, 100, in out.
    const Case cases[] = {
        { 30, 1000, "1.5k", false, true, 1500 }, { 30, 1000, "1,5k", false, true, 1500 },
        { 30, 1000, "2K", false, true, 2000 },   { 30, 1000, "250 Hz", false, true, 250 },
        { 500, 40000, "5", true, true, 5000 },   { 500, 40000, "5", false, true, 5 },
        { 30, 1000, "2", true, true, 2 },   // 2000 does not fit: stays 2
        { 10, 350, "off", false, true, 10 },     { 10, 350, "loud", false, false, 100 },
    };
    for (const auto& c : cases)
    {
        // Only the 10..350 range gets the "Off" edge label, so the "off" and "loud" cases run
        // against a labelled parameter.
        FrequencyParameter p ("f", "F", c.min, c.max, 100, c.min == 10 ? "Off" : "", 0);
        double out = -1.0;
        const bool ok = c.scaled ? p.textToValueScaled (c.text, out) : p.textToValue (c.text, out);
        EXPECT_EQ (ok, c.ok) << c.text;
        EXPECT_DOUBLE_EQ (out, c.value) << c.text;
    }
}

// The normalised position is log(v / min) / log(max / min). For 30..1000 the geometric mean,
// sqrt(30000) ≈ 173.2, sits at 0.5, and both ends map back exactly.
TEST (FrequencyParameter, LogarithmicMapping)
{
    FrequencyParameter p ("f", "F", 30, 1000, 80, {}, 0);
    EXPECT_NEAR (p.valueToNormalised (173.2), 0.5f, 1e-5);
    EXPECT_NEAR (p.normalisedToValue (0.5f), std::sqrt (30.0 * 1000.0), 1e-3);
    EXPECT_EQ (p.normalisedToValue (0.0f), 30.0);
    EXPECT_EQ (p.normalisedToValue (1.0f), 1000.0);
    EXPECT_FLOAT_EQ (p.getNormalisedValue(), (float) (std::log (80.0 / 30.0) / std::log (1000.0 / 30.0)));

    // The inverted flag leaves valueToNormalised unchanged.
    FrequencyParameter inverted ("f", "F", 30, 1000, 80, {}, Parameter::flagInverted);
    EXPECT_EQ (inverted.valueToNormalised (173.2), p.valueToNormalised (173.2));
    EXPECT_FALSE (p.isLinear());
}

// Each of these ranges has no usable logarithm (a minimum at or below zero, equal ends, or
// reversed ends), so setMinMax must ignore it and keep 30..1000 along with its mapping.
TEST (FrequencyParameter, KeepsRangeWhenNewOneHasNoLogarithm)
{
    FrequencyParameter p ("f", "F", 30, 1000, 80, {}, 0);
    for (const auto& range : { std::pair { 0.0, 100.0 }, std::pair { -5.0, 100.0 }, std::pair { 200.0, 200.0 },
                               std::pair { 300.0, 100.0 } })
    {
        p.setMinMax (range.first, range.second);
        EXPECT_EQ (p.getMin(), 30.0);
        EXPECT_EQ (p.getMax(), 1000.0);
        EXPECT_NEAR (p.valueToNormalised (173.2), 0.5f, 1e-5);
    }

    // A valid range does take effect through setRange: with 20..20000 the midpoint becomes
    // sqrt(400000) ≈ 632.5.
    p.setRange (20.0, 20000.0, 100.0, 0, true);
    EXPECT_EQ (p.getMin(), 20.0);
    EXPECT_NEAR (p.valueToNormalised (std::sqrt (20.0 * 20000.0)), 0.5f, 1e-5);
}

// The stored value and the text are in dB, but the display value is the linear gain 10^(dB / 20).
// For -6 that is 0.501187. The gain follows the one-decimal text, so 0.04 dB reads "0.0" and gives
// exactly 1.0.
TEST (DecibelParameter, DeliversLinearGain)
{
    DecibelParameter p ("g", "Gain", "dB", -18, 18, -6, {}, 0);
    EXPECT_EQ (p.getTypeName(), "DecibelParameter");
    EXPECT_EQ (p.getDecimals(), 1);
    EXPECT_NEAR (p.getDisplayValue(), 0.501187, 1e-6);
    EXPECT_EQ (p.getValueTextWithUnit(), "-6.0 dB");
    p.setValue (0.04, true);
    EXPECT_EQ (p.getDisplayValue(), 1.0);
    EXPECT_EQ (p.getValueText(), "0.0");
    EXPECT_FALSE (p.isLinear());
}

// A 0..5 range has 6 steps with one label each, so neither edge has its own label. Reading matches
// labels regardless of case. "1,5" becomes step 1, and "9" is returned as 9 even though it lies
// outside the range. "wide" fails and leaves the current value, 1. valueToText rounds to the
// nearest step (2.6 gives "Diff") and gives an empty text outside the steps. Without labels the
// number itself is shown.
TEST (DiscreteParameter, ChoicesReadAndShow)
{
    DiscreteParameter p ("modeParam", "Mode", {}, 0, 5, 1, "Mono|Stereo|Sum|Diff|Left|Right", 0);
    EXPECT_EQ (p.getTypeName(), "DiscreteParameter");
    EXPECT_EQ (p.getNumSteps(), 6);
    EXPECT_TRUE (p.getLabelAtMin().isEmpty());
    EXPECT_TRUE (p.getLabelAtMax().isEmpty());
    EXPECT_EQ (p.getValueText(), "Stereo");

    struct Case
    {
        const char* text;
        bool ok;
        double value;
    };
    for (const auto& c : { Case { "stereo", true, 1 }, Case { "1,5", true, 1 }, Case { "RIGHT", true, 5 },
                           Case { "9", true, 9 }, Case { "wide", false, 1 } })
    {
        double out = -1;
        EXPECT_EQ (p.textToValue (c.text, out), c.ok) << c.text;
        EXPECT_EQ (out, c.value) << c.text;
    }

    EXPECT_EQ (p.valueToText (2.6), "Diff");
    EXPECT_EQ (p.valueToText (-1.0), "");
    EXPECT_EQ (p.valueToText (6.0), "");

    DiscreteParameter plain ("n", {}, {}, 1, 200, 100, {}, 0);
    EXPECT_EQ (plain.getValueText(), "100");
}

// Two labels split the range at 0.5. Both the label and "1" read as 1. setMinMax cannot change the
// fixed 0..1 range.
TEST (BooleanParameter, TextsAndFixedRange)
{
    BooleanParameter p ("shape", "Shape", {}, "Shelf|Bell", 0);
    EXPECT_EQ (p.getTypeName(), "TimeParameter");
    EXPECT_EQ (p.getNumSteps(), 2);
    EXPECT_EQ (p.valueToText (0.49), "Shelf");
    EXPECT_EQ (p.valueToText (0.5), "Bell");

    for (const auto& text : { "bell", "1" })
    {
        double out = 0;
        EXPECT_TRUE (p.textToValue (text, out)) << text;
        EXPECT_EQ (out, 1.0) << text;
    }

    p.setMinMax (5, 10);
    EXPECT_EQ (p.getMin(), 0.0);
    EXPECT_EQ (p.getMax(), 1.0);
    EXPECT_EQ (p.getDisplayValue(), 0.0);
}
