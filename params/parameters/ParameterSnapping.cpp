/*
 * Turns snap specs into value lists and snaps positions to them. A spec starting with ":" is read
 * as low:high:layout and walked in steps. Any other spec is a comma list of value texts. On
 * success setSnapValues publishes the new list whole through an atomically swapped shared pointer,
 * so snapNormalised and getSnapIndex each work on one consistent copy. chooseRulerStep rounds a
 * division count to a 1, 2 or 5 pattern, and both the default spec and Parameter's normalised step
 * use it.
 */
#include "params/parameters/ParameterSnapping.h"

#include "params/parameters/NumberText.h"

#include <cmath>

namespace
{
using SnapList = Parameter::SnapList;

// Walks p = first, first + step, ... while p <= last, handing each point to emit.
// Refuses (false) a walk that would not advance or that would lay out more than
// maxSnapPoints points, so a hostile spec can neither hang nor flood.
template <typename T, typename Emit>
bool walkSteps (T first, T last, T step, Emit&& emit)
{
    // A step that is not positive, not finite, or too small to change first is refused before the
    // loop starts.
    if (! (step > T (0)) || ! std::isfinite (step) || first + step == first)
        return false;
    // The count is checked up front to refuse huge walks before anything is emitted. The per-point
    // count below still catches an extra point added by floating-point accumulation. When first
    // exceeds last, no point is emitted and the walk still returns true.
    if (last >= first && (double) (last - first) / (double) step + 1.0 > (double) maxSnapPoints)
        return false;

    int count = 0;
    for (T p = first; p <= last; p += step)
    {
        if (++count > maxSnapPoints)
            return false;
        emit (p);
    }
    return true;
}

double readColonEnd (const Parameter& parameter, const juce::String& field, double fallback)
{
    double v = fallback;
    // The ends are read with the parameter's own text rules, so edge labels are accepted. An empty
    // or unreadable field gives the visible-range fallback.
    if (field.isNotEmpty() && parameter.textToValue (field, v))
        return v;
    return fallback;
}

// The leading decimal number of a layout field the way atof reads it; 0 or no
// number gives 1.
double readLayoutStep (const juce::String& field)
{
    // Passing false makes a comma end the number, and a suffix such as in "5L" leaves 5.
    const double step = NumberText::read (field, false).value_or (0.0);
    return step == 0.0 ? 1.0 : step;
}

std::optional<SnapList> buildColonList (const Parameter& parameter, const juce::String& spec)
{
    // ":0:100:10" gives the fields "0", "100" and "10". Missing fields are padded with empty ones
    // so that the layout field always exists.
    auto fields = NumberText::splitFields (spec.substring (1), ':');
    while (fields.size() < 3)
        fields.add ({});

    const double low = readColonEnd (parameter, fields[0], parameter.getVisibleLow());
    const double high = readColonEnd (parameter, fields[1], parameter.getVisibleHigh());
    const juce::String layout = fields[2];

    SnapList list;
    const auto appendPosition = [&] (float p) { list.push_back (parameter.normalisedToValue (p)); };
    const auto appendValue = [&] (double v) { list.push_back (v); };

    // An "S" layout divides the span into n equal position steps. ":0:100:4S" on a linear 0..100
    // gives the positions 0, 0.25, 0.5, 0.75 and 1, which are the values 0, 25, 50, 75 and 100. A
    // count of 0 becomes 10.
    if (layout.endsWith ("S"))
    {
        int n = NumberText::readLeadingInt (layout);
        if (n == 0)
            n = 10;
        if (n < 0 || n >= maxSnapPoints)
            return std::nullopt;
        const float a = parameter.valueToNormalised (low);
        const float b = parameter.valueToNormalised (high);
        const float d = (b - a) / (float) n;
        if (! walkSteps (a, b, d, appendPosition))
            return std::nullopt;
        return list;
    }

    // Value steps are used for an "L" suffix or a linear parameter. Otherwise the walk uses the
    // width, in position, of the first step above low, which spaces the snaps evenly on screen.
    const bool valueSteps = layout.endsWith ("L") || parameter.isLinear();
    const double step = layout.isEmpty() ? 1.0 : readLayoutStep (layout);

    if (valueSteps)
    {
        if (! walkSteps (low, high, step, appendValue))
            return std::nullopt;
        return list;
    }

    const float a = parameter.valueToNormalised (low);
    const float b = parameter.valueToNormalised (high);
    const float d = parameter.valueToNormalised (low + step) - a;
    if (! walkSteps (a, b, d, appendPosition))
        return std::nullopt;
    return list;
}

std::optional<SnapList> buildCommaList (const Parameter& parameter, const juce::String& spec)
{
    SnapList list;
    if (spec.isNotEmpty())
    {
        const auto fields = NumberText::splitFields (spec, ',');
        for (int i = 0; i < fields.size(); ++i)
        {
            double v = 0.0;
            if (! parameter.textToValue (fields[i], v))
                continue;
            // Example: "10,20" on 0..100 gives 0, 10, 20, 100. Unreadable fields are skipped. When
            // field 0 is unreadable, min is not prepended.
            if (i == 0 && v != parameter.getMin())
                list.push_back (parameter.getMin());
            list.push_back (v);
        }
    }

    // An empty list compares max with 0. An empty spec therefore gives just [max], or an empty
    // list when max is 0.
    const double last = list.empty() ? 0.0 : list.back();
    if (last != parameter.getMax())
        list.push_back (parameter.getMax());

    if ((int) list.size() > maxSnapPoints)
        return std::nullopt;
    return list;
}

float snapIn (const Parameter& parameter, const SnapList& list, float x)
{
    float best = 0.0f;
    // Starting the distance at x makes position 0 an implicit candidate. Position 1 is checked
    // last and wins only when it is strictly closer. Example: with snaps at 0.3 and 0.6, x = 0.5
    // snaps to 0.6.
    float distance = x;
    for (const double v : list)
    {
        const float p = parameter.valueToNormalised (v);
        if (std::abs (p - x) < distance)
        {
            best = p;
            distance = std::abs (p - x);
        }
    }
    return std::abs (1.0f - x) < distance ? 1.0f : best;
}
}

//==============================================================================
double chooseRulerStep (double units, double low, double high, double limit)
{
    const double span = high - low;
    // Any degenerate input yields 1 division.
    if (! std::isfinite (units) || ! (units > 0.0) || ! std::isfinite (span) || span == 0.0 || ! std::isfinite (limit)
        || ! (limit > 0.0))
        return 1.0;

    // The unit count is halved until it is at most the limit, e.g. 100 with limit 15 goes through
    // 50 and 25 down to 12.5.
    while (units > limit)
        units *= 0.5;

    double s = std::abs (span) / units;
    if (! std::isfinite (s) || ! (s > 0.0))
        return 1.0;

    // s is scaled into the range 1..10, and k keeps the power of ten.
    int k = 0;
    while (s >= 10.0)
    {
        s /= 10.0;
        ++k;
    }
    while (s < 1.0)
    {
        s *= 10.0;
        --k;
    }

    double m = 1.0;
    // s is rounded to the nearest of 1, 2, 5 and 10; a tie keeps the earlier candidate.
    for (const double candidate : { 2.0, 5.0, 10.0 })
        if (std::abs (s - candidate) < std::abs (s - m))
            m = candidate;

    // Continuing with span 100: s = 8 rounds to 10 with k = 0, which gives 100 / 10 = 10
    // divisions.
    return span / (std::pow (10.0, k) * m);
}

std::optional<Parameter::SnapList> buildSnapList (const Parameter& parameter, const juce::String& spec)
{
    if (spec.startsWithChar (':'))
        return buildColonList (parameter, spec);
    return buildCommaList (parameter, spec);
}

juce::String buildDefaultSnapSpec (const Parameter& parameter)
{
    const double min = parameter.getMin(), max = parameter.getMax();
    const double k = chooseRulerStep (std::pow (10.0, parameter.getDecimals()) * (max - min), min, max, 15.0);
    double d = 1.0 / k;
    // A reversed range makes k negative, so this fallback lays out just the two ends.
    if (! std::isfinite (d) || ! (d > 0.0))
        d = 1.0;   // a reversed or empty range: the two ends only

    juce::StringArray texts;
    // Each position is turned into the parameter's display text and joined into a comma spec for
    // buildCommaList.
    walkSteps (0.0, 1.0, d, [&] (double p) { texts.add (parameter.normalisedToText ((float) p)); });
    return texts.joinIntoString (",");
}

//==============================================================================
bool Parameter::setSnapValues (const juce::String& spec)
{
    if (readOnly)
        return false;
    auto list = buildSnapList (*this, spec);
    if (! list.has_value())
        return false;
    publishSnapValues (std::make_shared<const SnapList> (std::move (*list)));
    return true;
}

void Parameter::publishSnapValues (std::shared_ptr<const SnapList> list)
{
    std::atomic_store (&snapValues, std::move (list));
}

std::shared_ptr<const Parameter::SnapList> Parameter::getSnapValues() const { return std::atomic_load (&snapValues); }

// getSnapValues hands back a local copy of the pointer, so a concurrent publish cannot free the
// list during the scan.
float Parameter::snapNormalised (float position) const { return snapIn (*this, *getSnapValues(), position); }

int Parameter::getSnapIndex (float position) const
{
    const auto list = getSnapValues();
    const float snapped = snapIn (*this, *list, position);
    for (size_t i = 0; i < list->size(); ++i)
        if (valueToNormalised ((*list)[i]) == snapped)
            return (int) i;
    // An end snapped from the implicit 0 or 1 may have no list entry, so half the range decides
    // between first and last. With an empty list, a position at or above 0.5 gives -1.
    return position < 0.5f ? 0 : (int) list->size() - 1;
}

void Parameter::getNormalisedEnds (float& a, float& b) const
{
    a = valueToNormalised (visibleLow.load());
    b = valueToNormalised (visibleHigh.load());
    // An inverted parameter maps visibleLow to the larger position, and the swap keeps a at most
    // b.
    if ((getFlags() & flagInverted) != 0)
        std::swap (a, b);
}
