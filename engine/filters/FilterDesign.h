#pragma once

// Filter designers. All frequencies f are normalised: hertz divided by the rate
// of the section that will run them. Designers clamp at half that rate: there a
// low-pass passes everything and a high-pass passes nothing.
//
// Digital designers return complete records (states zero, a0 = 1); the `design*`
// functions that take a section write only its coefficients, so a redesign
// never disturbs a running state. Analog copies are kept in radians per second
// so that evaluating them at 2*pi*hertz gives the ideal response.

#include "engine/filters/AnalogSection.h"
#include "engine/filters/FilterSections.h"

#include <vector>

namespace lustre::dsp
{
// ---- s-domain prototypes, normalised so that s = j is the design frequency.
// G is a linear gain, Q the bell's quality, S the shelf slope.
AnalogSection bellPrototype (double G, double Q) noexcept;
AnalogSection lowShelfPrototype (double G, double S) noexcept;
AnalogSection highShelfPrototype (double G, double S) noexcept;

// chebyshevPrototype (sectionCount, rippleDecibels), declared in FilterSections.h
// for BiquadCascade: a Chebyshev type I low-pass as `sectionCount` second-order
// sections of DC gain 1 (order 2*sectionCount, passband between 0 and +ripple dB).
// Empty for a count of 0 or less.

// ---- Bilinear transform with the prototype's s = j mapped exactly onto f.
// At or above half the rate, and for prototypes without s terms, the result is
// the plain gain N0/D0; a result that would not be finite is the identity.
// bilinearTransform (prototype, f) for second-order sections is declared in
// FilterSections.h for BiquadCascade.
FirstOrderFilter<double> bilinearTransformFirstOrder (const AnalogFirstOrder& prototype, double f) noexcept;

// The prototype scaled from "s = j at f" to radians per second at `rate`.
AnalogSection analogCopy (const AnalogSection& prototype, double f, double rate) noexcept;
AnalogFirstOrder analogCopy (const AnalogFirstOrder& prototype, double f, double rate) noexcept;

// Q (or slope) for the digital high shelf, compensating the frequency
// compression of the bilinear transform. 0 from f = 0.45 on.
double highShelfQCorrection (double Q, double f, double G) noexcept;

// Bell quality for the digital section: Q at low frequencies, less towards half
// the rate.
double bellDigitalQ (double Q, double f) noexcept;

// ---- Small fixed designers (records with zero states).
FirstOrderFilter<double> designLowPass1 (double f) noexcept;
FirstOrderFilter<double> designHighPass1 (double f) noexcept;
Biquad<double> designLowPass2 (double f) noexcept;
Biquad<double> designLowPassBilinear (double f, double Q) noexcept;
Biquad<double> designHighPass2 (double f, double Q) noexcept;

// Bell of the digital section with the corrected Q.
Biquad<double> bellSection (double G, double Q, double f) noexcept;
// High shelf of the digital section: corrected slope below 0.39, identity above.
Biquad<double> highShelfSection (double G, double S, double f) noexcept;

// ---- Designers into a running section and its analog copy.
template <typename T>
void designFromPrototype (const AnalogSection& prototype, double f, double rate, Biquad<T>& section,
                          AnalogSection& analog) noexcept
{
    section.setCoefficients (bilinearTransform (prototype, f));
    analog = analogCopy (prototype, f, rate);
}

template <typename T>
void designFirstOrderFromPrototype (const AnalogFirstOrder& prototype, double f, double rate,
                                    FirstOrderFilter<T>& section, AnalogFirstOrder& analog) noexcept
{
    section.setCoefficients (bilinearTransformFirstOrder (prototype, f));
    analog = analogCopy (prototype, f, rate);
}

template <typename T>
void designBell (double G, double Q, double f, double rate, Biquad<T>& section, AnalogSection& analog) noexcept
{
    section.setCoefficients (bellSection (G, Q, f));
    analog = analogCopy (bellPrototype (G, Q), f, rate);
}

template <typename T>
void designLowShelf (double G, double S, double f, double rate, Biquad<T>& section, AnalogSection& analog) noexcept
{
    designFromPrototype (lowShelfPrototype (G, S), f, rate, section, analog);
}

template <typename T>
void designHighShelf (double G, double S, double f, double rate, Biquad<T>& section, AnalogSection& analog) noexcept
{
    section.setCoefficients (highShelfSection (G, S, f));
    analog = analogCopy (highShelfPrototype (G, S), f, rate);
}
}   // namespace lustre::dsp
