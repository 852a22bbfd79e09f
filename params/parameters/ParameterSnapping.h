#pragma once

#include "params/parameters/Parameter.h"

#include <optional>

// Snap lists are bounded: a spec that would lay out more points is refused.
constexpr int maxSnapPoints = 1024;

// Number of ruler divisions of low..high: `units` (the range in display increments)
// is halved until it is at most `limit`, then the step is brought to 1, 2, 5 or 10
// times a power of ten. Negative when high < low. Returns 1 for a span or unit count
// that is zero, negative (units) or not finite, and for a limit that is not positive.
double chooseRulerStep (double units, double low, double high, double limit);

// The snap values a spec gives on this parameter, or nothing when the spec must be
// refused (colon form with a step that is not positive or does not advance, or more
// than maxSnapPoints points in either form).
std::optional<Parameter::SnapList> buildSnapList (const Parameter& parameter, const juce::String& spec);

// The comma-form spec of the default list: positions equal in the normalised domain,
// each written as the parameter's value text.
juce::String buildDefaultSnapSpec (const Parameter& parameter);
