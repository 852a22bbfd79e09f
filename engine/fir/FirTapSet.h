#pragma once

#include "engine/primitives/AlignedBuffer.h"
#include "engine/primitives/SampleTypes.h"

namespace lustre::dsp
{
// The taps of one FIR in the layouts its dot products read: plain doubles and,
// for stereo signals, every tap duplicated into both lanes (one vector load per
// tap). Both are zero-padded to whole steps of 8. assign() allocates.
class FirTapSet
{
public:
    void assign (const double* values, int count);

    int size() const noexcept { return count; }
    const double* data() const noexcept { return taps.data(); }
    const S_Sample* duplicated() const noexcept { return pairs.data(); }
    double operator[] (int index) const noexcept { return taps[static_cast<std::size_t> (index)]; }

private:
    AlignedArray<double> taps;
    AlignedArray<S_Sample> pairs;
    int count = 0;
};
}   // namespace lustre::dsp
