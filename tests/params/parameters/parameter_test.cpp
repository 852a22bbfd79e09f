/*
 * Unit tests for a single Parameter. They cover how its id text and label text are split, how the
 * default and current value relate to the full and visible ranges, and how values become text and
 * back. They also cover how the change mask is set and cleared, the normalised mapping (including
 * inverted), step sizes, and that NaN inputs and the shared invalid parameter ignore writes. Most
 * tests build a parameter straight from constructor arguments and read it back through getters.
 */
#include "params/parameters/Parameter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A -18..18 dB gain with one decimal, no labels and no flags.
Parameter makeGain (double value = 0.0) { return Parameter ("gainParam", "Gain", "dB", -18.0, 18.0, value, 1, {}, 0); }
}

TEST (Parameter, IdTextSplitsAtFirstBar)
{
    struct Case
    {
        const char* idText;
        const char* id;
        const char* alt;
    };
    // Only the first bar splits, so 'a|b|c' gives id 'a' and alt id 'b|c'. Without a bar the alt
    // id is empty.
    for (const auto& c : { Case { "a|b", "a", "b" }, Case { "a|b|c", "a", "b|c" }, Case { "plain", "plain", "" } })
    {
        Parameter p (c.idText, {}, {}, 0.0, 1.0, 0.0, 0, {}, 0);
        EXPECT_EQ (p.getID(), c.id);
        EXPECT_EQ (p.getAltID(), c.alt);
        EXPECT_EQ (p.hasAltID(), juce::String (c.alt).isNotEmpty());
        EXPECT_EQ (p.getName(), c.idText) << "an empty name falls back to the whole id text";
        EXPECT_EQ (p.getTypeName(), "Parameter");
    }
}

TEST (Parameter, LabelTextGivesEdgeLabels)
{
    struct Case
    {
        const char* text;
        const char* atMin;
        const char* atCentre;
        const char* atMax;
        int count;
    };
    // Labels split at bars outside quotes. One label is the min label only, two are min and max,
    // and three add the middle one as the centre label. Four or more give no edge or centre label
    // at all.
    const Case cases[] = {
        { "Off|On", "Off", "", "On", 2 },
        { "x|y|z", "x", "y", "z", 3 },
        { "only", "only", "", "", 1 },
        { "a|b|c|d", "", "", "", 4 },
        { "\"a|b\"|c", "\"a|b\"", "", "c", 2 },   // quotes protect a bar and stay in the label
        { "|z", "", "", "z", 2 },   // an empty label still counts
        { "", "", "", "", 0 },
    };
    for (const auto& c : cases)
    {
        Parameter p ("p", "P", {}, 0.0, 10.0, 0.0, 0, c.text, 0);
        EXPECT_EQ (p.getLabels().size(), c.count) << c.text;
        EXPECT_EQ (p.getLabelAtMin(), c.atMin) << c.text;
        EXPECT_EQ (p.getLabelAtCentre(), c.atCentre) << c.text;
        EXPECT_EQ (p.getLabelAtMax(), c.atMax) << c.text;
    }
}

TEST (Parameter, DefaultOutsideRangeIsKeptButValueIsClamped)
{
    // Default 12 on 0..10 is kept as given, but the value clamps to 10 (normalised 1.0).
    // Construction sets no change bits.
    Parameter p ("p", "P", {}, 0.0, 10.0, 12.0, 0, {}, 0);
    EXPECT_EQ (p.getDefault(), 12.0);
    EXPECT_EQ (p.getConstructionDefault(), 12.0);
    EXPECT_EQ (p.getValue(), 10.0);
    EXPECT_FLOAT_EQ (p.getNormalisedValue(), 1.0f);
    EXPECT_EQ (p.getChangeMask(), 0u);
}

TEST (Parameter, ConstructionDefaultSurvivesDefaultChanges)
{
    auto p = makeGain (3.0);
    p.setDefault (5.0);
    // The new default 7 replaces the current one, but the construction default stays at the 3 the
    // constructor got.
    p.setRange (-24.0, 24.0, 7.0, 1, true);
    EXPECT_EQ (p.getDefault(), 7.0);
    EXPECT_EQ (p.getConstructionDefault(), 3.0);
}

TEST (Parameter, ValueTexts)
{
    struct Case
    {
        int decimals;
        const char* unit;
        const char* labels;
        double value;
        const char* text;
        const char* withUnit;
    };
    // Value text uses the parameter's decimals, so 2.25 with one decimal shows 2.3 and -2.5 with
    // none shows -2. With labels, values at min, centre and max show the label in place of a
    // number.
    const Case cases[] = {
        { 1, "dB", "", 2.25, "2.3", "2.3 dB" },
        { 0, "", "", -2.5, "-2", "-2" },
        { 1, "dB", "", 6.0, "6.0", "6.0 dB" },
        { 1, "dB", "", -18.0, "-18.0", "-18.0 dB" },
        { 0, "ms", "Off|Mid|Max", -18.0, "Off", "Off" },   // edge labels stand alone
        { 0, "ms", "Off|Mid|Max", 0.0, "Mid", "Mid ms" },   // a centre label takes the unit
        { 0, "ms", "Off|Mid|Max", 18.0, "Max", "Max" },
    };
    for (const auto& c : cases)
    {
        Parameter p ("p", "P", c.unit, -18.0, 18.0, c.value, c.decimals, c.labels, 0);
        EXPECT_EQ (p.getValueText(), c.text) << c.value;
        EXPECT_EQ (p.getValueTextWithUnit(), c.withUnit) << c.value;
    }
}

TEST (Parameter, NoRoundingFlagKeepsFullPrecision)
{
    // flagNoRounding keeps roundValue and the display value at full precision even though one
    // decimal is set.
    Parameter p ("p", "P", {}, 0.0, 10.0, 2.25, 1, {}, Parameter::flagNoRounding);
    EXPECT_EQ (p.roundValue (2.25), 2.25);
    EXPECT_EQ (p.getDisplayValue(), 2.25);
}

TEST (Parameter, TextToValue)
{
    struct Case
    {
        const char* text;
        bool ok;
        double value;
    };
    // Commas act as decimal points and trailing text is ignored. Results are not clamped, so 40
    // comes back as is. Labels match case-insensitively and give their edge value (OFF -18, on
    // 18). On failure, out is set to the current value 4.
    const Case cases[] = {
        { "1,5", true, 1.5 },   { "12 dB", true, 12.0 }, { "  +3.5e0xyz", true, 3.5 },
        { "-.5", true, -0.5 },  { "40", true, 40.0 },   // not clamped
        { "OFF", true, -18.0 }, { "on", true, 18.0 },    { "abc", false, 4.0 },
        { "", false, 4.0 },     { "nan", false, 4.0 },   { "inf", false, 4.0 },
    };
    Parameter p ("p", "P", "dB", -18.0, 18.0, 4.0, 1, "Off|On", 0);
    for (const auto& c : cases)
    {
        double out = -99.0;
        EXPECT_EQ (p.textToValue (c.text, out), c.ok) << c.text;
        EXPECT_EQ (out, c.value) << c.text;
    }
}

TEST (Parameter, SetValueFromTextLeavesValueOnBadText)
{
    auto p = makeGain (4.0);
    // Rejected text changes neither the value nor the mask. Accepted text sets the value and marks
    // all sixteen low bits.
    EXPECT_FALSE (p.setValueFromText ("abc"));
    EXPECT_EQ (p.getValue(), 4.0);
    EXPECT_EQ (p.getChangeMask(), 0u);

    EXPECT_TRUE (p.setValueFromText ("-6"));
    EXPECT_NEAR (p.getValue(), -6.0, 1e-5);
    EXPECT_EQ (p.getChangeMask(), 0xffffu);
}

TEST (Parameter, ChangeMasks)
{
    auto p = makeGain (2.0);
    p.setValue (2.0, false);
    EXPECT_EQ (p.getChangeMask(), 0u) << "same value, unforced";
    p.setValue (2.0, true);
    EXPECT_EQ (p.getChangeMask(), 0xffffu) << "forced";

    auto host = makeGain();
    // A host write sets 0xfffb, which is every low bit but one. Since changedHost then reads
    // clear, the missing bit is the host's own.
    host.setNormalisedValue (0.75f, false, Parameter::maskHost);
    EXPECT_EQ (host.getChangeMask(), 0xfffbu);
    EXPECT_FALSE (host.isChanged (Parameter::changedHost));
    // The first testAndClearChanged returns true and clears the bit, so the second one returns
    // false.
    EXPECT_TRUE (host.testAndClearChanged (Parameter::changedEngine));
    EXPECT_FALSE (host.isChanged (Parameter::changedEngine));
    EXPECT_FALSE (host.testAndClearChanged (Parameter::changedEngine));
}

TEST (Parameter, TestAndClearTakesOnlySetBits)
{
    auto p = makeGain();
    p.markChanged (Parameter::changedRange);
    // Asking for two bits when only changedRange is set still returns true, and it leaves the mask
    // empty.
    EXPECT_TRUE (p.testAndClearChanged (Parameter::changedRange | Parameter::changedVisibleRange));
    EXPECT_EQ (p.getChangeMask(), 0u);
}

TEST (Parameter, SteppedParameterInsideItsStepMarksNothing)
{
    struct Stepped : Parameter
    {
        // Six steps over 0..5 make each step one unit wide. Unforced writes set bits only when the
        // step changes, while the raw value is stored either way.
        Stepped() : Parameter ("s", "S", {}, 0.0, 5.0, 1.0, 0, {}, 0) {}
        int getNumSteps() const override { return 6; }
    } p;

    p.setNormalisedValue (0.22f, false, Parameter::maskEditor);   // 1.1: still step 1
    EXPECT_EQ (p.getChangeMask(), 0u);
    EXPECT_NEAR (p.getStoredValue(), 1.1, 1e-6) << "the value is stored as computed";

    p.setNormalisedValue (0.22f, true, Parameter::maskEditor);
    EXPECT_EQ (p.getChangeMask(), 0xffffu) << "forced";

    Stepped q;
    q.setNormalisedValue (0.4f, false, Parameter::maskEditor);   // 2.0: next step
    EXPECT_EQ (q.getChangeMask(), 0xffffu);
}

TEST (Parameter, VisibleRangeReportsClampedButKeepsStoredValue)
{
    Parameter p ("p", "P", {}, 0.0, 10.0, 8.0, 0, {}, 0);
    // Visible range 2..5 makes getValue report the stored 8 clamped to 5. Normalising is still
    // against the full 0..10, so 5 gives 0.5. The range's own default 3 is reported separately.
    p.setVisibleRange (2.0, 5.0, 3.0, 0);
    EXPECT_EQ (p.getValue(), 5.0);
    EXPECT_EQ (p.getStoredValue(), 8.0);
    EXPECT_TRUE (p.isChanged (Parameter::changedVisibleRange));
    EXPECT_TRUE (p.isChanged (Parameter::changedEngine)) << "the reported value moved";
    EXPECT_EQ (p.getDefault(), 8.0) << "the default field stays";
    EXPECT_EQ (p.getRangeDefault(), 3.0);
    EXPECT_FLOAT_EQ (p.getNormalisedValue(), 0.5f);

    p.setVisibleRange (-5.0, 20.0, 3.0, 0);   // clipped to the full range
    EXPECT_EQ (p.getVisibleLow(), 0.0);
    EXPECT_EQ (p.getVisibleHigh(), 10.0);
    // Once the visible range covers 0..10 again, the reported value goes back to the stored 8.
    EXPECT_EQ (p.getValue(), 8.0);
}

TEST (Parameter, SetRangeKeepsValueOrPosition)
{
    Parameter keep ("p", "P", {}, 0.0, 10.0, 5.0, 0, {}, 0);
    // Passing true keeps the value 5, so its position on 0..20 drops to 0.25. Both the range bit
    // and all sixteen low bits are set.
    keep.setRange (0.0, 20.0, 1.0, 1, true);
    EXPECT_EQ (keep.getValue(), 5.0);
    EXPECT_FLOAT_EQ (keep.getNormalisedValue(), 0.25f);
    EXPECT_EQ (keep.getDefault(), 1.0);
    EXPECT_EQ (keep.getDecimals(), 1);
    EXPECT_EQ (keep.getChangeMask(), 0xffffu | Parameter::changedRange);

    Parameter move ("p", "P", {}, 0.0, 10.0, 5.0, 0, {}, 0);
    // Passing false keeps the normalised position 0.5, so the value becomes 10 on 0..20.
    move.setRange (0.0, 20.0, 1.0, 0, false);
    EXPECT_EQ (move.getValue(), 10.0);

    const auto before = move.getChangeMask();
    move.testAndClearChanged (before);
    move.setRange (0.0, 20.0, 1.0, 0, false);
    EXPECT_EQ (move.getChangeMask(), 0u) << "an unchanged range does nothing";
}

TEST (Parameter, EdgesAndIntegers)
{
    auto p = makeGain();
    // isMax and isMin compare against the ends of the range. The int view of 0 is 0, and as a bool
    // it is false.
    EXPECT_TRUE (p.isMax (18.0));
    EXPECT_FALSE (p.isMax (-18.0));
    EXPECT_TRUE (p.isMin (-18.0));
    EXPECT_EQ (p.getMinInt(), -18);
    EXPECT_EQ (p.getValueAsInt(), 0);
    EXPECT_FALSE (p.getValueAsBool());
}

TEST (Parameter, InvertedMapping)
{
    Parameter p ("p", "P", {}, 0.0, 10.0, 2.0, 0, {}, Parameter::flagInverted);
    // Inversion flips the mapping, so 2 on 0..10 gives 1 - 0.2 = 0.8. For visible range 2..8,
    // getNormalisedEnds reports the lower end first: 0.2, then 0.8.
    EXPECT_FLOAT_EQ (p.valueToNormalised (0.0), 1.0f);
    EXPECT_FLOAT_EQ (p.valueToNormalised (2.0), 0.8f);
    EXPECT_EQ (p.normalisedToValue (1.0f), 0.0);
    EXPECT_NEAR (p.normalisedToValue (0.8f), 2.0, 1e-6);

    float a = 0.0f, b = 0.0f;
    p.setVisibleRange (2.0, 8.0, 2.0, 0);
    p.getNormalisedEnds (a, b);
    EXPECT_FLOAT_EQ (a, 0.2f);
    EXPECT_FLOAT_EQ (b, 0.8f);
}

TEST (Parameter, DefaultChangesMarkTheirBit)
{
    auto p = makeGain();
    // Setting the default to its current value marks nothing.
    p.setDefault (0.0);
    EXPECT_EQ (p.getChangeMask(), 0u);
    // 0.75 on -18..18 gives -18 + 27 = 9. A default change marks only changedDefault, never the
    // value bits.
    p.setDefaultNormalised (0.75f);
    EXPECT_EQ (p.getDefault(), 9.0);
    EXPECT_EQ (p.getChangeMask(), (uint32_t) Parameter::changedDefault);
}

TEST (Parameter, NormalisedStep)
{
    struct Case
    {
        double min, max;
        int decimals;
        float step;
    };
    for (const auto& c :
         { Case { -18, 18, 1, 1.0f / 72.0f }, Case { 0, 18, 1, 1.0f / 90.0f }, Case { 30, 1000, 0, 1.0f / 48.5f } })
    {
        Parameter p ("p", "P", {}, c.min, c.max, c.min, c.decimals, {}, 0);
        EXPECT_FLOAT_EQ (p.getNormalisedStep (false), c.step) << c.min << ".." << c.max;
    }

    Parameter p ("p", "P", {}, -18, 18, 0, 1, {}, 0);
    p.setVisibleRange (-9, 9, 0, 1);
    // -9..9 in 0.1 steps: 180 -> 90 units, s = 0.2, step 0.2, 90 divisions, scaled by 18/36
    EXPECT_FLOAT_EQ (p.getNormalisedStep (true), 1.0f / 90.0f * 0.5f);
}

TEST (Parameter, NonNumbersAreIgnoredBySetters)
{
    auto p = makeGain (3.0);
    // NaN is dropped by both setters even when forced: the value stays 3 and no bits are set.
    p.setValue (std::nan (""), true);
    p.setNormalisedValue (std::nanf (""), true, Parameter::maskEditor);
    EXPECT_EQ (p.getValue(), 3.0);
    EXPECT_EQ (p.getChangeMask(), 0u);
}

TEST (Parameter, InvalidFallbackIgnoresWrites)
{
    auto& invalid = Parameter::getInvalid();
    EXPECT_TRUE (invalid.isInvalid());
    EXPECT_EQ (invalid.getID(), "invalid");
    EXPECT_EQ (invalid.getName(), "invalid");
    EXPECT_EQ (invalid.getMin(), 0.0);
    EXPECT_EQ (invalid.getMax(), 1.0);

    // Writes through every setter, including the range, visible range and change bits, leave the
    // shared invalid parameter at value 0, range 0..1, default 0, no decimals and an empty mask.
    // Its text and snap setters report failure.
    invalid.setValue (0.7, true);
    invalid.setNormalisedValue (0.9f, true, Parameter::maskEditor);
    invalid.setRange (5.0, 9.0, 6.0, 2, false);
    invalid.setVisibleRange (0.2, 0.4, 0.3, 1);
    invalid.setMinMax (-3.0, 3.0);
    invalid.setDefault (0.5);
    invalid.markChanged (0xffff);
    EXPECT_FALSE (invalid.setValueFromText ("0.5"));
    EXPECT_FALSE (invalid.setSnapValues ("0.5"));

    EXPECT_EQ (invalid.getValue(), 0.0);
    EXPECT_EQ (invalid.getMin(), 0.0);
    EXPECT_EQ (invalid.getMax(), 1.0);
    EXPECT_EQ (invalid.getVisibleHigh(), 1.0);
    EXPECT_EQ (invalid.getDefault(), 0.0);
    EXPECT_EQ (invalid.getDecimals(), 0);
    EXPECT_EQ (invalid.getChangeMask(), 0u);
    EXPECT_TRUE (invalid.getSnapValues()->empty());
}
