#pragma once

#include "params/parameters/Parameter.h"

// A gain in dB with one decimal; the engine takes it as a linear factor.
class DecibelParameter : public Parameter
{
public:
    DecibelParameter (const juce::String& idText, const juce::String& nameToUse, const juce::String& unitToUse,
                      double minValue, double maxValue, double defaultToUse, const juce::String& labelText,
                      uint32_t flagsToUse);

    double getDisplayValue() const override;
    bool isLinear() const override;
};

// A frequency in Hz on a logarithmic scale; texts in whole Hz up to 2500 Hz and in
// 0.1 kHz steps above. The inversion flag does not apply to its mapping.
class FrequencyParameter : public Parameter
{
public:
    FrequencyParameter (const juce::String& idText, const juce::String& nameToUse, double minValue, double maxValue,
                        double defaultToUse, const juce::String& labelText, uint32_t flagsToUse);

    // Keeps the previous range when newMin <= 0 or newMax <= newMin (no logarithm).
    void setMinMax (double newMin, double newMax) override;
    double getDisplayValue() const override;
    double normalisedToValue (float normalised) const override;
    float valueToNormalised (double x) const override;
    juce::String valueToText (double x) const override;
    juce::String valueToTextWithUnit (double x) const override;
    bool textToValue (const juce::String& text, double& out) const override;
    bool textToValueScaled (const juce::String& text, double& out) const override;
    bool isLinear() const override;

    // withDecimals: "12.0" (kHz figure) above 2500 Hz; without: "12000".
    virtual juce::String valueToTextWithDecimals (double x, bool withDecimals) const;

private:
    bool readFrequency (const juce::String& text, double& out, bool scaled) const;
    void storeLogRange() noexcept;

    std::atomic<double> logMin { 0.0 };
    std::atomic<double> logMax { 0.0 };
};

// A choice among named items: label i names the value min + i.
class DiscreteParameter : public Parameter
{
public:
    DiscreteParameter (const juce::String& idText, const juce::String& nameToUse, const juce::String& unitToUse,
                       int minValue, int maxValue, int defaultToUse, const juce::String& labelText,
                       uint32_t flagsToUse);

    int getNumSteps() const override;
    void setMinMax (double newMin, double newMax) override;
    double getDisplayValue() const override;
    juce::String valueToText (double x) const override;
    bool textToValue (const juce::String& text, double& out) const override;
};

// A two-state switch, range 0..1; texts are the labels at min and max.
class BooleanParameter : public Parameter
{
public:
    BooleanParameter (const juce::String& idText, const juce::String& nameToUse, const juce::String& unitToUse,
                      const juce::String& labelText, uint32_t flagsToUse);

    int getNumSteps() const override;
    void setMinMax (double newMin, double newMax) override;
    juce::String valueToText (double x) const override;
};
