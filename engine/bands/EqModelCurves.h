#pragma once

// The curve families of the equaliser models. Each model turns a band's gain
// into the bell's Q and the shelves' slope; the British model also has shelves
// of its own form. These functions are the character of the product, so every
// constant in them is deliberate.

#include "engine/filters/AnalogSection.h"
#include "engine/primitives/EngineModes.h"

namespace lustre::dsp
{
// Bell Q (larger is narrower) of `model` at the linear gain `gain`.
double bellQForModel (int model, double gain) noexcept;

// Slope S of the HIGH shelf of `model` at `gain`; the Soviet bell uses it as Q.
double shelfSlopeForModel (int model, double gain) noexcept;

// Shelf slope growing with the absolute gain in dB (German shelves).
double germanShelfSlope (double gain) noexcept;

// The Soviet slope rule: `boostWeight` applies when sqrt(gain) >= 1, `cutWeight`
// below. The LOW shelf uses weights (0.75, 0.5), the HIGH shelf and the bell
// (0.5, 0.75), so the LOW shelf at G has the slope of the HIGH shelf at 1/G.
double sovietShelfSlope (double gain, double boostWeight, double cutWeight) noexcept;

// British shelves: numerator and denominator share the damping term 1/S with
// S = 0.2. The prototype puts its half-gain point (|H| = sqrt(G)) at s = jW; the
// designer runs the prototype at f / W so that the requested frequency is
// where the shelf has half its gain in dB.
constexpr double britishShelfSlope = 0.2;
AnalogSection britishLowShelfPrototype (double gain) noexcept;
double britishLowShelfHalfGainPoint (double gain) noexcept;
AnalogSection britishHighShelfPrototype (double gain) noexcept;
double britishHighShelfHalfGainPoint (double gain) noexcept;
}   // namespace lustre::dsp
