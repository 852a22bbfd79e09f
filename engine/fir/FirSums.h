#pragma once

// The FIR sums the oversampling filters and the Live correction filter take,
// each on the widest kernels the processor runs (FirKernelPaths.h) and each
// bit-identical to the portable kernels of FirKernels.h.

#include "engine/fir/FirTapSet.h"
#include "engine/primitives/SampleTypes.h"

namespace lustre::dsp
{
// Dot products of a history window with a tap set, bit-identical to
// firDotProduct / firDotProductStereo (every tap) and firDotProductQuarterband:
// the same partial sums in the same order, on the widest vectors the processor
// has (FirKernelPaths.h).
double firSum (const double* signal, const FirTapSet& taps) noexcept;
S_Sample firSum (const S_Sample* signal, const FirTapSet& taps) noexcept;
// The same on plain arrays (zero-padded to whole steps of 8; any alignment):
// the stereo form reads the duplicated taps on the wide path, the plain ones otherwise.
double firSum (const double* signal, const double* taps, int count) noexcept;
S_Sample firSum (const S_Sample* signal, const S_Sample* duplicatedTaps, const double* taps, int count) noexcept;
// The sums of `count` consecutive outputs whose windows start at newest +
// (count - 1 - i) for output i (as a history returns them), into sums[0 .. count).
void firSums (const double* newest, int count, const FirTapSet& taps, double* sums) noexcept;
void firSums (const S_Sample* newest, int count, const FirTapSet& taps, S_Sample* sums) noexcept;
// The same on plain arrays laid out as a FirTapSet keeps them (zero-padded to
// whole steps of 8; the stereo form also reads every tap duplicated into both lanes).
void firSums (const double* newest, int count, const double* taps, int tapCount, double* sums) noexcept;
void firSums (const S_Sample* newest, int count, const S_Sample* duplicatedTaps, const double* taps, int tapCount,
              S_Sample* sums) noexcept;
double quarterbandSum (const double* signal, const FirTapSet& taps) noexcept;
S_Sample quarterbandSum (const S_Sample* signal, const FirTapSet& taps) noexcept;

// The sums of a Nyquist decimator by `factor` (2 or 4) from its input split by
// phase, as firpaths::monoDecimatorSums256 and its kin lay it out (FirKernelPaths.h):
// `count` outputs into sums[0 .. count).
void firDecimatorSums (double* const* phases, int factor, int count, const double* taps, int tapCount,
                       double* sums) noexcept;
void firDecimatorSums (S_Sample* const* phases, int factor, int count, const double* taps, int tapCount,
                       S_Sample* sums) noexcept;
}   // namespace lustre::dsp
