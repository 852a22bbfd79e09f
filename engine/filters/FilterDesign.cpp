/*
 * Designs the digital sections the band set runs, with frequencies in cycles per sample (0 to
 * 0.5). s-domain prototypes for bells, shelves and Chebyshev sections have their corner at 1
 * rad/s; bilinearTransform pre-warps so that corner lands exactly on f, and analogCopy rescales
 * the same prototype to hertz for ideal-response evaluation. Small low- and high-pass designers
 * build their sections directly. A design whose coefficients come out non-finite falls back to a
 * default-constructed section.
 */
#include "engine/filters/FilterDesign.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace lustre::dsp
{
namespace
{
    constexpr double pi = juce::MathConstants<double>::pi;
    constexpr double twoPi = 6.283185307179586;

    bool allFinite (const Biquad<double>& s) noexcept
    {
        // a0 is not checked: the designers here always set it to 1 or leave the default.
        return std::isfinite (s.b0) && std::isfinite (s.b1) && std::isfinite (s.b2) && std::isfinite (s.a1)
               && std::isfinite (s.a2);
    }

    bool allFinite (const FirstOrderFilter<double>& s) noexcept
    {
        return std::isfinite (s.b0) && std::isfinite (s.b1) && std::isfinite (s.a1);
    }

    // Pre-warping constant: cot(omega/2), or 0 at and above half the rate.
    double prewarp (double f) noexcept
    {
        const double omega = twoPi * f;
        // e.g. f = 0.25 gives omega = pi/2 and cot(pi/4) = 1; a result of 0 tells
        // bilinearTransform to fall back to a plain gain.
        return omega < pi ? 1.0 / std::tan (omega * 0.5) : 0.0;
    }

    // A section that only scales. The bilinear transform would give the same
    // transfer function as (1, 2, 1 | -2, -1), a pole pair on the unit circle
    // cancelled by its zeros; the plain gain is stable and is recognised as flat.
    Biquad<double> plainGain (double gain) noexcept
    {
        Biquad<double> section;
        // A non-finite ratio (D0 = 0, say) leaves the default section.
        if (std::isfinite (gain))
            section.b0 = gain;
        return section;
    }

    Biquad<double> keepIfFinite (const Biquad<double>& section) noexcept
    {
        return allFinite (section) ? section : Biquad<double>();
    }
}   // namespace

// ---------------------------------------------------------------------------
// Prototypes

AnalogSection bellPrototype (double G, double Q) noexcept
{
    // A Q that is not positive, or NaN, gives the unity section.
    if (! (Q > 0.0))
        return {};
    const double A = std::sqrt (G);
    // At s = j the real parts cancel, leaving (A/Q) / (1/(A*Q)) = A*A = G: the full gain at the
    // centre.
    return { 1.0, A / Q, 1.0, 1.0, 1.0 / (A * Q), 1.0 };
}

AnalogSection lowShelfPrototype (double G, double S) noexcept
{
    // The shelf gives A*A = G at s = 0 and A/A = 1 as s grows, so without a slope it collapses to
    // a flat G.
    if (! (S > 0.0))
        return { 0.0, 0.0, G, 0.0, 0.0, 1.0 };
    const double A = std::sqrt (G);
    const double rootA = std::sqrt (A);
    return { A, A * rootA / S, A * A, A, rootA / S, 1.0 };
}

AnalogSection highShelfPrototype (double G, double S) noexcept
{
    if (! (S > 0.0))
        return {};
    const double A = std::sqrt (G);
    const double rootA = std::sqrt (A);
    // The mirror of the low shelf: 1 at s = 0 and G as s grows.
    return { A * A, A * rootA / S, A, 1.0, rootA / S, A };
}

std::vector<AnalogSection> chebyshevPrototype (int sectionCount, double rippleDecibels)
{
    std::vector<AnalogSection> sections;
    if (sectionCount <= 0)
        return sections;
    sections.reserve (static_cast<std::size_t> (sectionCount));

    // e.g. 1 dB of ripple gives epsilon = sqrt(10^0.1 - 1), about 0.509.
    const double epsilon = std::sqrt (std::pow (10.0, rippleDecibels / 10.0) - 1.0);
    const double mu = std::asinh (1.0 / epsilon) / (2.0 * sectionCount);
    for (int k = 1; k <= sectionCount; ++k)
    {
        const double theta = (2 * k - 1) * (pi / 2.0) / (2.0 * sectionCount);
        const double sigma = -std::sin (theta) * std::sinh (mu);
        const double c = std::cos (theta) * std::cosh (mu);
        const double W = c * c + sigma * sigma;
        // Each section holds one conjugate pole pair sigma +/- j*c as s^2 - 2*sigma*s + W; the
        // numerator W makes every section exactly 1 at s = 0.
        sections.emplace_back (0.0, 0.0, W, 1.0, -2.0 * sigma, W);
    }
    return sections;
}

// ---------------------------------------------------------------------------
// Bilinear transforms

Biquad<double> bilinearTransform (const AnalogSection& P, double f) noexcept
{
    const double K = prewarp (f);
    const bool noSTerms = P.N2 == 0.0 && P.N1 == 0.0 && P.D2 == 0.0 && P.D1 == 0.0;
    // At or above half the rate, or with no s terms, only the DC ratio N0/D0 can be kept.
    if (K == 0.0 || noSTerms)
        return plainGain (P.N0 / P.D0);

    const double K2 = K * K;
    // M is the z^0 coefficient of the denominator after substituting s = K*(1 - z^-1)/(1 + z^-1);
    // dividing by it makes a0 = 1.
    const double M = P.D2 * K2 + P.D1 * K + P.D0;
    Biquad<double> section;
    section.b0 = (P.N2 * K2 + P.N1 * K + P.N0) / M;
    section.b1 = 2.0 * (P.N0 - P.N2 * K2) / M;
    section.b2 = (P.N2 * K2 - P.N1 * K + P.N0) / M;
    section.a0 = 1.0;
    // a1 and a2 are stored negated, because the tick adds a1*y1 + a2*y2.
    section.a1 = -2.0 * (P.D0 - P.D2 * K2) / M;
    section.a2 = -(P.D2 * K2 - P.D1 * K + P.D0) / M;
    return keepIfFinite (section);
}

FirstOrderFilter<double> bilinearTransformFirstOrder (const AnalogFirstOrder& P, double f) noexcept
{
    const double K = prewarp (f);
    FirstOrderFilter<double> section;
    if (K == 0.0 || (P.N1 == 0.0 && P.D1 == 0.0))
    {
        const double gain = P.N0 / P.D0;
        if (std::isfinite (gain))
            section.b0 = gain;
        return section;
    }

    const double E = P.D0 + K * P.D1;
    // E is the normaliser for a0 = 1; when it is zero or not finite the default section is
    // returned.
    if (E == 0.0 || ! std::isfinite (E))
        return section;
    const double F = P.D0 - K * P.D1;
    section.b0 = (P.N0 + K * P.N1) / E;
    section.b1 = (P.N0 - K * P.N1) / E;
    section.a1 = -F / E;
    return allFinite (section) ? section : FirstOrderFilter<double>();
}

AnalogSection analogCopy (const AnalogSection& P, double f, double rate) noexcept
{
    // g maps the unit corner to rad/s; e.g. f = 0.01 at 48000 is 480 Hz, g about 3016, and each
    // s^k coefficient is divided by g^k.
    const double g = twoPi * f * rate;
    const double g2 = g * g;
    return { P.N2 / g2, P.N1 / g, P.N0, P.D2 / g2, P.D1 / g, P.D0 };
}

AnalogFirstOrder analogCopy (const AnalogFirstOrder& P, double f, double rate) noexcept
{
    const double g = twoPi * f * rate;
    return { P.N1 / g, P.N0, P.D1 / g, P.D0 };
}

// ---------------------------------------------------------------------------
// Bell and shelves

double bellDigitalQ (double Q, double f) noexcept
{
    const double c = std::cos (pi * f);
    // As f approaches 0, c approaches 1 and the factor is 1.5*2/3 = 1, leaving Q unchanged.
    return Q * 1.5 * c * (c + 1.0) / (2.0 * c + 1.0);
}

double highShelfQCorrection (double Q, double f, double G) noexcept
{
    if (f >= 0.45)
        return 0.0;
    const double w = twoPi * f;
    const double g = std::sqrt (G);
    const double sinW = std::sin (w);
    const double excess = g - 1.0;
    // With G = 1 the excess vanishes and this is Q*sqrt(sin(w)/w), which tends to Q as f
    // approaches 0.
    return std::sqrt (g * sinW / (g * w / (Q * Q) + (w - sinW) * excess * excess));
}

Biquad<double> bellSection (double G, double Q, double f) noexcept
{
    return bilinearTransform (bellPrototype (G, bellDigitalQ (Q, f)), f);
}

Biquad<double> highShelfSection (double G, double S, double f) noexcept
{
    // f at or above 0.39, or NaN, gives the default section.
    if (! (f < 0.39))
        return {};
    // The correction squares the slope; a slope of 0 or less means "no shelf"
    // and must stay that way.
    const double Sd = S > 0.0 ? highShelfQCorrection (S, f, G) : S;
    return bilinearTransform (highShelfPrototype (G, Sd), f);
}

// ---------------------------------------------------------------------------
// Small designers

FirstOrderFilter<double> designLowPass1 (double f) noexcept
{
    FirstOrderFilter<double> section;
    if (! (f < 0.5))
        return section;
    const double K = 1.0 / std::tan (pi * f);
    // b0 = b1 puts the single zero at z = -1, half the rate.
    section.b0 = 1.0 / (1.0 + K);
    section.b1 = section.b0;
    section.a1 = -(1.0 - K) / (1.0 + K);
    return section;
}

FirstOrderFilter<double> designHighPass1 (double f) noexcept
{
    FirstOrderFilter<double> section (0.0, 0.0, 0.0);
    if (! (f < 0.5))
        return section;
    const FirstOrderFilter<double> low = designLowPass1 (f);
    // The complement 1 - H_low over the same denominator 1 - a1*z^-1: numerator (1 - b0) + (-b1 -
    // a1)*z^-1.
    section.b0 = 1.0 - low.b0;
    section.b1 = -low.b1 - low.a1;
    section.a1 = low.a1;
    return section;
}

Biquad<double> designLowPass2 (double f) noexcept
{
    Biquad<double> section;
    if (! (f < 0.5))
        return section;
    const double w = twoPi * f;
    const double c = std::cos (w);
    const double s = std::sin (w);
    const double M = 4.0 - 2.0 * c + 3.0 * s;
    // b1 = 2*b0 and b2 = b0 make the numerator b0*(1 + z^-1)^2, a double zero at half the rate;
    // dividing by M sets a0 = 1.
    section.b0 = 3.0 * (1.0 - c) / M;
    section.b1 = 2.0 * section.b0;
    section.b2 = section.b0;
    section.a1 = -(4.0 - 8.0 * c) / M;
    section.a2 = -(4.0 - 2.0 * c - 3.0 * s) / M;
    return section;
}

Biquad<double> designLowPassBilinear (double f, double Q) noexcept
{
    if (! (f < 0.5))
        return {};
    const double K = 1.0 / std::tan (pi * f);
    const double K2 = K * K;
    // e.g. f = 0.25 gives K = 1; with Q = 0.7071, M is about 3.414 and b0 about 0.293.
    const double M = K / Q + K2 + 1.0;
    Biquad<double> section;
    section.b0 = 1.0 / M;
    section.b1 = 2.0 / M;
    section.b2 = section.b0;
    section.a1 = -2.0 * (1.0 - K2) / M;
    section.a2 = -(K2 - K / Q + 1.0) / M;
    return keepIfFinite (section);
}

Biquad<double> designHighPass2 (double f, double Q) noexcept
{
    // At half the rate the formula leaves a pole on the unit circle behind a
    // zero numerator; the high-pass passes nothing there anyway.
    Biquad<double> section (0.0, 0.0, 0.0, 0.0, 0.0);
    if (! (f < 0.5))
        return section;
    const double w = twoPi * f;
    const double cosW = std::cos (w);
    const double alpha = std::sin (w) / (2.0 * Q);
    const double M = 1.0 + alpha;
    // b1 = -2*b0 and b2 = b0 make the numerator b0*(1 - z^-1)^2, a double zero at DC.
    section.b0 = (1.0 + cosW) / (2.0 * M);
    section.b1 = -(1.0 + cosW) / M;
    section.b2 = section.b0;
    section.a1 = 2.0 * cosW / M;
    section.a2 = -(1.0 - alpha) / M;
    return section;
}
}   // namespace lustre::dsp
