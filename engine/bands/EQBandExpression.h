#pragma once

// The custom EQ model: a user expression that designs the bands through side
// effects. The text is parsed with juce::Expression's parser; evaluation runs
// through our own walker over the parsed terms, because the language needs the
// right operand of + - * / evaluated before the left one (a + set_a(3) is 6), an
// order JUCE's own evaluation does not promise.
//
// The text comes from outside (presets, state chunks, pasted state codes) and the
// evaluation may run on the audio thread, so the text is bounded in length and
// nesting before it is parsed, and the walker bounds its own depth.
//
// A compiled expression is shared (read only) by band sets copied from this one.
// Walking it touches the terms' non-atomic reference counts, so one compiled tree
// must not be evaluated by two threads at once; every evaluation of a processor
// runs on its audio thread or under its callback lock, which keeps them apart.

#include "engine/filters/AnalogSection.h"
#include "engine/filters/FilterSections.h"
#include "engine/primitives/SampleTypes.h"

#include <juce_core/juce_core.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace lustre::dsp
{
// One filter made during an evaluation: the digital section (its state is never
// used) and the matching analog section in radians per second.
template <typename T>
struct ExpressionSection
{
    Biquad<T> section;
    AnalogSection analog;
};

template <typename T>
class EQBandExpression : public juce::Expression::Scope
{
public:
    static constexpr int numBands = 3;
    // Texts longer than this many UTF-8 bytes are refused.
    static constexpr int maxTextBytes = 8192;
    // Deepest nesting of parentheses, unary signs and dotted names accepted. Above
    // the machinery's own limit of 256 nested evaluations, so that limit stays
    // reachable and reported the way the machinery reports it.
    static constexpr int maxNesting = 300;
    // Deepest walk (every term counts, operators too) before the evaluation stops.
    static constexpr int maxWalkLevels = 512;
    // Nested symbol and function evaluations allowed, counted as juce::Expression counts them.
    static constexpr int maxRecursionDepth = 256;
    // Handle of the first section made in an evaluation.
    static constexpr int firstHandle = 1000;

    struct BandEntry
    {
        int type = 0;
        double frequency = 0.0;   // normalised to the rate
        double gain = 1.0;   // linear
    };

    EQBandExpression();

    // Parses the text and makes it the expression. On a parse error the expression
    // becomes the constant 0, the error text becomes "parse error: " and the
    // parser's message, and the result is false.
    bool compile (const juce::String& text);

    // The values of band `band` as last designed; it also becomes the current band.
    // Called before every band design whatever the model. Indices outside 0..2 are ignored.
    void setCurrentBand (int band, double rate, int type, double frequency, double gain);

    // One evaluation for the current band: `filter` writes the coefficients of the
    // named band's section (its state stays) and its analog copy. The expression
    // works through those side effects; its value is returned only for inspection.
    double evaluateBand (BiquadCascade<T>& sections, std::array<AnalogSection, numBands>& analogCopies);

    // The error text, which is left empty.
    juce::String takeError();

    // Shares other's compiled expression and copies its current band, rate and band
    // entries; variables, sections, error text and the lock stay this scope's own.
    void copyFrom (const EQBandExpression& other);

    int getCurrentBand() const noexcept { return currentBand; }
    double getRate() const noexcept { return rate; }
    const BandEntry& getBandEntry (int band) const noexcept { return bandEntries[static_cast<std::size_t> (band)]; }

    juce::Expression getSymbolValue (const juce::String& symbol) const override;
    double evaluateFunction (const juce::String& name, const double* parameters, int count) const override;

private:
    double symbolValue (const juce::String& symbol) const;
    double bandProperty (const juce::String& symbol, const juce::String& property, int band) const;

    bool evaluateLogic (const juce::String& name, const double* p, int count, double& result) const;
    bool evaluateMath (const juce::String& name, const double* p, int count, double& result) const;
    bool evaluateSectionFunction (const juce::String& name, const double* p, int count, double& result) const;
    double setVariable (const juce::String& name, double value) const;
    double addSection (const Biquad<T>& section, const AnalogSection& analog) const;
    double assignFilter (double bandValue, double handleValue) const;

    double walk (const juce::Expression& term, int depth);
    double walkSymbol (const juce::Expression& term, int depth);
    double walkFunction (const juce::Expression& term, int depth);
    double walkOperator (const juce::Expression& term, int depth);
    double stopEvaluation (const juce::String& message);

    std::shared_ptr<const juce::Expression> expression;
    int currentBand = 0;
    double rate = 44100.0;
    std::array<BandEntry, numBands> bandEntries {};
    juce::CriticalSection lock;
    BiquadCascade<T>* targetSections = nullptr;
    std::array<AnalogSection, numBands>* targetAnalogCopies = nullptr;
    mutable std::vector<ExpressionSection<T>> sectionList;
    mutable std::map<juce::String, double> variables;
    mutable juce::String errorText;

    // Walker state of the running evaluation.
    std::vector<double> parameterStack;
    int walkLevel = 0;
    bool stopped = false;

    JUCE_DECLARE_NON_COPYABLE (EQBandExpression)
};

extern template class EQBandExpression<S_Sample>;
extern template class EQBandExpression<double>;
}   // namespace lustre::dsp
