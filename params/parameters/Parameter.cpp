/*
 * Keeps one value in plain units together with a normalised mirror in 0..1, and each setter
 * updates both before it raises change bits through markChanged. Range edits recompute the mirror,
 * and the visible range narrows what getValue reports without touching the stored value. Text goes
 * out through edge labels or NumberText formatting and comes back through NumberText::read or a
 * label match. The read-only invalid instance ignores every write and never raises a change bit.
 */
#include "params/parameters/Parameter.h"

#include "params/parameters/NumberText.h"
#include "params/parameters/ParameterSnapping.h"

#include <cmath>

namespace
{
// When low exceeds high the result is high, e.g. clampInto (5, 10, 0) gives 0.
double clampInto (double x, double low, double high) noexcept { return std::min (high, std::max (low, x)); }
}

// The id text is split at its first "|": "gain|vol" gives id "gain" and altId "vol", and text
// without "|" leaves altId empty. The stored value is clamped into the range but the default is
// kept as given, and centre is fixed here and not moved by later range changes.
Parameter::Parameter (const juce::String& idText, const juce::String& nameToUse, const juce::String& unitToUse,
                      double minValue, double maxValue, double defaultToUse, int decimalsToUse,
                      const juce::String& labelText, uint32_t flagsToUse)
    : id (idText.upToFirstOccurrenceOf ("|", false, false)), altId (idText.fromFirstOccurrenceOf ("|", false, false)),
      name (nameToUse.isEmpty() ? idText : nameToUse), unit (unitToUse), minimum (minValue), maximum (maxValue),
      centre ((minValue + maxValue) / 2.0), defaultValue (defaultToUse), rangeDefault (defaultToUse),
      visibleLow (minValue), visibleHigh (maxValue), decimals (decimalsToUse), flags (flagsToUse),
      snapValues (std::make_shared<const SnapList>()), value (clampInto (defaultToUse, minValue, maxValue)),
      constructionDefault (defaultToUse)
{
    if (labelText.isNotEmpty())
        labels = NumberText::splitFields (labelText, '|');

    // splitFields keeps empty fields, so "Off||Max" yields three labels with an empty centre label
    // that valueToText then skips. Four or more labels assign no edge label at all.
    switch (labels.size())
    {
        case 3:
            labelAtMin = labels[0];
            labelAtCentre = labels[1];
            labelAtMax = labels[2];
            break;
        case 2:
            labelAtMin = labels[0];
            labelAtMax = labels[1];
            break;
        case 1:
            labelAtMin = labels[0];
            break;
        default:
            break;
    }

    // The mirror is built from the already clamped value. The explicit qualification names the
    // base versions, which are the ones a constructor reaches anyway.
    normalisedValue = Parameter::valueToNormalised (Parameter::getValue());
}

// readOnly is set only after the delegated constructor has run, so that constructor can still
// initialise every field.
Parameter::Parameter (InvalidTag) : Parameter ("invalid", {}, {}, 0.0, 1.0, 0.0, 0, {}, 0) { readOnly = true; }

Parameter::~Parameter() = default;

Parameter& Parameter::getInvalid()
{
    // A function-local static is created once, on the first call, and is shared by every caller
    // afterwards.
    static Parameter invalid { InvalidTag {} };
    return invalid;
}

void Parameter::clearEdgeLabels()
{
    labelAtMin.clear();
    labelAtMax.clear();
    labelAtCentre.clear();
}

// Unlike setMinMax this stores without any check. It also resets the visible range to the full
// range.
void Parameter::storeMinMax (double newMin, double newMax) noexcept
{
    minimum = newMin;
    maximum = newMax;
    visibleLow = newMin;
    visibleHigh = newMax;
}

//==============================================================================
juce::String Parameter::getTypeName() const { return typeName; }
juce::String Parameter::getID() const { return id; }
bool Parameter::hasAltID() const { return altId.isNotEmpty(); }
juce::String Parameter::getAltID() const { return altId; }
juce::String Parameter::getName() const { return name; }
juce::String Parameter::getUnit() const { return unit; }
uint32_t Parameter::getFlags() const { return flags; }

//==============================================================================
float Parameter::getNormalisedValue() const
{
    // The mirror is clamped between the positions of the visible ends. getNormalisedEnds orders
    // them so that a is at most b, even for an inverted parameter.
    float a = 0.0f, b = 1.0f;
    getNormalisedEnds (a, b);
    return std::min (b, std::max (a, normalisedValue.load()));
}

void Parameter::setNormalisedValue (float normalised, bool force, uint32_t mask)
{
    // NaN is dropped here, because it would otherwise poison both the value and the mirror.
    if (readOnly || std::isnan (normalised))
        return;

    const double v = normalisedToValue (normalised);
    if (! force)
    {
        // An unforced write that changes neither the position nor the value is ignored entirely.
        if (normalised == normalisedValue.load() && v == value.load())
            return;
        // For a stepped parameter, moving e.g. from 2.2 to 2.4 still rounds to 2, so the new value
        // is stored but no consumer gets flagged.
        if (getNumSteps() != 0 && getValueAsInt() == NumberText::roundToInt (v))
            mask = 0;   // still inside the same step: nobody needs to hear of it
    }

    // The two stores are separate atomics, so a reader may briefly see a new position paired with
    // the old value.
    normalisedValue = normalised;
    value = v;
    markChanged (mask);
}

float Parameter::getNormalisedStep (bool visible) const
{
    // Example: range 0..100 with 0 decimals gives units 100, which chooseRulerStep halves to 50
    // under the limit 90 and turns into 50 divisions. The step is then 1/50 = 0.02 of the range,
    // which is 2 units.
    const double lo = visible ? visibleLow.load() : minimum.load();
    const double hi = visible ? visibleHigh.load() : maximum.load();
    const double k = chooseRulerStep (std::pow (10.0, decimals.load()) * (hi - lo), lo, hi, 90.0);
    double step = 1.0 / k;
    // When visible is set, the step is scaled by the share of the full range that the visible
    // range covers.
    if (visible && maximum.load() != minimum.load())
        step *= (visibleHigh.load() - visibleLow.load()) / (maximum.load() - minimum.load());
    return (float) step;
}

double Parameter::roundToDecimals (double x, int n) const
{
    // flagNoRounding bypasses rounding for every caller, including the text formatting in
    // valueToText.
    if ((flags & flagNoRounding) != 0)
        return x;
    const double scale = std::pow (10.0, n);
    // This rounds halves upward: 2.345 with n = 1 gives floor(23.95) / 10 = 2.3, and -2.35 gives
    // -2.3.
    return std::floor (x * scale + 0.5) / scale;
}

double Parameter::roundValue (double x) const { return roundToDecimals (x, decimals.load()); }

// Zero means continuous. ParamList and setNormalisedValue test for it to tell continuous
// parameters from stepped ones.
int Parameter::getNumSteps() const { return 0; }

//==============================================================================
void Parameter::setRange (double newMin, double newMax, double newDefault, int newDecimals, bool keepValue)
{
    if (readOnly)
        return;
    // The visible range is not compared here, so a call that matches the current full range does
    // nothing, even if a narrower visible range is in place.
    if (newMin == minimum.load() && newMax == maximum.load() && newDecimals == decimals.load()
        && newDefault == rangeDefault.load())
        return;

    // Example with range 0..10 and value 5, changed to 0..100. With keepValue the value stays 5
    // and the position becomes 0.05. Without it the position 0.5 is kept and the value becomes 50.
    if (keepValue)
    {
        setMinMax (newMin, newMax);
        decimals = newDecimals;
        normalisedValue = valueToNormalised (getValue());
        markChanged (changedValue);
    }
    else
    {
        const float position = getNormalisedValue();
        setMinMax (newMin, newMax);
        decimals = newDecimals;
        setNormalisedValue (position, true, changedValue);
    }

    // Both defaults are overwritten last, after the value has been moved. The range change bit is
    // raised in both branches.
    markChanged (changedRange);
    defaultValue = newDefault;
    rangeDefault = newDefault;
}

void Parameter::setVisibleRange (double low, double high, double newDefault, int newDecimals)
{
    if (readOnly)
        return;

    // The stored value is left alone, but getValue clamps it to the new window. Example: a value
    // of 80 read through a visible range narrowed to 0..50 reads as 50, so the comparison below
    // raises changedValue.
    const double oldValue = getValue();
    const float oldPosition = getNormalisedValue();

    markChanged (changedVisibleRange);
    decimals = newDecimals;
    // Only rangeDefault moves here; defaultValue keeps its previous setting.
    rangeDefault = newDefault;
    // The window is clamped inside the full range. Nothing checks that low stays below high.
    visibleHigh = std::min (maximum.load(), high);
    visibleLow = std::max (minimum.load(), low);

    if (getValue() != oldValue || getNormalisedValue() != oldPosition)
        markChanged (changedValue);
}

void Parameter::setMinMax (double newMin, double newMax)
{
    // A range that is not finite would turn every value and position into NaN.
    if (readOnly || ! std::isfinite (newMin) || ! std::isfinite (newMax))
        return;
    storeMinMax (newMin, newMax);
}

// The stored value is not clamped and may lie outside the range, while its mirror is clamped
// through valueToNormalised. A forced call rewrites both and raises the bits even when nothing
// differs.
void Parameter::setValue (double newValue, bool force)
{
    if (readOnly || std::isnan (newValue))
        return;

    const float n = valueToNormalised (newValue);
    if (! force && newValue == value.load() && n == normalisedValue.load())
        return;

    value = newValue;
    normalisedValue = n;
    markChanged (changedValue);
}

//==============================================================================
double Parameter::getDisplayValue() const { return roundValue (getValue()); }
int Parameter::getValueAsInt() const { return NumberText::roundToInt (getValue()); }
bool Parameter::getValueAsBool() const { return getValue() >= 0.5; }

// Every reader of the value goes through this clamp to the visible window, so a stored value
// outside it is reported at the nearer visible edge.
double Parameter::getValue() const { return std::min (visibleHigh.load(), std::max (visibleLow.load(), value.load())); }

// These tests use the full range, not the visible one.
bool Parameter::isMin (double x) const { return x <= minimum.load(); }
bool Parameter::isValueMin() const { return getValue() <= minimum.load(); }
bool Parameter::isMax (double x) const { return x >= maximum.load(); }
bool Parameter::isValueMax() const { return getValue() >= maximum.load(); }

double Parameter::getMin() const { return minimum.load(); }
double Parameter::getMax() const { return maximum.load(); }
double Parameter::getDefault() const { return defaultValue.load(); }

void Parameter::setDefaultNormalised (float normalised)
{
    if (readOnly)
        return;
    setDefault (normalisedToValue (normalised));
}

void Parameter::setDefault (double newDefault)
{
    // Writing the same default again raises no change bit.
    if (readOnly || std::isnan (newDefault) || newDefault == defaultValue.load())
        return;
    defaultValue = newDefault;
    markChanged (changedDefault);
}

int Parameter::getMinInt() const { return NumberText::roundToInt (minimum.load()); }
int Parameter::getMaxInt() const { return NumberText::roundToInt (maximum.load()); }
int Parameter::getDefaultInt() const { return NumberText::roundToInt (defaultValue.load()); }

//==============================================================================
juce::String Parameter::getValueText() const { return valueToText (getValue()); }
juce::String Parameter::getValueTextWithUnit() const { return valueToTextWithUnit (getValue()); }

// The text is turned into a position and then forced in with the editor mask. Because that
// conversion clamps, typing 150 into a 0..100 parameter sets 100, and unreadable text leaves the
// value as it was.
bool Parameter::setValueFromText (const juce::String& text)
{
    if (readOnly)
        return false;
    float n = 0.0f;
    const bool ok = textToNormalised (text, n);
    if (ok)
        setNormalisedValue (n, true, maskEditor);
    return ok;
}

double Parameter::normalisedToValue (float normalised) const
{
    // Both ends return lo or hi exactly, so no rounding error shows at the extremes. Between them
    // the mapping is linear, e.g. 20..20000 at 0.5 gives 10010.
    double n = normalised;
    if ((flags & flagInverted) != 0)
        n = 1.0 - n;
    const double lo = minimum.load(), hi = maximum.load();
    if (n <= 0.0)
        return lo;
    if (n >= 1.0)
        return hi;
    return (hi - lo) * n + lo;
}

float Parameter::valueToNormalised (double x) const
{
    const double lo = minimum.load(), hi = maximum.load();
    if (hi == lo)
        return 0.0f;   // a range of zero width has a single position
    // The value is clamped before scaling, so any value outside the range maps to 0 or 1 (reversed
    // when inverted).
    double n = (clampInto (x, lo, hi) - lo) / (hi - lo);
    if ((flags & flagInverted) != 0)
        n = 1.0 - n;
    return (float) n;
}

juce::String Parameter::normalisedToText (float n) const { return valueToText (normalisedToValue (n)); }
juce::String Parameter::normalisedToTextWithUnit (float n) const { return valueToTextWithUnit (normalisedToValue (n)); }

// The checks run in a fixed order: the min label, the max label, the centre label on exact
// equality, and then the number. With 2 decimals, 1.234 shows as "1.23". With 0 decimals the value
// is rounded to an int.
juce::String Parameter::valueToText (double x) const
{
    if (x <= minimum.load() && labelAtMin.isNotEmpty())
        return labelAtMin;
    if (x >= maximum.load() && labelAtMax.isNotEmpty())
        return labelAtMax;
    if (x == centre && labelAtCentre.isNotEmpty())
        return labelAtCentre;
    if (decimals.load() != 0)
        return NumberText::formatFixed (roundValue (x), decimals.load());
    return NumberText::formatInt (x);
}

juce::String Parameter::valueToTextWithUnit (double x) const
{
    if (unit.isEmpty())
        return valueToText (x);
    // Edge labels at min or max get no unit appended. A centre label, however, does get the unit
    // appended.
    if ((x <= minimum.load() && labelAtMin.isNotEmpty()) || (x >= maximum.load() && labelAtMax.isNotEmpty()))
        return valueToText (x);
    return valueToText (x) + " " + unit;
}

bool Parameter::matchEdgeLabel (const juce::String& text, double& out, bool withCentre) const
{
    if (labelAtMin.isNotEmpty() && text.equalsIgnoreCase (labelAtMin))
        out = minimum.load();
    else if (labelAtMax.isNotEmpty() && text.equalsIgnoreCase (labelAtMax))
        out = maximum.load();
    else if (withCentre && labelAtCentre.isNotEmpty() && text.equalsIgnoreCase (labelAtCentre))
        out = centre;
    else
        return false;
    return true;
}

bool Parameter::textToValue (const juce::String& text, double& out) const
{
    // out is preset to the current value, so a failed read leaves the caller holding that value.
    // Numbers are tried before labels. Because read ignores trailing text, "12 Hz" reads as 12.
    // The result is not clamped.
    out = getValue();
    if (const auto number = NumberText::read (text))
    {
        out = *number;
        return true;
    }
    return matchEdgeLabel (text, out, true);
}

// The base class has no scaled text form, so this is the same as textToValue.
bool Parameter::textToValueScaled (const juce::String& text, double& out) const { return textToValue (text, out); }

bool Parameter::textToNormalised (const juce::String& text, float& out) const
{
    double v = 0.0;
    const bool ok = textToValue (text, v);
    // The position is written even on failure, in which case it is the position of the current
    // value.
    out = valueToNormalised (v);
    return ok;
}

bool Parameter::textToNormalisedScaled (const juce::String& text, float& out) const
{
    double v = 0.0;
    const bool ok = textToValueScaled (text, v);
    out = valueToNormalised (v);
    return ok;
}

//==============================================================================
bool Parameter::isChanged (uint32_t bits) const { return (changeMask.load() & bits) != 0; }

bool Parameter::testAndClearChanged (uint32_t bits)
{
    // When none of the bits is set, the cheap load check skips the read-modify-write.
    if ((changeMask.load() & bits) == 0)
        return false;
    // fetch_and returns the bits as they were before clearing. When two callers race, only the one
    // that actually cleared a bit sees true.
    return (changeMask.fetch_and (~bits) & bits) != 0;
}

void Parameter::markChanged (uint32_t bits)
{
    // The invalid parameter never accumulates change bits.
    if (! readOnly)
        changeMask.fetch_or (bits);
}

// The default snaps go through text and are read back by setSnapValues. Each snap therefore equals
// the value its label shows, rounded to the parameter's decimals.
void Parameter::buildDefaultSnapValues() { setSnapValues (buildDefaultSnapSpec (*this)); }

// When a parameter is linear, colon specs step in value units rather than in positions.
bool Parameter::isLinear() const { return true; }
