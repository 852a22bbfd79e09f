/*
 * Evaluates band expressions parsed by juce::Expression by walking the tree itself, resolving
 * symbols against the band settings and writing filter sections into a target cascade. compile()
 * screens the text's length and nesting, parses outside the lock and swaps the shared tree in
 * under it. setCurrentBand() records each band's values. evaluateBand() resets the per-evaluation
 * state, walks the tree and leaves messages for takeError(). Section functions append to
 * sectionList and return numeric handles; filter(band, handle) checks a handle's section for
 * stability and copies it into the band's cascade slot and analog copy. The lock is held for a
 * whole evaluation.
 */
#include "engine/bands/EQBandExpression.h"

#include "engine/filters/FilterDesign.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lustre::dsp
{
namespace
{
    constexpr const char* tooLongMessage = "expression too long";
    constexpr const char* tooDeepMessage = "expression too deeply nested";

    bool isSign (juce::juce_wchar c) noexcept { return c == '+' || c == '-'; }

    bool isWordCharacter (juce::juce_wchar c) noexcept
    {
        return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_';
    }

    // Nesting the recursive-descent parser would reach: open parentheses, plus the
    // unary signs and the dots of dotted names still waiting for their operand. A
    // unary sign waits for its whole operand, a call's parentheses included; each dot
    // of a dotted name reads the rest of the name one level deeper. Signs and dots
    // written before an open parenthesis stay open until it closes. A binary sign and
    // the decimal point of a number nest nothing; '@' marks an operand and is passed
    // over as the parser passes it.
    template <int limit>
    bool nestsTooDeeply (const juce::String& text)
    {
        // One slot per open parenthesis. '(' is refused once the total would pass limit, so
        // openParentheses stays within limit and the index stays in range.
        std::array<int, static_cast<std::size_t> (limit) + 1> waitingBeforeParenthesis {};
        int openParentheses = 0;
        int openWaiting = 0;   // signs and dots held open by the open parentheses
        int waiting = 0;   // signs and dots waiting for the current operand to end
        bool afterOperand = false;   // the last thing read ends an operand: a word or ')'
        bool inName = false;   // the last word read starts with a letter or an underscore
        juce::juce_wchar previous = 0;

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const juce::juce_wchar c = *p;
            // previous is updated before whitespace and '@' are skipped, so a space or '@' ends a
            // word: in "a b" the b starts a new word.
            const bool continuesWord = isWordCharacter (previous);
            previous = c;

            if (juce::CharacterFunctions::isWhitespace (c) || c == '@')
                continue;

            if (isWordCharacter (c))
            {
                // A word that starts with a digit, as in 1.5, is not a name, so its dot nests
                // nothing.
                if (! continuesWord)
                    inName = juce::CharacterFunctions::isLetter (c) || c == '_';
                afterOperand = true;
                continue;
            }

            const bool nameDot = c == '.' && inName;
            const bool unarySign = isSign (c) && ! afterOperand;
            inName = false;
            afterOperand = false;

            if (nameDot || unarySign)
            {
                // Example: "-(-x)" counts 1 for the first sign, 2 for the '(' and 3 for the inner
                // sign, and the ')' releases the held sign. A limit of 2 therefore rejects this
                // text at the inner sign.
                if (openParentheses + openWaiting + ++waiting > limit)
                    return true;
            }
            else if (c == '(')
            {
                if (openParentheses + openWaiting + waiting + 1 > limit)
                    return true;
                // Saves the signs held before this parenthesis, so the matching ')' releases
                // exactly those.
                waitingBeforeParenthesis[static_cast<std::size_t> (openParentheses)] = waiting;
                openWaiting += waiting;
                ++openParentheses;
                waiting = 0;
            }
            else
            {
                // A binary sign, a closing parenthesis or anything else ends the operand.
                waiting = 0;
                // A ')' with no open parenthesis changes no counts.
                if (c == ')' && openParentheses > 0)
                {
                    --openParentheses;
                    openWaiting -= waitingBeforeParenthesis[static_cast<std::size_t> (openParentheses)];
                    afterOperand = true;
                }
            }
        }
        return false;
    }

    // Truncation toward zero as the x86 conversion does it: a value that has no int
    // (out of range, not a number) becomes the smallest int.
    int truncateToInt (double value) noexcept
    {
        // NaN fails both comparisons and so also gives the smallest int. Examples: 3.9 gives 3,
        // -3.9 gives -3, and 3e9 gives -2147483648.
        if (! (value > -2147483649.0 && value < 2147483648.0))
            return std::numeric_limits<int>::min();
        return static_cast<int> (value);
    }

    // Leading digits of a band suffix; anything else reads as 0, huge values saturate.
    int readBandNumber (const juce::String& text)
    {
        auto p = text.getCharPointer().findEndOfWhitespace();
        const bool negative = *p == '-';
        if (negative || *p == '+')
            ++p;

        long long value = 0;
        // The cap at 2^32 on each step keeps long digit runs from overflowing, and the clamp below
        // saturates. "12x" reads 12, "x" reads 0, and "99999999999" reads 2147483647.
        for (; *p >= '0' && *p <= '9'; ++p)
            value = std::min<long long> (value * 10 + (*p - '0'), 1LL << 32);

        if (negative)
            value = -value;
        return static_cast<int> (
            std::clamp<long long> (value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }

    // pwl(x, x1, y1, x2, y2, ...): the breakpoints are meant to rise; before the
    // first the first y holds, beyond the last the last y.
    double piecewiseLinear (const double* p, int count) noexcept
    {
        if (count < 3 || std::isnan (p[0]))
            return 0.0;

        const double x = p[0];
        // With an even count, the last unpaired value is ignored. pwl(5, 0, 0, 10, 100) has 2
        // pairs and falls in the first segment, giving 0 + 5 / 10 * 100 = 50. pwl(20, 0, 0, 10,
        // 100) passes the last breakpoint and returns 100.
        const int pairs = (count - 1) / 2;
        if (x < p[1])
            return p[2];

        for (int j = 0;; ++j)
        {
            const double xj = p[1 + 2 * j];
            const double yj = p[2 + 2 * j];
            if (j + 1 >= pairs)
                return yj;
            const double xNext = p[3 + 2 * j];
            const double yNext = p[4 + 2 * j];
            if (xNext >= x)
            {
                const double width = xNext - xj;
                // Two breakpoints with the same x give 0 instead of dividing by zero.
                if (width == 0.0)
                    return 0.0;
                return yj + (x - xj) / width * (yNext - yj);
            }
        }
    }

    double boolean (bool value) noexcept { return value ? 1.0 : 0.0; }

    // if(cond1, val1, cond2, val2, ..., default)
    double chooseIf (const double* p, int count) noexcept
    {
        // Conditions sit at even positions, and a non-zero one picks the value after it. If none
        // is non-zero, the last parameter is returned; the caller's count >= 1 check keeps p[count
        // - 1] in range.
        for (int i = 0; i + 1 < count; i += 2)
            if (p[i] != 0.0)
                return p[i + 1];
        return p[count - 1];
    }

    // case(x, key1, val1, key2, val2, ..., default)
    double chooseCase (const double* p, int count) noexcept
    {
        // Keys sit at odd positions and are compared with ==, so a NaN x or key never matches and
        // the default is returned.
        for (int i = 1; i + 1 < count; i += 2)
            if (p[i] == p[0])
                return p[i + 1];
        return p[count - 1];
    }

    bool allFinite (const Biquad<double>& s) noexcept
    {
        return std::isfinite (s.b0) && std::isfinite (s.b1) && std::isfinite (s.b2) && std::isfinite (s.a0)
               && std::isfinite (s.a1) && std::isfinite (s.a2);
    }

    bool sameSign (double a, double b) noexcept { return (a > 0.0 && b > 0.0) || (a < 0.0 && b < 0.0); }

    // Poles inside the unit circle, feedback added: |a2| < 1 and |a1| < 1 - a2.
    bool isStableDigital (const Biquad<double>& s) noexcept
    {
        // With feedback added, the denominator is 1 - a1 z^-1 - a2 z^-2. A double pole at 0.9
        // gives a1 = 1.8 and a2 = -0.81, which passes since 1.8 < 1.81. A double pole at 1 (a2 =
        // -1) fails.
        return allFinite (s) && std::abs (s.a2) < 1.0 && std::abs (s.a1) < 1.0 - s.a2;
    }

    // The analog copy feeds the ideal response (auto gain, the Live correction), so it
    // must give a finite response on every frequency up to `highestAngular`: finite
    // terms there and poles in the left half-plane, none on the axis.
    bool isStableAnalog (const AnalogSection& a, double highestAngular) noexcept
    {
        const double w = highestAngular;
        // Each term is checked at the highest angular frequency, so a coefficient that would
        // overflow there is refused even though it is finite.
        const double terms[] = { a.N2 * w * w, a.N1 * w, a.N0, a.D2 * w * w, a.D1 * w, a.D0 };
        for (double term : terms)
            if (! std::isfinite (term))
                return false;

        // A quadratic D2 s^2 + D1 s + D0 has both roots in the left half-plane exactly when all
        // three coefficients share a sign. A zero D1 puts the poles on the axis and fails. First
        // and zeroth order follow the same rule, and an all-zero denominator fails.
        if (a.D2 != 0.0)
            return sameSign (a.D2, a.D1) && sameSign (a.D2, a.D0);
        if (a.D1 != 0.0)
            return sameSign (a.D1, a.D0);
        return a.D0 != 0.0;
    }

    template <typename T>
    bool isUsableSection (const ExpressionSection<T>& s, double rate) noexcept
    {
        Biquad<double> coefficients;
        coefficients.setCoefficients (s.section);
        // The analog check covers angular frequencies up to 2 * pi * |rate|.
        return isStableDigital (coefficients)
               && isStableAnalog (s.analog, 2.0 * juce::MathConstants<double>::pi * std::abs (rate));
    }

    // Sections kept without allocating during one evaluation in the common cases.
    constexpr std::size_t reservedSections = 16;
    // Both capacities are reserved once. evaluateBand empties the vectors with clear() and
    // resize(), which keep capacity, so later evaluations reuse the storage.
    constexpr std::size_t reservedParameters = 256;
}   // namespace

template <typename T>
EQBandExpression<T>::EQBandExpression() : expression (std::make_shared<const juce::Expression>())
{
    sectionList.reserve (reservedSections);
    parameterStack.reserve (reservedParameters);
}

template <typename T>
bool EQBandExpression<T>::compile (const juce::String& text)
{
    juce::String message;
    auto parsed = std::make_shared<juce::Expression>();

    // Length and nesting are checked before juce::Expression sees the text, because its recursive
    // parser would go one level deeper for each nesting that nestsTooDeeply counts.
    if (static_cast<int> (text.getNumBytesAsUTF8()) > maxTextBytes)
        message = tooLongMessage;
    else if (nestsTooDeeply<maxNesting> (text))
        message = tooDeepMessage;
    else
    {
        juce::Expression result (text, message);
        // A failed parse may leave no term at all; only a clean parse is kept.
        if (message.isEmpty())
            *parsed = std::move (result);
    }

    // Only the swap takes the lock, so parsing never blocks an evaluation. parsed replaces the old
    // tree even on failure, so a failed compile leaves an empty expression.
    const juce::ScopedLock scopedLock (lock);
    expression = std::move (parsed);
    if (message.isEmpty())
        return true;
    // A successful compile does not clear an older message; only takeError() does.
    errorText = "parse error: " + message;
    return false;
}

template <typename T>
void EQBandExpression<T>::setCurrentBand (int band, double newRate, int type, double frequency, double gain)
{
    // An out-of-range band is ignored entirely: rate and currentBand keep their old values.
    if (band < 0 || band >= numBands)
        return;
    currentBand = band;
    rate = newRate;
    bandEntries[static_cast<std::size_t> (band)] = { type, frequency, gain };
}

template <typename T>
double EQBandExpression<T>::evaluateBand (BiquadCascade<T>& sections, std::array<AnalogSection, numBands>& analogCopies)
{
    const juce::ScopedLock scopedLock (lock);
    // The targets are set only for the walk and reset after it, so filter() outside evaluateBand
    // writes nowhere.
    targetSections = &sections;
    targetAnalogCopies = &analogCopies;
    // Variables made by set_ last for one evaluation only.
    sectionList.clear();
    variables.clear();
    errorText.clear();
    parameterStack.clear();
    walkLevel = 0;
    stopped = false;

    const auto compiled = expression;   // kept alive for the whole walk
    const double value = walk (*compiled, 0);

    targetSections = nullptr;
    targetAnalogCopies = nullptr;
    return value;
}

template <typename T>
juce::String EQBandExpression<T>::takeError()
{
    const juce::ScopedLock scopedLock (lock);
    // Reading clears the message, so each error is reported once.
    juce::String taken = errorText;
    if (taken.isNotEmpty())
        errorText.clear();
    return taken;
}

template <typename T>
void EQBandExpression<T>::copyFrom (const EQBandExpression& other)
{
    if (&other == this)
        return;

    // Takes the other object's lock, releases it, then takes its own, so the two locks are never
    // held at the same time. Variables, sections and error text are not copied.
    std::shared_ptr<const juce::Expression> shared;
    {
        const juce::ScopedLock scopedLock (other.lock);
        shared = other.expression;
    }
    const juce::ScopedLock scopedLock (lock);
    expression = std::move (shared);
    currentBand = other.currentBand;
    rate = other.rate;
    bandEntries = other.bandEntries;
}

// ---- Symbols

template <typename T>
juce::Expression EQBandExpression<T>::getSymbolValue (const juce::String& symbol) const
{
    // Turning a symbol into a constant expression lets walk() treat it like any other term.
    return juce::Expression (symbolValue (symbol));
}

template <typename T>
double EQBandExpression<T>::symbolValue (const juce::String& symbol) const
{
    // Variables from set_ are looked up first, so a variable can shadow band, Nyquist, PI or any
    // band property.
    const auto variable = variables.find (symbol);
    if (variable != variables.end())
        return variable->second;
    if (symbol == "band")
        return currentBand;
    if (symbol == "Nyquist")
        return rate * 0.5;
    if (symbol == "PI")
        return juce::MathConstants<double>::pi;

    const int underscore = symbol.indexOfChar ('_');
    if (underscore < 0)
        return bandProperty (symbol, symbol, currentBand);

    // Example: "gain_2" reads the gain of band 2, "gain" reads the current band's gain, and
    // "gain_1_2" is refused. A suffix without leading digits reads as band 0.
    const juce::String suffix = symbol.substring (underscore + 1);
    if (suffix.containsChar ('_'))
    {
        errorText = "Invalid symbol format: " + symbol;
        return 0.0;
    }

    const int band = readBandNumber (suffix);
    if (band < 0 || band >= numBands)
    {
        errorText = "Invalid band " + juce::String (band);
        return 0.0;
    }
    return bandProperty (symbol, symbol.substring (0, underscore), band);
}

template <typename T>
double EQBandExpression<T>::bandProperty (const juce::String& symbol, const juce::String& property, int band) const
{
    const BandEntry& entry = bandEntries[static_cast<std::size_t> (band)];
    if (property == "type")
        return entry.type;
    // frequency is stored divided by the rate, so multiplying by rate gives hertz.
    if (property == "freq")
        return entry.frequency * rate;
    if (property == "gain")
        return entry.gain;
    // Band 1 counts as a bell whatever its type; other bands count as bells only with type 1.
    if (property == "typeBell")
        return boolean (band == 1 || entry.type == 1);
    if (property == "typeBellNarrow")
        return boolean (band == 1 && bandEntries[1].type == 1);
    if (property == "typeLowShelf")
        return boolean (band == 0 && bandEntries[0].type == 0);
    if (property == "typeHighShelf")
        return boolean (band == 2 && bandEntries[2].type == 0);

    // An unknown name records an error, but the evaluation continues with 0.
    errorText = symbol + ": symbol not found";
    return 0.0;
}

// ---- Functions

template <typename T>
double EQBandExpression<T>::evaluateFunction (const juce::String& name, const double* p, int count) const
{
    double result = 0.0;
    // Names are tried in this order: logic, then math, then section functions, then set_.
    if (evaluateLogic (name, p, count, result) || evaluateMath (name, p, count, result)
        || evaluateSectionFunction (name, p, count, result))
        return result;

    if (name.startsWith ("set_") && count >= 1)
        return setVariable (name.substring (4), p[0]);

    // An unknown function records an error and yields -1 without stopping the walk.
    errorText = "Unknown function: \"" + name + "\"";
    return -1.0;
}

template <typename T>
bool EQBandExpression<T>::evaluateLogic (const juce::String& name, const double* p, int count, double& result) const
{
    // Comparisons need two parameters; with fewer, they fall through and end as an unknown
    // function.
    if (count >= 2)
    {
        if (name == "greater")
        {
            result = boolean (p[0] > p[1]);
            return true;
        }
        if (name == "greater_equal")
        {
            result = boolean (p[0] >= p[1]);
            return true;
        }
        if (name == "less")
        {
            result = boolean (p[0] < p[1]);
            return true;
        }
        if (name == "less_equal")
        {
            result = boolean (p[0] <= p[1]);
            return true;
        }
        if (name == "eq" || name == "equal")
        {
            result = boolean (p[0] == p[1]);
            return true;
        }
        if (name == "not_equal")
        {
            result = boolean (p[0] != p[1]);
            return true;
        }
    }
    if (name == "and")
    {
        // and() with no parameters gives 1, or() gives 0, and seq() gives 0.
        result = boolean (std::none_of (p, p + count, [] (double v) { return v == 0.0; }));
        return true;
    }
    if (name == "or")
    {
        result = boolean (std::any_of (p, p + count, [] (double v) { return v != 0.0; }));
        return true;
    }
    if (name == "seq")
    {
        result = count > 0 ? p[count - 1] : 0.0;
        return true;
    }
    if (count < 1)
        return false;
    if (name == "not")
    {
        result = boolean (p[0] == 0.0);
        return true;
    }
    if (name == "in")
    {
        // Comparison uses ==, so in() with a NaN first parameter always gives 0.
        result = boolean (std::any_of (p + 1, p + count, [x = p[0]] (double v) { return v == x; }));
        return true;
    }
    if (name == "if")
    {
        result = chooseIf (p, count);
        return true;
    }
    if (name == "case")
    {
        result = chooseCase (p, count);
        return true;
    }
    return false;
}

template <typename T>
bool EQBandExpression<T>::evaluateMath (const juce::String& name, const double* p, int count, double& result) const
{
    if (count < 1)
        return false;

    const double x = p[0];
    // A NaN after the first parameter never wins a comparison and is skipped; a NaN first
    // parameter stays the result.
    if (name == "min" || name == "max")
    {
        const bool smallest = name == "min";
        result = x;
        for (int i = 1; i < count; ++i)
            if (smallest ? p[i] < result : p[i] > result)
                result = p[i];
        return true;
    }
    if (name == "pow")
    {
        // pow with one parameter is not handled and ends as an unknown function.
        if (count < 2)
            return false;
        result = std::pow (x, p[1]);
        return true;
    }
    if (name == "pwl")
    {
        result = piecewiseLinear (p, count);
        return true;
    }
    if (name == "sin")
    {
        result = std::sin (x);
        return true;
    }
    if (name == "cos")
    {
        result = std::cos (x);
        return true;
    }
    if (name == "tan")
    {
        result = std::tan (x);
        return true;
    }
    if (name == "tanh")
    {
        result = std::tanh (x);
        return true;
    }
    if (name == "exp")
    {
        result = std::exp (x);
        return true;
    }
    if (name == "log")
    {
        result = std::log (x);
        return true;
    }
    if (name == "log10")
    {
        result = std::log10 (x);
        return true;
    }
    if (name == "sqrt")
    {
        result = std::sqrt (x);
        return true;
    }
    if (name == "exp2")
    {
        result = std::exp2 (x);
        return true;
    }
    if (name == "abs")
    {
        result = std::abs (x);
        return true;
    }
    if (name == "db2lin")
    {
        // db2lin(6) gives about 1.995 and lin2db(2) gives about 6.02; lin2db(0) gives minus
        // infinity.
        result = std::pow (10.0, x / 20.0);
        return true;
    }
    if (name == "lin2db")
    {
        result = 20.0 * std::log10 (x);
        return true;
    }
    return false;
}

template <typename T>
double EQBandExpression<T>::setVariable (const juce::String& name, double value) const
{
    // insert_or_assign overwrites an existing name and reports that with second false. The new
    // value is kept and returned, and an error is recorded.
    const auto inserted = variables.insert_or_assign (name, value);
    if (! inserted.second)
        errorText = "Variable " + name + " redefinition (side effects!)";
    return value;
}

// ---- Sections and filters

template <typename T>
bool EQBandExpression<T>::evaluateSectionFunction (const juce::String& name, const double* p, int count,
                                                   double& result) const
{
    Biquad<T> section;
    AnalogSection analog;

    if (name == "unity")
    {
        result = addSection (section, analog);
        return true;
    }
    if (count >= 2 && name == "filter")
    {
        result = assignFilter (p[0], p[1]);
        return true;
    }
    if (count >= 3 && (name == "lowshelf" || name == "highshelf" || name == "peak"))
    {
        // The frequency parameter arrives in hertz and is divided by the rate before the design
        // call.
        const double f = p[2] / rate;
        if (name == "lowshelf")
            designLowShelf (p[0], p[1], f, rate, section, analog);
        else if (name == "highshelf")
            designHighShelf (p[0], p[1], f, rate, section, analog);
        else
            designBell (p[0], p[1], f, rate, section, analog);
        result = addSection (section, analog);
        return true;
    }
    if (count >= 7 && name == "biquad")
    {
        // The seventh parameter is the frequency in hertz, divided by rate like the others.
        designFromPrototype (AnalogSection (p[0], p[1], p[2], p[3], p[4], p[5]), p[6] / rate, rate, section, analog);
        result = addSection (section, analog);
        return true;
    }
    if (count >= 10 && name == "parallel")
    {
        FirstOrderFilter<double> a, b;
        AnalogFirstOrder analogA, analogB;
        designFirstOrderFromPrototype (AnalogFirstOrder (p[0], p[1], p[2], p[3]), p[8] / rate, rate, a, analogA);
        designFirstOrderFromPrototype (AnalogFirstOrder (p[4], p[5], p[6], p[7]), p[9] / rate, rate, b, analogB);
        // A + B as one section, feedback added.
        section.b0 = a.b0 + b.b0;
        // With A = (a.b0 + a.b1 z^-1) / (1 - a.a1 z^-1) and B alike, the numerator over the common
        // denominator gives these cross terms. The denominator expands to a1 = a.a1 + b.a1 and a2
        // = -a.a1 * b.a1 in the added-feedback form.
        section.b1 = a.b1 + b.b1 - b.a1 * a.b0 - a.a1 * b.b0;
        section.b2 = -(b.a1 * a.b1 + a.a1 * b.b1);
        section.a0 = 1.0;
        section.a1 = a.a1 + b.a1;
        section.a2 = -(a.a1 * b.a1);
        result = addSection (section, parallelFirstOrder (analogA, analogB));
        return true;
    }
    return false;
}

template <typename T>
double EQBandExpression<T>::addSection (const Biquad<T>& section, const AnalogSection& analog) const
{
    sectionList.push_back ({ section, analog });
    // Handles are firstHandle plus the index, so the first section made gets firstHandle and the
    // third gets firstHandle + 2. assignFilter reads handle 0 as no filter.
    return static_cast<double> (firstHandle) + static_cast<double> (sectionList.size() - 1);
}

template <typename T>
double EQBandExpression<T>::assignFilter (double bandValue, double handleValue) const
{
    // Band and handle are truncated toward zero; NaN and out-of-range values become the smallest
    // int and fail the checks.
    const int band = truncateToInt (bandValue);
    if (band < 0 || band >= numBands)
    {
        errorText = "filter: Invalid EQ band " + juce::String (band);
        return -1.0;
    }

    const int handle = truncateToInt (handleValue);
    // A zero handle leaves the band untouched and returns 0.
    if (handle == 0)
        return 0.0;
    // Computed in long long, so a handle equal to the smallest int cannot overflow the
    // subtraction.
    const long long index = static_cast<long long> (handle) - firstHandle;
    if (index < 0 || index >= static_cast<long long> (sectionList.size()))
    {
        errorText = "filter: Invalid filter handle " + juce::String (handle);
        return -1.0;
    }

    const ExpressionSection<T>& made = sectionList[static_cast<std::size_t> (index)];
    // Stability is checked before anything is written, so an unstable section leaves the band's
    // previous coefficients in place.
    if (! isUsableSection (made, rate))
    {
        errorText = "filter: unstable filter " + juce::String (handle);
        return -1.0;
    }

    const auto b = static_cast<std::size_t> (band);
    // The size check skips the write when the cascade has fewer sections than the band index
    // needs.
    if (targetSections != nullptr && b < targetSections->sections.size())
        targetSections->sections[b].setCoefficients (made.section);
    if (targetAnalogCopies != nullptr)
        (*targetAnalogCopies)[b] = made.analog;
    // Returns the band parameter as given, not the truncated band.
    return bandValue;
}

// ---- The walker

template <typename T>
double EQBandExpression<T>::stopEvaluation (const juce::String& message)
{
    // Once stopped is set, every walk call returns 0 without looking at its term.
    stopped = true;
    errorText = message;
    return 0.0;
}

template <typename T>
double EQBandExpression<T>::walk (const juce::Expression& term, int depth)
{
    if (stopped)
        return 0.0;

    // LevelGuard counts every active walk call, whatever the term, and undoes its step on any
    // return. depth counts only symbol and function steps.
    struct LevelGuard
    {
        int& level;
        explicit LevelGuard (int& l) noexcept : level (++l) {}
        ~LevelGuard() { --level; }
    } const guard (walkLevel);

    if (walkLevel > maxWalkLevels)
        return stopEvaluation ("Expression too deeply nested");

    switch (term.getType())
    {
        case juce::Expression::constantType:
            // Constants are the only terms that juce::Expression evaluates itself.
            return term.evaluate();
        case juce::Expression::symbolType:
            return walkSymbol (term, depth);
        case juce::Expression::functionType:
            return walkFunction (term, depth);
        case juce::Expression::operatorType:
            return walkOperator (term, depth);
    }
    return 0.0;
}

template <typename T>
double EQBandExpression<T>::walkSymbol (const juce::Expression& term, int depth)
{
    if (depth > maxRecursionDepth)
        return stopEvaluation ("Recursive symbol references");
    // Each symbol lookup goes one depth level deeper, so a chain of symbols is cut off at
    // maxRecursionDepth.
    return walk (getSymbolValue (term.getSymbolOrFunction()), depth + 1);
}

// Every parameter, first to last, before the function runs.
template <typename T>
double EQBandExpression<T>::walkFunction (const juce::Expression& term, int depth)
{
    if (depth > maxRecursionDepth)
        return stopEvaluation ("Recursive symbol references");

    const int count = term.getNumInputs();
    // Parameters share one stack. Nested calls push above base and shrink the stack back, so this
    // call's values are the count entries from base.
    const std::size_t base = parameterStack.size();
    for (int i = 0; i < count && ! stopped; ++i)
    {
        const double value = walk (term.getInput (i), depth + 1);
        parameterStack.push_back (value);
    }

    double result = 0.0;
    // The pointer is taken only after every push, since push_back may move the storage. A stopped
    // walk skips the function.
    if (! stopped)
        result =
            evaluateFunction (term.getSymbolOrFunction(), count > 0 ? parameterStack.data() + base : nullptr, count);
    parameterStack.resize (base);
    return result;
}

// Right operand before left; a dotted name has no scope to look in.
template <typename T>
double EQBandExpression<T>::walkOperator (const juce::Expression& term, int depth)
{
    const juce::String op = term.getSymbolOrFunction();

    if (op == ".")
    {
        if (depth > maxRecursionDepth)
            return stopEvaluation ("Recursive symbol references");
        // Dotted names are refused: the walk stops and reports the name before the dot.
        return stopEvaluation ("Unknown symbol: " + term.getInput (0).getSymbolOrFunction());
    }

    // A single input means a unary minus.
    if (term.getNumInputs() == 1)
        return -walk (term.getInput (0), depth);

    // The right operand is walked first, which fixes the order of set_ side effects: in "a +
    // set_a(2)" the set runs before a is read.
    const double right = walk (term.getInput (1), depth);
    const double left = walk (term.getInput (0), depth);
    if (stopped)
        return 0.0;

    switch (op[0])
    {
        case '+':
            return left + right;
        case '-':
            return left - right;
        case '*':
            return left * right;
        case '/':
            // Division by zero gives infinity or NaN instead of stopping the walk.
            return left / right;
        default:
            return 0.0;
    }
}

// Explicit instantiations for the two sample types, since the template bodies live only in this
// file.
template class EQBandExpression<S_Sample>;
template class EQBandExpression<double>;
}   // namespace lustre::dsp
