// The custom EQ model language: what expressions evaluate to, what they write into
// the bands, the error texts users see, and hostile texts from presets and state.

#include "engine/bands/EQBandExpression.h"
#include "engine/filters/FilterDesign.h"
#include "engine/primitives/Decibels.h"
#include "tests/engine/dsp_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace lustre::dsp;

namespace
{
// Frequencies are passed as hertz divided by this rate, and the symbols read them back in hertz:
// Nyquist evaluates to 176400 / 2 = 88200.
constexpr double rate = 176400.0;   // 44.1 kHz oversampled four times

// One band's values as the tests write them: a type index, a frequency in hertz and a gain in
// decibels. Harness::store converts them before passing them to the scope.
struct BandValues
{
    int type;
    double hertz;
    double decibels;
};

// LOW shelf at 100 Hz +6 dB, MID bell at 1 kHz -4 dB, HIGH shelf at 8 kHz +3 dB.
constexpr BandValues defaultBands[3] = { { 0, 100.0, 6.0 }, { 0, 1000.0, -4.0 }, { 0, 8000.0, 3.0 } };

// A scope with its band set's containers, designed the way computeBand does it:
// every band's values go to the scope, then the expression runs.
template <typename T>
struct Harness
{
    EQBandExpression<T> scope;
    // One section per band index 0 to 2. evaluateBand may overwrite any of them when the
    // expression calls filter, whichever band is being designed.
    BiquadCascade<T> sections { 3 };
    // Analog counterparts of the three sections. Each filter assignment writes them along with the
    // coefficients, and the tests compare both.
    std::array<AnalogSection, 3> analogCopies {};

    // All three default bands are stored before compiling, so suffixed symbols such as freq_1
    // resolve when a test designs only one band. A null text leaves compiling to the test.
    explicit Harness (const char* text = nullptr)
    {
        for (int b = 0; b < 3; ++b)
            store (b);
        if (text != nullptr)
        {
            // A compile failure fails the test and shows its text. takeError consumes that text,
            // so the rows then see only errors from evaluation.
            EXPECT_TRUE (scope.compile (text)) << scope.takeError();
        }
    }

    void store (int band, const BandValues& v)
    {
        // The frequency goes in as a fraction of the rate and the gain as a linear factor. LOW's
        // 100 Hz, +6 dB becomes 100 / 176400 and about 1.995. freq symbols read hertz again
        // (freq_1 gives 1000), while gain symbols stay linear (gain_0 gives db2lin(6)).
        scope.setCurrentBand (band, rate, v.type, v.hertz / rate, db2lin (v.decibels));
    }
    void store (int band) { store (band, defaultBands[band]); }

    double design (int band)
    {
        // Storing this band last makes it current, so band, freq and gain without a suffix refer
        // to it. The other bands keep what was last stored for them.
        store (band);
        // Returns the expression's value; any filter call inside has already written into sections
        // and analogCopies.
        return scope.evaluateBand (sections, analogCopies);
    }
};

// One row: the text, the band designed before evaluating, the expected value and the exact error
// text left afterwards (empty for none).
struct Case
{
    const char* text;
    int band;
    double value;
    std::string error;
};

const double nan = std::numeric_limits<double>::quiet_NaN();

// Writes open count times, then inner, then close count times. nested("abs(", 2, "-3", ")") gives
// abs(abs(-3)).
std::string nested (const char* open, int count, const char* inner, const char* close)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += open;
    s += inner;
    for (int i = 0; i < count; ++i)
        s += close;
    return s;
}

// 257 nested abs calls still evaluate to 3, while 258 are stopped with "Recursive symbol
// references". The evaluator's nesting limit therefore lies between the two.
const std::string abs257 = nested ("abs(", 257, "-3", ")");
const std::string abs258 = nested ("abs(", 258, "-3", ")");

// Expression -> value of the expression and the error text it leaves.
const Case cases[] = {
    // evaluation order: parameters first to last, right operand before left
    { "seq(set_a(1), set_a(2), a)", 0, 2.0, "Variable a redefinition (side effects!)" },
    { "a + set_a(3)", 0, 6.0, "" },
    { "b / set_b(4) + c * set_c(3) - -d * set_d(1)", 0, 11.0, "" },
    { "seq(set_a(1) - set_a(5), a)", 0, 1.0, "Variable a redefinition (side effects!)" },
    // symbols
    { "freq_1", 0, 1000.0, "" },
    { "freq_1", 2, 1000.0, "" },
    { "freq_x", 2, 100.0, "" },
    { "freq", 2, 8000.0, "" },
    { "gain_0", 1, db2lin (6.0), "" },
    { "freq_5", 0, 0.0, "Invalid band 5" },
    { "freq_99999999999", 0, 0.0, "Invalid band 2147483647" },
    { "a_b_c", 0, 0.0, "Invalid symbol format: a_b_c" },
    { "foo", 0, 0.0, "foo: symbol not found" },
    { "foo_1", 0, 0.0, "foo_1: symbol not found" },
    { "typeBell", 1, 1.0, "" },
    { "typeBell_0", 1, 0.0, "" },
    { "typeLowShelf", 0, 1.0, "" },
    { "typeLowShelf_0 + typeHighShelf_2 * 10 + typeBellNarrow_1 * 100", 1, 11.0, "" },
    { "band", 2, 2.0, "" },
    { "Nyquist", 0, 88200.0, "" },
    { "PI", 0, 3.141592653589793, "" },
    { "seq(set_freq(7), freq)", 0, 7.0, "" },
    { "a.b", 0, 0.0, "Unknown symbol: a" },
    // functions and their parameter counts
    { "pow(2)", 0, -1.0, "Unknown function: \"pow\"" },
    { "pow(2, 10)", 0, 1024.0, "" },
    { "Min(1, 2)", 0, -1.0, "Unknown function: \"Min\"" },
    { "filter(1)", 0, -1.0, "Unknown function: \"filter\"" },
    { "min()", 0, -1.0, "Unknown function: \"min\"" },
    { "min(3, -1, 2)", 0, -1.0, "" },
    { "max(3, -1, 2)", 0, 3.0, "" },
    { "and() + or() * 10", 0, 1.0, "" },
    { "and(1, 2, 0)", 0, 0.0, "" },
    { "or(0, 0, -1)", 0, 1.0, "" },
    { "not(0) + not(5) * 10", 0, 1.0, "" },
    { "in(3, 1, 2, 3)", 0, 1.0, "" },
    { "in(4, 1, 2, 3)", 0, 0.0, "" },
    { "if(0, 10, 1, 20, 30)", 0, 20.0, "" },
    { "if(0, 10, 0, 20, 30)", 0, 30.0, "" },
    { "if(0, 10)", 0, 10.0, "" },
    { "case(2, 1, 10, 2, 20, 99)", 0, 20.0, "" },
    { "case(5, 1, 10, 2, 20, 99)", 0, 99.0, "" },
    { "case(5, 1, 10)", 0, 10.0, "" },
    { "case(7)", 0, 7.0, "" },
    { "seq()", 0, 0.0, "" },
    { "greater(2, 1) + greater_equal(1, 1) + less(1, 2) + less_equal(2, 2) + eq(3, 3) + equal(3, 4) + not_equal(3, 4)",
      0, 6.0, "" },
    { "db2lin(20)", 0, 10.0, "" },
    { "lin2db(100)", 0, 40.0, "" },
    { "exp2(3) + sqrt(16) + abs(-2) + log10(1000)", 0, 17.0, "" },
    { "pwl(5, 0, 0, 10, 100)", 0, 50.0, "" },
    { "pwl(-1, 0, 0, 10, 100)", 0, 0.0, "" },
    { "pwl(20, 0, 0, 10, 100)", 0, 100.0, "" },
    { "pwl(5, 5, 1, 5, 2)", 0, 0.0, "" },
    { "pwl(15, 0, 0, 10, 100, 20, 0)", 0, 50.0, "" },
    { "pwl(1, 2)", 0, 0.0, "" },
    // not-a-number parameters (sqrt(-1))
    { "greater(sqrt(-1), 0) + less_equal(sqrt(-1), 0) + eq(sqrt(-1), sqrt(-1))", 0, 0.0, "" },
    { "not_equal(sqrt(-1), sqrt(-1)) + not(sqrt(-1)) * 10", 0, 1.0, "" },
    { "and(sqrt(-1)) + or(sqrt(-1)) + if(sqrt(-1), 5, 0)", 0, 7.0, "" },
    { "in(sqrt(-1), sqrt(-1)) + case(sqrt(-1), sqrt(-1), 10, 3)", 0, 3.0, "" },
    { "max(1, sqrt(-1), 3) + pwl(sqrt(-1), 0, 5, 1, 6)", 0, 3.0, "" },
    { "seq(set_m(min(sqrt(-1), 1)), not_equal(m, m))", 0, 1.0, "" },
    // filters
    { "filter(3, unity())", 0, -1.0, "filter: Invalid EQ band 3" },
    { "filter(0, 0)", 0, 0.0, "" },
    { "filter(0, 999)", 0, -1.0, "filter: Invalid filter handle 999" },
    { "filter(0, 1001)", 0, -1.0, "filter: Invalid filter handle 1001" },
    { "filter(0, -1000)", 0, -1.0, "filter: Invalid filter handle -1000" },
    { "filter(1e300, unity())", 0, -1.0, "filter: Invalid EQ band -2147483648" },
    { "filter(-0.5, unity())", 0, -0.5, "" },
    { "seq(unity(), unity(), peak(2, 1, 1000))", 0, 1002.0, "" },
    { "filter(0, biquad(1, 0, 0, 1, -1, 1, 1000))", 0, -1.0, "filter: unstable filter 1000" },
    // the machinery's own limit of nested evaluations
    { abs257.c_str(), 0, 3.0, "" },
    { abs258.c_str(), 0, 0.0, "Recursive symbol references" },
    // the last error wins; a stopping error ends the evaluation
    { "foo + bar", 0, 0.0, "foo: symbol not found" },
    { "seq(foo, a.b, set_x(1), bar)", 0, 0.0, "Unknown symbol: a" },
};

// Parameterised fixture over the cases table; it adds nothing to TestWithParam.
class ExpressionCases : public ::testing::TestWithParam<Case>
{
};

TEST_P (ExpressionCases, EvaluatesToValueAndErrorText)
{
    const Case& c = GetParam();
    // Compiles the row's text with all three default bands stored.
    Harness<double> h (c.text);
    // Designs the row's band so band-relative symbols refer to it. For example, the row freq with
    // band 2 reads HIGH's 8000.
    const double value = h.design (c.band);
    // A NaN expected value leaves the value unchecked; only the error text is compared then.
    if (! std::isnan (c.value))
    {
        // Tolerance is relative, 1e-12 times the expected value, with an absolute floor of 1e-12.
        // Expected 1024 allows 1.024e-9.
        EXPECT_NEAR (value, c.value, 1e-12 * std::max (1.0, std::abs (c.value))) << c.text;
    }
    // Only the last error of an evaluation survives. In foo + bar the right operand bar runs
    // first, so foo's error overwrites it.
    EXPECT_EQ (h.scope.takeError().toStdString(), c.error) << c.text;
    EXPECT_EQ (h.scope.takeError(), juce::String()) << "the error text is taken once";
}

INSTANTIATE_TEST_SUITE_P (Table, ExpressionCases, ::testing::ValuesIn (cases));
}   // namespace

namespace
{
// Magnitude of the analog bell prototype at ratio times its centre, with A the square root of the
// gain.
double analogBellMagnitude (double gain, double q, double ratio)
{
    // |H(j r)| of (s^2 + s A/Q + 1) / (s^2 + s/(A Q) + 1) at r times the centre.
    const double a = std::sqrt (gain);
    // At ratio 1 the real parts vanish and the quotient becomes A*A = gain. For gain 4 and Q 1
    // that is hypot(0, 2) / hypot(0, 0.5) = 4.
    const double real = 1.0 - ratio * ratio;
    return std::hypot (real, ratio * a / q) / std::hypot (real, ratio / (a * q));
}

// Copies the coefficients into a double biquad and takes the DFT of its 32768-sample impulse
// response at f, in cycles per sample. This measures S_Sample sections the same way as double
// ones.
template <typename T>
double measuredGain (const Biquad<T>& section, double f)
{
    Biquad<double> probe;
    probe.setCoefficients (section);
    return dsptest::dftAt (dsptest::impulseResponse (probe, 32768), f).magnitude();
}

// Exact comparison of all six coefficients. It is used where identical computations must give
// identical bits, or where nothing may have been written.
bool sameCoefficients (const Biquad<double>& a, const Biquad<double>& b)
{
    return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a0 == b.a0 && a.a1 == b.a1 && a.a2 == b.a2;
}

// Converts a section of either sample type to double so sameCoefficients can compare across types.
template <typename T>
Biquad<double> coefficientsOf (const Biquad<T>& section)
{
    Biquad<double> c;
    c.setCoefficients (section);
    return c;
}

// Every band gets some design of its own before the custom model runs.
template <typename T>
void designBuiltIn (Harness<T>& h)
{
    // Gives each band a Q 1.3 bell at its default frequency and gain, so later checks can tell a
    // kept design from a rewritten or identity one.
    for (int b = 0; b < 3; ++b)
    {
        const BandValues& v = defaultBands[b];
        designBell (db2lin (v.decibels), 1.3, v.hertz / rate, rate, h.sections.sections[static_cast<std::size_t> (b)],
                    h.analogCopies[static_cast<std::size_t> (b)]);
    }
}
}   // namespace

template <typename T>
class BandDesigns : public ::testing::Test
{
};
using SampleTypes = ::testing::Types<double, S_Sample>;
// Every typed test runs once with double and once with S_Sample.
TYPED_TEST_SUITE (BandDesigns, SampleTypes);

TYPED_TEST (BandDesigns, PeakOnEveryBandIsABellWithThatQ)
{
    // Each band gets a Q 0.7 bell at its own gain and frequency. filter returns its band argument
    // on success (row filter(-0.5, unity()) gives -0.5), so design(b) yields b.
    Harness<TypeParam> h ("filter(band, peak(gain, 0.7, freq))");
    for (int b = 0; b < 3; ++b)
        EXPECT_EQ (h.design (b), b);
    EXPECT_EQ (h.scope.takeError(), juce::String());

    for (int b = 0; b < 3; ++b)
    {
        const BandValues& v = defaultBands[b];
        const double gain = db2lin (v.decibels);
        const double f0 = v.hertz / rate;
        const auto& section = h.sections.sections[static_cast<std::size_t> (b)];
        const AnalogSection& analog = h.analogCopies[static_cast<std::size_t> (b)];

        // At the centre frequency the digital bell must reach the linear gain, about 1.995 for
        // LOW's +6 dB.
        EXPECT_NEAR (measuredGain (section, f0), gain, 1e-9) << "band " << b;
        // The analog copy is checked at the same centre, given in radians per second.
        EXPECT_NEAR (analog.response (2.0 * dsptest::pi * v.hertz).magnitude(), gain, 1e-12);
        // The digital bell follows the analog one closely an octave up (Q 1 would
        // be half a decibel or more away here).
        const double twiceCentre = analogBellMagnitude (gain, 0.7, 2.0);
        EXPECT_NEAR (analog.response (2.0 * dsptest::pi * 2.0 * v.hertz).magnitude(), twiceCentre, 1e-12);
        // The digital section, measured by DFT, stays within 0.05 dB of the analog magnitude an
        // octave above the centre.
        EXPECT_NEAR (dsptest::magnitudeDb (measuredGain (section, 2.0 * f0)), dsptest::magnitudeDb (twiceCentre), 0.05)
            << "band " << b;
    }
}

TEST (BandDesigns, BothSampleTypesDesignTheSameCoefficients)
{
    // A single evaluation assigns a different prototype to each band, because every filter call
    // names its band explicitly.
    const char* text =
        "seq(filter(0, lowshelf(gain_0, 0.6, freq_0)), filter(1, parallel(1, 2, 1, 1, 0, 1, 1, 3, 500, 2000)),"
        " filter(2, highshelf(gain_2, 0.5, freq_2)))";
    Harness<double> mono (text);
    Harness<S_Sample> stereo (text);
    // Designing band 1 runs the whole seq, which writes all three bands.
    mono.design (1);
    stereo.design (1);
    for (std::size_t b = 0; b < 3; ++b)
    {
        // The S_Sample sections, converted to double, must match the double ones bit for bit.
        // Their analog copies must match too, and no band may be left as the identity.
        EXPECT_TRUE (sameCoefficients (coefficientsOf (mono.sections.sections[b]),
                                       coefficientsOf (stereo.sections.sections[b])));
        EXPECT_TRUE (mono.analogCopies[b] == stereo.analogCopies[b]);
        EXPECT_FALSE (mono.sections.sections[b].isIdentity());
    }
}

TEST (BandDesigns, ParallelIsTheSumOfItsTwoFirstOrderSections)
{
    // The expression's arguments line up with the prototypes below: (1, 0, 1, 1) with 300 and (0,
    // 1, 1, 1) with 3000.
    Harness<double> h ("filter(0, parallel(1, 0, 1, 1, 0, 1, 1, 1, 300, 3000))");
    h.design (0);
    // A low-pass at 3 kHz plus a high-pass at 300 Hz: measured against the sum of
    // the two first-order designs run side by side.
    FirstOrderFilter<double> a, b;
    AnalogFirstOrder analogA, analogB;
    designFirstOrderFromPrototype (AnalogFirstOrder (1, 0, 1, 1), 300.0 / rate, rate, a, analogA);
    designFirstOrderFromPrototype (AnalogFirstOrder (0, 1, 1, 1), 3000.0 / rate, rate, b, analogB);
    const auto ha = dsptest::impulseResponse (a, 32768);
    const auto hb = dsptest::impulseResponse (b, 32768);
    const auto hsum = dsptest::impulseResponse (h.sections.sections[0], 32768);
    // The response of the parallel section must equal the sum of the two separate impulse
    // responses, compared over the first 64 samples.
    for (std::size_t n = 0; n < 64; ++n)
        EXPECT_NEAR (hsum[n], ha[n] + hb[n], 1e-12) << n;
    // The analog copy must equal parallelFirstOrder of the two analog prototypes that were
    // designed.
    const AnalogSection expected = parallelFirstOrder (analogA, analogB);
    EXPECT_TRUE (h.analogCopies[0] == expected);
}

TEST (BandDesigns, WithoutFilterEveryBandKeepsItsDesign)
{
    // The expression makes a filter handle and multiplies it but never calls filter, so no section
    // or analog copy may change.
    Harness<double> h ("seq(set_x(peak(2, 1, 1000)), unity(), x * 2)");
    designBuiltIn (h);
    const auto before = h.sections.sections;
    const auto analogBefore = h.analogCopies;
    for (int b = 0; b < 3; ++b)
        h.design (b);
    for (std::size_t b = 0; b < 3; ++b)
    {
        EXPECT_TRUE (sameCoefficients (h.sections.sections[b], before[b]));
        EXPECT_TRUE (h.analogCopies[b] == analogBefore[b]);
    }
}

TEST (BandDesigns, FilterWritesCoefficientsAndKeepsTheRunningState)
{
    // For band 0 the target is 2 - 0 = 2, so designing LOW rewrites HIGH.
    Harness<double> h ("filter(2 - band, peak(4, 2, 5000))");
    auto& high = h.sections.sections[2];
    // Two input samples give HIGH a nonzero delay state, which shows the assignment rewrites only
    // coefficients.
    high.tick (1.0);
    high.tick (0.5);
    const double x1 = high.x1, y1 = high.y1;
    h.design (0);   // LOW writes HIGH: any band may be assigned
    Biquad<double> expected;
    AnalogSection expectedAnalog;
    designBell (4.0, 2.0, 5000.0 / rate, rate, expected, expectedAnalog);
    EXPECT_TRUE (sameCoefficients (high, expected));
    EXPECT_TRUE (h.analogCopies[2] == expectedAnalog);
    EXPECT_EQ (high.x1, x1);
    EXPECT_EQ (high.y1, y1);
    // LOW itself was never written and keeps its initial identity.
    EXPECT_TRUE (h.sections.sections[0].isIdentity());
}

TEST (BandDesigns, IfEvaluatesEveryBranchSoTheLastAssignmentWins)
{
    // Parameters run first to last, so filter(band, unity()) in the final argument writes after
    // the peak, whatever the condition.
    Harness<double> h ("if(greater(gain, 1), filter(band, peak(gain, 1, freq)), filter(band, unity()))");
    designBuiltIn (h);
    h.design (0);   // LOW boosts: the condition holds, but the unity branch runs last
    EXPECT_TRUE (h.sections.sections[0].isIdentity());
    EXPECT_TRUE (h.analogCopies[0] == AnalogSection());
}

TEST (BandDesigns, TruncatedBandAndHandlesOfEarlierEvaluations)
{
    // Band -0.5 truncates to 0, so the bell goes to LOW while the call returns its argument -0.5
    // unchanged.
    Harness<double> h ("filter(-0.5, peak(2, 1, 1000))");
    EXPECT_EQ (h.design (1), -0.5);
    EXPECT_FALSE (h.sections.sections[0].isIdentity());

    // A handle names a section of its own evaluation only.
    ASSERT_TRUE (h.scope.compile ("unity()"));
    // A bare unity() returns its handle, 1000 for the first of an evaluation. This matches the row
    // where a third handle gives 1002.
    EXPECT_EQ (h.design (0), 1000.0);
    ASSERT_TRUE (h.scope.compile ("filter(0, 1000)"));
    const auto before = h.sections.sections[0];
    // Handle 1000 belonged to the earlier evaluation. filter refuses it, returns -1 and leaves
    // LOW's coefficients as they were.
    EXPECT_EQ (h.design (0), -1.0);
    EXPECT_EQ (h.scope.takeError(), "filter: Invalid filter handle 1000");
    EXPECT_TRUE (sameCoefficients (h.sections.sections[0], before));
}

TEST (BandDesigns, SymbolsSeeTheLastDesignedValuesOfEveryBand)
{
    Harness<double> h ("seq(set_f(freq_2), filter(band, peak(2, 1, f)))");
    // HIGH is stored as 4000 Hz after construction; design(0) stores only LOW, so freq_2 reads
    // 4000.
    h.store (2, { 1, 4000.0, 2.0 });
    h.design (0);
    Biquad<double> expected;
    AnalogSection analog;
    designBell (2.0, 1.0, 4000.0 / rate, rate, expected, analog);
    EXPECT_TRUE (sameCoefficients (h.sections.sections[0], expected));

    // The MID band counts as a bell whatever its type; typeBellNarrow needs type 1.
    ASSERT_TRUE (h.scope.compile ("typeBell * 10 + typeBellNarrow"));
    h.store (1, { 0, 1000.0, 0.0 });
    // MID with type 0: typeBell is 1 and typeBellNarrow 0, giving 10. With type 1 both are 1,
    // giving 11.
    EXPECT_EQ (h.scope.evaluateBand (h.sections, h.analogCopies), 10.0);
    h.store (1, { 1, 1000.0, 0.0 });
    EXPECT_EQ (h.scope.evaluateBand (h.sections, h.analogCopies), 11.0);
    // Indices outside the bands are not stored.
    h.scope.setCurrentBand (7, rate, 1, 0.1, 3.0);
    EXPECT_EQ (h.scope.getCurrentBand(), 1);
}

TEST (BandExpressionCompile, ParseErrorsReportTheParserMessage)
{
    Harness<double> h ("filter(band, unity())");
    // A trailing operator fails with the parser's message prefixed by "parse error: ".
    EXPECT_FALSE (h.scope.compile ("1 +"));
    EXPECT_EQ (h.scope.takeError(), "parse error: Expected expression after \"+\"");
    EXPECT_FALSE (h.scope.compile ("peak(1, 2"));
    EXPECT_TRUE (h.scope.takeError().startsWith ("parse error: "));

    // What a failed compile leaves behind evaluates to 0 and designs nothing.
    designBuiltIn (h);
    const auto before = h.sections.sections;
    EXPECT_EQ (h.design (0), 0.0);
    EXPECT_TRUE (sameCoefficients (h.sections.sections[0], before[0]));
    EXPECT_EQ (h.scope.takeError(), juce::String());
}

TEST (BandExpressionCompile, ACompileErrorLastsUntilTakenOrTheNextEvaluation)
{
    Harness<double> h;
    EXPECT_FALSE (h.scope.compile ("("));
    EXPECT_TRUE (h.scope.compile ("band"));   // a good compile leaves the text alone
    // The evaluation drops the error the failed compile left, so there is nothing to take
    // afterwards.
    h.design (0);
    EXPECT_EQ (h.scope.takeError(), juce::String());
}

TEST (BandExpressionCopy, CopySharesTheExpressionButNotItsErrors)
{
    // foo is unknown, so the evaluation leaves an error; the filter call after it still designs
    // the current band.
    Harness<double> source ("seq(foo, filter(band, peak(gain, 2, freq)))");
    source.store (1, { 0, 2500.0, 5.0 });
    Harness<double> copy;
    // copyFrom takes the compiled expression along with the rate, current band and stored band
    // entries. MID, stored last at 2500 Hz and +5 dB, is the copy's current band.
    copy.scope.copyFrom (source.scope);
    EXPECT_EQ (copy.scope.getCurrentBand(), 1);
    EXPECT_EQ (copy.scope.getRate(), rate);
    EXPECT_EQ (copy.scope.getBandEntry (1).gain, db2lin (5.0));

    copy.scope.evaluateBand (copy.sections, copy.analogCopies);
    Biquad<double> expected;
    AnalogSection analog;
    designBell (db2lin (5.0), 2.0, 2500.0 / rate, rate, expected, analog);
    EXPECT_TRUE (sameCoefficients (copy.sections.sections[1], expected));
    // The error belongs to the evaluating copy only; the source never evaluated and has none.
    EXPECT_EQ (copy.scope.takeError(), "foo: symbol not found");
    EXPECT_EQ (source.scope.takeError(), juce::String());
}

// ---- Texts from presets, state chunks and pasted state codes

namespace
{
// Concatenates piece count times, reserving the whole length first.
std::string repeated (const std::string& piece, int count)
{
    std::string s;
    s.reserve (piece.size() * static_cast<std::size_t> (count));
    for (int i = 0; i < count; ++i)
        s += piece;
    return s;
}

// Ones joined by plus signs: sumOf(3) is 1+1+1.
std::string sumOf (int terms) { return "1" + repeated ("+1", terms - 1); }

// The text, whether compile must accept it, and the error expected from compile when refused or
// from the evaluations when accepted.
struct HostileCase
{
    std::string text;
    bool compiles;
    std::string error;
};

// Texts past the parser's length or depth limits are refused at compile time. Accepted ones
// evaluate, or stop with an error, or have filter refuse an unstable design or a band or handle
// that converts to -2147483648. 298 parentheses plus the filter and unity calls make 300 levels,
// the deepest accepted; one more is refused.
std::vector<HostileCase> hostileCases()
{
    return {
        { "filter(0, unity()) + " + repeated ("1 + ", 25000) + "1", false, "parse error: expression too long" },
        { sumOf (100000), false, "parse error: expression too long" },
        { nested ("(", 10000, "1", ")"), false, "parse error: expression too long" },
        { nested ("(", 4000, "1", ")"), false, "parse error: expression too deeply nested" },
        { nested ("abs(", 1000, "1", ")"), false, "parse error: expression too deeply nested" },
        { repeated ("-", 8000) + "1", false, "parse error: expression too deeply nested" },
        { repeated ("-(", 200) + "1" + repeated (")", 200), false, "parse error: expression too deeply nested" },
        { nested ("(", 298, "filter(0, unity())", ")"), true, "" },   // 300 deep with the two calls
        { nested ("(", 299, "filter(0, unity())", ")"), false, "parse error: expression too deeply nested" },
        // Each dot of a dotted name, and a unary sign until its operand (a call's
        // parentheses included) ends, is a level as well.
        { "a" + repeated (".a", 4095), false, "parse error: expression too deeply nested" },
        { repeated (repeated ("-", 250) + "a(", 32) + "1" + repeated (")", 32), false,
          "parse error: expression too deeply nested" },
        { repeated ("-@a (", 151) + "1" + repeated (")", 151), false, "parse error: expression too deeply nested" },
        { repeated ("-a.b(", 100) + "1" + repeated (")", 100), true, "Unknown symbol: a" },
        { "seq(" + repeated ("1-", 400) + "1, filter(0, unity()))", true, "" },
        { "seq(" + repeated ("(1)+", 300) + "1, filter(0, unity()))", true, "" },
        // Within the length limit, but deeper than the walker goes: it stops before
        // reaching the filter, which as the leftmost operand would run last.
        { "filter(0, unity()) + " + sumOf (600), true, "Expression too deeply nested" },
        { sumOf (4000), true, "Expression too deeply nested" },
        { "filter(0, biquad(1, 0, 0, 1, -1, 1, 1000))", true, "filter: unstable filter 1000" },
        { "filter(0, biquad(1, 2, 3, 0, 0, 0, 1000))", true, "filter: unstable filter 1000" },
        { "filter(0, biquad(1, 2, 3, 1, 0, 1, 1000))", true, "filter: unstable filter 1000" },
        { "filter(0, biquad(1, 2, 3, 1, 1, -1, 1000))", true, "filter: unstable filter 1000" },
        { "filter(0, parallel(1, 2, 1, -1, 1, 2, 1, 1, 100, 200))", true, "filter: unstable filter 1000" },
        { "filter(0, peak(2, 1, 0))", true, "filter: unstable filter 1000" },
        { "filter(0, biquad(1e308, 1e308, 1e308, 1e-308, 1e-308, 1e-308, 1000))", true,
          "filter: unstable filter 1000" },
        { "filter(0, lowshelf(1e300, 1e-300, 1000))", true, "filter: unstable filter 1000" },
        { "filter(0, peak(sqrt(-1), 1, 1000))", true, "filter: unstable filter 1000" },
        { "filter(sqrt(-1), unity())", true, "filter: Invalid EQ band -2147483648" },
        { "filter(0, 1e300)", true, "filter: Invalid filter handle -2147483648" },
    };
}

// Compiles and evaluates one hostile text for every band of a designed set; the
// bands keep their designs and still run to finite output.
void checkHostile (const HostileCase& c)
{
    // Every band first gets a bell at its own values, so any later change shows.
    Harness<double> h ("filter(band, peak(gain, 0.7, freq))");
    for (int b = 0; b < 3; ++b)
        h.design (b);
    const auto before = h.sections.sections;
    const auto analogBefore = h.analogCopies;

    // Only the first 60 characters label a failure, since some texts run to hundreds of thousands.
    EXPECT_EQ (h.scope.compile (juce::String (c.text)), c.compiles) << c.text.substr (0, 60);
    if (! c.compiles)
    {
        EXPECT_EQ (h.scope.takeError().toStdString(), c.error) << c.text.substr (0, 60);
    }

    for (int b = 0; b < 3; ++b)
        h.design (b);
    if (c.compiles)
    {
        EXPECT_EQ (h.scope.takeError().toStdString(), c.error) << c.text.substr (0, 60);
    }

    // Only accepted texts without an error write anything, and each of those ends with filter(0,
    // unity()), leaving LOW as the identity.
    const bool writesIdentity = c.compiles && c.error.empty();
    for (std::size_t b = 0; b < 3; ++b)
    {
        if (! (writesIdentity && b == 0))
        {
            EXPECT_TRUE (sameCoefficients (h.sections.sections[b], before[b])) << c.text.substr (0, 60);
            EXPECT_TRUE (h.analogCopies[b] == analogBefore[b]);
        }
        // A copy runs 4096 noise samples, so kept and rewritten designs are shown to give finite
        // output without touching the harness's own state.
        auto section = h.sections.sections[b];
        for (double x : dsptest::noise (4096))
            ASSERT_TRUE (std::isfinite (section.tick (x)));
    }
    if (writesIdentity)
    {
        EXPECT_TRUE (h.sections.sections[0].isIdentity());
    }
}

// The evaluation may run on an audio thread, whose stack can be small.
class SmallStackThread : public juce::Thread
{
public:
    // The second juce::Thread argument is the stack size; work runs once on that thread.
    explicit SmallStackThread (std::function<void()> work)
        : juce::Thread ("expression", stackBytes), job (std::move (work))
    {
    }
    void run() override { job(); }

#if defined(__SANITIZE_ADDRESS__)
    static constexpr size_t stackBytes = 4 * 1024 * 1024;   // sanitized frames are several times larger
#else
    static constexpr size_t stackBytes = 512 * 1024;
#endif

private:
    std::function<void()> job;
};
}   // namespace

TEST (HostileExpressions, AreRefusedOrStoppedAndLeaveTheBandsAlone)
{
    for (const HostileCase& c : hostileCases())
        checkHostile (c);
}

TEST (HostileExpressions, WorstAcceptedTextsFitASmallThreadStack)
{
    // Counts texts finished on the small stack; 7 means the loop got through all of them.
    std::atomic<int> evaluated { 0 };
    SmallStackThread thread (
        [&evaluated]
        {
            const std::string texts[] = {
                sumOf (4096),   // longest chain of the length limit
                nested ("(", 300, "1", ")"),   // deepest nesting the parser is given
                nested ("abs(", 257, "1", ")"),   // deepest nesting the walker evaluates
                repeated ("-(", 150) + "1" + repeated (")", 150),   // signs and parentheses together
                "a" + repeated (".a", 300),   // the longest dotted name
                repeated ("-a.b(", 100) + "1" + repeated (")", 100),   // signs, dots and calls together
                repeated ("1-(", 300) + "1" + repeated (")", 300),   // binary signs before parentheses
            };
            for (const auto& text : texts)
            {
                Harness<double> h;
                // The compile result is ignored: what counts is that compiling and evaluating
                // return on this stack.
                h.scope.compile (juce::String (text));
                h.design (0);
                evaluated += 1;
            }
        });
    thread.startThread();
    // The thread gets twenty seconds to finish; a timeout fails the test.
    ASSERT_TRUE (thread.waitForThreadToExit (20000));
    EXPECT_EQ (evaluated.load(), 7);
}
