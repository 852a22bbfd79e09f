#pragma once

// Where the samples of a block go when they are kept split by phase: sample i
// of the block is sample i % step of group i / step, and phase q's groups lie in
// a row from first + q x stride on. The Eco decimator keeps its history so
// (Oversampling.h); a chain that hands it its samples one by one writes them
// there straight away instead of into the block first.

namespace lustre::dsp
{
template <typename T>
struct GroupSplit
{
    T* first = nullptr;   // group 0's sample 0
    int stride = 0;   // entries from one phase's row to the next one's
    int shift = 0;   // log2 of the step (1 or 2)

    int step() const noexcept { return 1 << shift; }

    T& operator[] (int i) const noexcept { return first[(i & (step() - 1)) * stride + (i >> shift)]; }

    // A whole block of `groups` groups, a phase at a time.
    void writeGroups (const T* samples, int groups) const noexcept
    {
        const int s = step();
        for (int q = 0; q < s; ++q)
        {
            T* const destination = first + q * stride;
            for (int g = 0; g < groups; ++g)
                destination[g] = samples[g * s + q];
        }
    }
};
}   // namespace lustre::dsp
