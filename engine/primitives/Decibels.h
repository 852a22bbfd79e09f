#pragma once

// Decibel conversions. Gains anywhere in the engine come through these two, so
// a value and its text round-trip the same way everywhere.

#include <cmath>

namespace lustre::dsp
{
// 10^(dB/20) in its exp form; 2.302585092994046 is ln(10).
inline double db2lin (double decibels) noexcept { return std::exp (decibels * 2.302585092994046 * 0.05); }

inline double lin2db (double linear) noexcept { return (20.0 / 2.302585092994046) * std::log (linear); }
}   // namespace lustre::dsp
