/*
 * Checks that the sections' ways of running a block (process into another buffer or in place,
 * advance for state only, and tick per sample) give the same bits and leave the same state, for
 * mono doubles and stereo samples alike. It also pins down how sections copy: coefficients come
 * along and running state starts at zero, while setCoefficients keeps the state. It checks how
 * BiquadCascade chains, resets and resizes its sections, and that each section's analytic response
 * equals the DFT of its own impulse response. sampleBiquads feeds the same designs to several
 * tests, and exact agreement is checked with sameBits rather than a tolerance.
 */
#include "engine/filters/FilterDesign.h"
#include "engine/filters/FilterSections.h"
#include "engine/primitives/Decibels.h"
#include "tests/engine/dsp_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace lustre::dsp;

namespace
{
using dsptest::sameBits;

// A handful of real designs, so the run forms are exercised on every kind of
// coefficient set the engine produces.
struct NamedBiquad
{
    // Printed with every failure message so a mismatch names the design that caused it.
    std::string name;
    Biquad<double> section;
};

// Seven coefficient sets at 48 kHz: three made by design functions that also fill an
// AnalogSection, three returned directly by their designers, and a default-constructed section,
// which the identity test below shows answers 1 at every point. Frequencies go in as a fraction of
// the rate, for example 1000 / 48000 ≈ 0.0208.
std::vector<NamedBiquad> sampleBiquads()
{
    Biquad<double> bell, lowShelf, highShelf;
    AnalogSection analog;
    // Gains go in as linear factors, so +9 dB enters as db2lin (9.0) ≈ 2.82.
    designBell (db2lin (9.0), 1.4, 1000.0 / 48000.0, 48000.0, bell, analog);
    designLowShelf (db2lin (-6.0), 0.7, 120.0 / 48000.0, 48000.0, lowShelf, analog);
    designHighShelf (db2lin (4.0), 0.9, 6000.0 / 48000.0, 48000.0, highShelf, analog);
    return {
        { "bell", bell },
        { "lowShelf", lowShelf },
        { "highShelf", highShelf },
        { "lowPass2", designLowPass2 (0.01) },
        { "highPass2", designHighPass2 (0.02, 0.7) },
        { "lowPassBilinear", designLowPassBilinear (0.1, 0.72) },
        { "identity", Biquad<double>() },
    };
}

// Three stereo sections and one mono section get the same coefficients. The block form must match
// the per-sample form in both lanes, the left lane must match the mono double section, and
// in-place processing must match processing into a separate buffer.
TEST (BiquadRunForms, ProcessEqualsALoopOfTickOnBothSampleTypes)
{
    const auto input = dsptest::stereoNoise (40);
    for (const auto& named : sampleBiquads())
    {
        Biquad<S_Sample> blockwise, samplewise, inPlace;
        blockwise.setCoefficients (named.section);
        samplewise.setCoefficients (named.section);
        inPlace.setCoefficients (named.section);
        Biquad<double> mono;
        mono.setCoefficients (named.section);

        std::vector<S_Sample> out (input.size());
        // The 40 samples are split as 17 + 23, so the second call has to continue from the state
        // the first left behind; a block form that restarted its history would differ from sample
        // 17 on.
        blockwise.process (input.data(), out.data(), 17);
        blockwise.process (input.data() + 17, out.data() + 17, 23);
        std::vector<S_Sample> overwritten = input;
        // Input and output are the same buffer here, so the loop must read each sample before it
        // overwrites it.
        inPlace.process (overwritten.data(), overwritten.data(), 40);
        for (std::size_t i = 0; i < input.size(); ++i)
        {
            const S_Sample expected = samplewise.tick (input[i]);
            // The mono section sees only the left lane; sameBits against the stereo left lane
            // shows the per-lane arithmetic is the scalar arithmetic.
            const double monoOut = mono.tick (input[i].left());
            EXPECT_TRUE (sameBits (out[i].left(), expected.left())) << named.name << " " << i;
            EXPECT_TRUE (sameBits (out[i].right(), expected.right())) << named.name << " " << i;
            EXPECT_TRUE (sameBits (out[i].left(), monoOut)) << named.name << " lane vs mono " << i;
            EXPECT_EQ (overwritten[i], out[i]) << named.name << " in place " << i;
        }
        // After all 40 samples the stored state must agree too, not just the outputs; one member
        // per lane is sampled.
        EXPECT_TRUE (sameBits (blockwise.y1.right(), samplewise.y1.right())) << named.name;
        EXPECT_TRUE (sameBits (blockwise.x2.left(), samplewise.x2.left())) << named.name;
    }
}

// advance runs the recursion over a const block: the block must come out unchanged, and all four
// state members must match those left by process on the same input.
TEST (BiquadRunForms, AdvanceLeavesTheBlockAndEndsInTheSameState)
{
    const auto input = dsptest::stereoNoise (32);
    for (const auto& named : sampleBiquads())
    {
        Biquad<S_Sample> processed, advanced;
        processed.setCoefficients (named.section);
        advanced.setCoefficients (named.section);
        std::vector<S_Sample> scratch (input.size());
        processed.process (input.data(), scratch.data(), 32);
        // A separate copy goes to advance, so any write into the block would show against the
        // untouched input.
        const std::vector<S_Sample> block = input;
        advanced.advance (block.data(), 32);
        for (std::size_t i = 0; i < block.size(); ++i)
            EXPECT_EQ (block[i], input[i]);
        // Each pair holds the processed and the advanced value of one state member; both lanes of
        // each are compared.
        for (auto [p, a] : { std::pair { processed.x1, advanced.x1 },
                             { processed.x2, advanced.x2 },
                             { processed.y1, advanced.y1 },
                             { processed.y2, advanced.y2 } })
        {
            EXPECT_TRUE (sameBits (p.left(), a.left())) << named.name;
            EXPECT_TRUE (sameBits (p.right(), a.right())) << named.name;
        }
    }
}

// With a count of 0, neither form may write the sample or touch the state; tick (1.0) first makes
// y1 nonzero, so a state change would be visible.
TEST (BiquadRunForms, ACountOfZeroChangesNothing)
{
    Biquad<double> section (0.5, 0.2, 0.1, 0.3, -0.2);
    section.tick (1.0);
    const double y1 = section.y1;
    double sample = 7.0;
    section.process (&sample, &sample, 0);
    section.advance (&sample, 0);
    EXPECT_EQ (sample, 7.0);
    EXPECT_EQ (section.y1, y1);
}

// Covers a first-order low-pass and two high-passes, one at the very low cutoff 0.001 and one at
// 0.3. All three run forms must agree on output bits and on both state members x1 and y1.
TEST (FirstOrderRunForms, ProcessAdvanceAndTickAgree)
{
    const auto input = dsptest::noise (24);
    for (const auto& design : { designLowPass1 (0.05), designHighPass1 (0.001), designHighPass1 (0.3) })
    {
        FirstOrderFilter<double> blockwise (design), samplewise (design), advanced (design);
        std::vector<double> out (input.size());
        blockwise.process (input.data(), out.data(), 24);
        advanced.advance (input.data(), 24);
        for (std::size_t i = 0; i < input.size(); ++i)
            EXPECT_TRUE (sameBits (out[i], samplewise.tick (input[i])));
        EXPECT_EQ (blockwise.y1, samplewise.y1);
        EXPECT_EQ (advanced.y1, samplewise.y1);
        EXPECT_EQ (advanced.x1, samplewise.x1);
    }
}

// Copy construction and copy assignment take the coefficients but leave x1 and y1 at zero, even
// from a running source; setCoefficients, by contrast, leaves the running state alone.
TEST (SectionCopies, CopiesTakeCoefficientsAndStartSilent)
{
    // Five coefficient values; the checks below read the first as b0, the second as b1 and the
    // last as a2.
    Biquad<S_Sample> running (0.5, 0.1, 0.2, 0.3, -0.1);
    running.tick (S_Sample (1.0, -1.0));
    const Biquad<S_Sample> copy (running);
    EXPECT_EQ (copy.b0, 0.5);
    EXPECT_EQ (copy.a2, -0.1);
    EXPECT_EQ (copy.y1, S_Sample (0.0));
    EXPECT_EQ (copy.x1, S_Sample (0.0));

    Biquad<S_Sample> assigned;
    // The target gets nonzero state first, so the check after assignment shows that assignment
    // clears it rather than keeping the target's own state.
    assigned.tick (S_Sample (3.0));
    assigned = running;
    EXPECT_EQ (assigned.b1, 0.1);
    EXPECT_EQ (assigned.x1, S_Sample (0.0));

    // Redesigning through setCoefficients keeps the running state.
    Biquad<S_Sample> redesigned = running;
    redesigned.tick (S_Sample (2.0));
    redesigned.setCoefficients (designLowPass2 (0.1));
    EXPECT_EQ (redesigned.x1, S_Sample (2.0));
    EXPECT_EQ (redesigned.b0, designLowPass2 (0.1).b0);
}

// Three sections in one cascade must give the same bits as three separate sections ticked one
// after another in the same order. reset must zero each section's state while keeping its
// coefficients.
TEST (BiquadCascadeSections, RunsSectionsInOrderAndResets)
{
    BiquadCascade<double> cascade (3);
    const auto designs = sampleBiquads();
    for (int i = 0; i < 3; ++i)
        cascade.sections[static_cast<std::size_t> (i)].setCoefficients (designs[static_cast<std::size_t> (i)].section);

    std::vector<Biquad<double>> separate;
    for (int i = 0; i < 3; ++i)
        separate.push_back (designs[static_cast<std::size_t> (i)].section);

    const auto input = dsptest::noise (32);
    std::vector<double> out (32);
    cascade.process (input.data(), out.data(), 32);
    for (std::size_t i = 0; i < input.size(); ++i)
    {
        double y = input[i];
        for (auto& s : separate)
            y = s.tick (y);
        EXPECT_TRUE (sameBits (out[i], y)) << i;
    }

    cascade.reset();
    for (const auto& s : cascade.sections)
    {
        EXPECT_EQ (s.x1, 0.0);
        EXPECT_EQ (s.x2, 0.0);
        EXPECT_EQ (s.y1, 0.0);
        EXPECT_EQ (s.y2, 0.0);
        // The first three sample designs each have a nonzero b0, so this shows the coefficients
        // survived the reset.
        EXPECT_NE (s.b0, 0.0);   // coefficients stay
    }
}

// setFourSections makes the cascade exactly four sections. Existing sections keep coefficients and
// running state, new ones are identity sections with zero state, and a longer cascade is cut to
// four.
TEST (BiquadCascadeSections, SetFourSectionsKeepsRunningSectionsAndAddsIdentities)
{
    BiquadCascade<double> cascade (3);
    // Only section 0 is given a non-identity response, so after 8 noise samples its y1 is nonzero
    // state that must survive the resize.
    cascade.sections[0] = Biquad<double> (0.5, 0.0, 0.0, 0.5, 0.0);
    const auto input = dsptest::noise (8);
    std::vector<double> out (8);
    cascade.process (input.data(), out.data(), 8);
    const double runningState = cascade.sections[0].y1;

    cascade.setFourSections();
    ASSERT_EQ (cascade.count, 4);
    ASSERT_EQ (cascade.sections.size(), 4u);
    EXPECT_EQ (cascade.sections[0].y1, runningState);
    EXPECT_EQ (cascade.sections[0].b0, 0.5);
    EXPECT_TRUE (cascade.sections[3].isIdentity());
    EXPECT_EQ (cascade.sections[3].y1, 0.0);

    // Six sections with state in the sixth: after the call only four remain, so the sixth and its
    // state are gone.
    BiquadCascade<double> longer (6);
    longer.sections[5].tick (1.0);
    longer.setFourSections();
    EXPECT_EQ (longer.sections.size(), 4u);
}

// ---------------------------------------------------------------------------
// Responses: the analytic response of a section must be the spectrum of what
// it actually does to an impulse (catches sign and z-convention slips).

TEST (SectionResponses, DigitalResponseEqualsTheImpulseResponseSpectrum)
{
    const double rate = 48000.0;
    // Runs from 0 Hz through 24 kHz, half the rate, to 30 kHz above it, covering both band edges
    // and the clamping above half the rate.
    const std::vector<double> hertz = { 0.0, 20.0, 250.0, 1000.0, 5000.0, 12000.0, 19000.0, 24000.0, 30000.0 };
    ResponseGrid grid;
    makeResponseGrid (hertz, rate, grid);

    // A generic lambda, so the same check runs on biquads and on first-order sections; length is
    // how many impulse-response samples enter the DFT.
    auto expectSpectrumMatches = [&] (const auto& section, int length, const std::string& name)
    {
        const auto h = dsptest::impulseResponse (section, length);
        std::vector<Complex> response;
        section.response (grid, response);
        ASSERT_EQ (response.size(), hertz.size());
        for (std::size_t i = 0; i < hertz.size(); ++i)
        {
            // Frequencies above half the rate are compared at 0.5 cycles per sample, as the grid
            // evaluates them: 30000 / 48000 = 0.625 becomes 0.5.
            const Complex expected = dsptest::dftAt (h, std::min (0.5, hertz[i] / rate));
            EXPECT_NEAR (response[i].re, expected.re, 1e-7) << name << " at " << hertz[i] << " Hz";
            EXPECT_NEAR (response[i].im, expected.im, 1e-7) << name << " at " << hertz[i] << " Hz";
        }
    };

    for (const auto& named : sampleBiquads())
        expectSpectrumMatches (named.section, 60000, named.name);
    expectSpectrumMatches (designLowPass1 (0.02), 20000, "lowPass1");
    expectSpectrumMatches (designHighPass1 (0.01), 20000, "highPass1");
}

// The grid form of HighPassFilter must resize the output to the grid whatever its starting size
// (empty, smaller or larger than the 4 points). Each value must be exactly the product of the
// first- and second-order sections' point responses.
TEST (SectionResponses, GridFormsResizeTheOutputAndMatchThePointForm)
{
    ResponseGrid grid;
    const std::vector<double> hertz = { 20.0, 100.0, 1000.0, 30000.0 };
    makeResponseGrid (hertz, 48000.0, grid);

    HighPassFilter<double> highPass;
    highPass.firstOrder.setCoefficients (designHighPass1 (0.002));
    highPass.secondOrder.setCoefficients (designHighPass2 (0.002, 1.0));

    for (std::size_t startSize : { 0u, 2u, 9u })
    {
        std::vector<Complex> out (startSize);
        highPass.response (grid, out);
        ASSERT_EQ (out.size(), grid.size());
        for (std::size_t i = 0; i < grid.size(); ++i)
        {
            // EXPECT_EQ, not a tolerance, so the grid form has to reach the same bits as this
            // product.
            const Complex expected =
                highPass.firstOrder.responseAt (grid.points[i]) * highPass.secondOrder.responseAt (grid.points[i]);
            EXPECT_EQ (out[i], expected);
        }
    }
    // 30 kHz lies above half of 48 kHz: evaluated at half the rate (z = -1).
    EXPECT_NEAR (grid.points[3].re, -1.0, 1e-15);
    EXPECT_NEAR (grid.points[3].im, 0.0, 1e-15);
    // The angular frequency keeps the requested 30 kHz in radians per second; only the point on
    // the unit circle is clamped.
    EXPECT_NEAR (grid.angularFrequencies[3], 2.0 * dsptest::pi * 30000.0, 1e-9);
}

// A default section answers exactly 1 at z = 1, at z = -1, at an interior point and even at z = 0.
TEST (SectionResponses, IdentitySectionAnswersExactlyOneEverywhere)
{
    const Biquad<double> identity;
    for (const Complex z : { Complex (1.0, 0.0), Complex (-1.0, 0.0), dsptest::pointAt (0.3), Complex (0.0, 0.0) })
        EXPECT_EQ (identity.responseAt (z), Complex (1.0, 0.0));
}

TEST (SectionResponses, NearlyVanishingDenominatorTakesTheDerivativeRatio)
{
    // Pole and zero both at z = 1: (1 - z)/(1 - z) as written would divide by 0;
    // the derivative ratio gives the limit 1.
    const Biquad<double> cancelled (1.0, -1.0, 0.0, 1.0, 0.0);
    // Traced through the derivative ratio below: numerator derivative b1 + 2 b2 z = -1,
    // denominator derivative -a1 - 2 a2 z = -1, ratio 1.
    const Complex atOne = cancelled.responseAt (Complex (1.0, 0.0));
    EXPECT_DOUBLE_EQ (atOne.re, 1.0);
    EXPECT_DOUBLE_EQ (atOne.im, 0.0);

    // A double pole at z = -1 with a single zero there: derivative ratio
    // (b1 + 2 b2 z)/(-a1 - 2 a2 z) at z = -1 with N = 1 + z, D = (1 + z)^2.
    const Biquad<double> doublePole (1.0, 1.0, 0.0, -2.0, -1.0);
    const Complex atMinusOne = doublePole.responseAt (Complex (-1.0, 0.0));
    // Here the denominator's derivative vanishes too, -a1 - 2 a2 z = 2 - 2 = 0 at z = -1, while
    // the numerator's is 1; the section answers NaN in both parts, not an infinity.
    EXPECT_TRUE (std::isnan (atMinusOne.re) && std::isnan (atMinusOne.im));
}
}   // namespace
