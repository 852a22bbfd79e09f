/*
 * Fills both tap layouts of a FirTapSet, padding their length to whole steps of 8.
 */
#include "engine/fir/FirTapSet.h"

namespace lustre::dsp
{
void FirTapSet::assign (const double* values, int tapCount)
{
    count = tapCount;
    // For example, 23 taps give 24 entries.
    const std::size_t padded = static_cast<std::size_t> ((tapCount + 7) / 8 * 8);
    taps.allocate (padded);
    pairs.allocate (padded);
    for (int i = 0; i < tapCount; ++i)
    {
        taps[static_cast<std::size_t> (i)] = values[i];
        pairs[static_cast<std::size_t> (i)] = S_Sample (values[i]);
    }
}
}   // namespace lustre::dsp
