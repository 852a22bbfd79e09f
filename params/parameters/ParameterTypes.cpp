/*
 * Implements four parameter kinds: a dB gain delivered as a linear factor, a frequency on a
 * logarithmic scale with Hz/kHz texts, a choice among named items, and a two-state switch. Each
 * overrides the Parameter virtuals it needs: display value, range setting, normalised mapping, and
 * text in both directions. FrequencyParameter keeps the natural logarithms of its range ends in
 * atomics. Every range change must refresh them, because both directions of its mapping read them.
 */
#include "params/parameters/ParameterTypes.h"

#include "params/parameters/NumberText.h"

#include <cmath>

namespace
{
// Frequencies up to here are shown and delivered in whole Hz, above in 0.1 kHz.
constexpr double kilohertzThreshold = 2500.0;
}

//==============================================================================
DecibelParameter::DecibelParameter (const juce::String& idText, const juce::String& nameToUse,
                                    const juce::String& unitToUse, double minValue, double maxValue,
                                    double defaultToUse, const juce::String& labelText, uint32_t flagsToUse)
    : Parameter (idText, nameToUse, unitToUse, minValue, maxValue, defaultToUse, 1, labelText, flagsToUse)
{
    setTypeName ("DecibelParameter");
}

// Rounds the stored dB value first, then takes 10^(dB/20); for example, 6 dB gives about 1.995 and
// 0 dB gives exactly 1.
double DecibelParameter::getDisplayValue() const
{
    const double gainDb = roundValue (getValue());
    return std::exp (gainDb * std::log (10.0) / 20.0);
}

bool DecibelParameter::isLinear() const { return false; }

//==============================================================================
FrequencyParameter::FrequencyParameter (const juce::String& idText, const juce::String& nameToUse, double minValue,
                                        double maxValue, double defaultToUse, const juce::String& labelText,
                                        uint32_t flagsToUse)
    : Parameter (idText, nameToUse, "Hz", minValue, maxValue, defaultToUse, 0, labelText, flagsToUse)
{
    setTypeName ("FrequencyParameter");
    // The log ends must be stored before the normalised position is computed. valueToNormalised
    // reads them, and with both still at 0 it would return 0.
    storeLogRange();
    storeNormalised (FrequencyParameter::valueToNormalised (getStoredValue()));
}

void FrequencyParameter::storeLogRange() noexcept
{
    logMin = std::log (getMin());
    logMax = std::log (getMax());
}

void FrequencyParameter::setMinMax (double newMin, double newMax)
{
    // The mapping takes logarithms of both ends: a range that does not allow them
    // keeps the previous one.
    if (isReadOnly() || ! std::isfinite (newMin) || ! std::isfinite (newMax) || newMin <= 0.0 || newMax <= newMin)
        return;
    Parameter::setMinMax (newMin, newMax);
    storeLogRange();
}

double FrequencyParameter::getDisplayValue() const
{
    const double c = getValue();
    // The threshold is tested on the raw value, so 2500.4 stays in whole Hz (2500) while 3456
    // becomes 3.5 kHz, that is 3500.
    if (c <= kilohertzThreshold)
        return roundToDecimals (c, 0);
    return roundToDecimals (c / 1000.0, 1) * 1000.0;
}

double FrequencyParameter::normalisedToValue (float normalised) const
{
    // The ends are returned exactly rather than through exp(log(...)), which could land a rounding
    // step off the range.
    if (normalised <= 0.0f)
        return getMin();
    if (normalised >= 1.0f)
        return getMax();
    const double lo = logMin.load(), hi = logMax.load();
    // Interpolates linearly between the log ends; for a 20..20000 range, 0.5 gives exp((ln 20 + ln
    // 20000) / 2), about 632.5 Hz.
    return std::exp (lo + (double) normalised * (hi - lo));
}

float FrequencyParameter::valueToNormalised (double x) const
{
    const double lo = logMin.load(), hi = logMax.load();
    // A range of one point would divide by zero, so it maps to 0.
    if (hi == lo)
        return 0.0f;
    // Clamping keeps the logarithm away from values outside the range, including zero and
    // negatives.
    const double clamped = std::min (getMax(), std::max (getMin(), x));
    return (float) ((std::log (clamped) - lo) / (hi - lo));
}

juce::String FrequencyParameter::valueToTextWithDecimals (double x, bool withDecimals) const
{
    // Edge labels replace the number only when one is set for that end.
    if (x <= getMin() && getLabelAtMin().isNotEmpty())
        return getLabelAtMin();
    if (x >= getMax() && getLabelAtMax().isNotEmpty())
        return getLabelAtMax();
    if (x <= kilohertzThreshold)
        return NumberText::formatInt (x);

    // 12345 Hz rounds to 12.3 kHz, giving "12.3" with decimals and "12300" without.
    const double kilohertz = roundToDecimals (x / 1000.0, 1);
    if (withDecimals)
        return NumberText::formatFixed (kilohertz, 1);
    return NumberText::formatInt (kilohertz * 1000.0);
}

juce::String FrequencyParameter::valueToText (double x) const { return valueToTextWithDecimals (x, false); }

juce::String FrequencyParameter::valueToTextWithUnit (double x) const
{
    const juce::String text = valueToTextWithDecimals (x, true);
    if (getUnit().isEmpty())
        return text;
    if ((x <= getMin() && getLabelAtMin().isNotEmpty()) || (x >= getMax() && getLabelAtMax().isNotEmpty()))
        return text;
    // The unit follows the same threshold as the number, so a kHz figure never gets " Hz".
    return text + (x <= kilohertzThreshold ? " Hz" : " kHz");
}

bool FrequencyParameter::readFrequency (const juce::String& text, double& out, bool scaled) const
{
    // Preset to the current value, so a text that reads as nothing leaves out unchanged apart from
    // what matchEdgeLabel does.
    out = getValue();
    if (const auto number = NumberText::read (text))
    {
        const double v = *number;
        const double min = getMin(), max = getMax();
        // Any k or K in the text means kHz: "2k" gives 2000.
        if (text.containsAnyOf ("kK"))
            out = v * 1000.0;
        else if (scaled && v < min && min <= v * 1000.0 && v * 1000.0 <= max)
            out = v * 1000.0;   // a bare number below the range reads as kHz when that fits
        else
            out = v;
        return true;
    }
    // Only a text with no number falls back to the edge labels.
    return matchEdgeLabel (text, out, false);
}

bool FrequencyParameter::textToValue (const juce::String& text, double& out) const
{
    return readFrequency (text, out, false);
}

bool FrequencyParameter::textToValueScaled (const juce::String& text, double& out) const
{
    return readFrequency (text, out, true);
}

bool FrequencyParameter::isLinear() const { return false; }

//==============================================================================
DiscreteParameter::DiscreteParameter (const juce::String& idText, const juce::String& nameToUse,
                                      const juce::String& unitToUse, int minValue, int maxValue, int defaultToUse,
                                      const juce::String& labelText, uint32_t flagsToUse)
    : Parameter (idText, nameToUse, unitToUse, minValue, maxValue, defaultToUse, 0, labelText, flagsToUse)
{
    setTypeName ("DiscreteParameter");
    clearEdgeLabels();   // the label list names the choices, not the edges
}

// Counts both ends: min 0, max 4 gives 5 steps.
int DiscreteParameter::getNumSteps() const { return NumberText::roundToInt (std::floor (getMax() - getMin() + 1.0)); }

void DiscreteParameter::setMinMax (double newMin, double newMax) { Parameter::setMinMax (newMin, newMax); }

double DiscreteParameter::getDisplayValue() const { return getValue(); }

juce::String DiscreteParameter::valueToText (double x) const
{
    const auto& choices = getLabels();
    if (choices.isEmpty())
        return Parameter::valueToText (x);

    // The label index is the offset from min, so label 0 names the minimum; a value outside the
    // list gives an empty text.
    const int index = NumberText::roundToInt (x - getMin());
    if (index >= 0 && index < choices.size())
        return choices[index];
    return {};
}

bool DiscreteParameter::textToValue (const juce::String& text, double& out) const
{
    out = getValue();
    bool ok = false;
    // The number is read first, but a matching label found below overrides it.
    if (const auto number = NumberText::read (text, false))   // a "," ends the number here
    {
        out = *number;
        ok = true;
    }
    else
    {
        ok = matchEdgeLabel (text, out, true);
    }

    const auto& choices = getLabels();
    // The loop does not stop at a match, so with duplicate labels the last one wins.
    for (int i = 0; i < choices.size(); ++i)
    {
        if (text.equalsIgnoreCase (choices[i]))
        {
            // A label matched without regard to case gives min + its index.
            out = getMin() + i;
            ok = true;
        }
    }
    return ok;
}

//==============================================================================
BooleanParameter::BooleanParameter (const juce::String& idText, const juce::String& nameToUse,
                                    const juce::String& unitToUse, const juce::String& labelText, uint32_t flagsToUse)
    : Parameter (idText, nameToUse, unitToUse, 0.0, 1.0, 0.0, 0, labelText, flagsToUse)
{
    setTypeName ("TimeParameter");
}

int BooleanParameter::getNumSteps() const { return 2; }

// The arguments are ignored: unless read-only, the range is put back to 0..1.
void BooleanParameter::setMinMax (double, double)
{
    if (! isReadOnly())
        storeMinMax (0.0, 1.0);
}

// Values below 0.5 show the label at min, others the label at max.
juce::String BooleanParameter::valueToText (double x) const { return x < 0.5 ? getLabelAtMin() : getLabelAtMax(); }
