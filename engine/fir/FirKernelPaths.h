#pragma once

namespace lustre::dsp
{
// The builds of the FIR window sums and which one runs.
//
// Every build gives the same bits as the portable kernels of FirKernels.h: the
// products of each step of 8 taps go to the same eight partial sums, in the same
// order, and the partial sums are combined in the same order. The vector builds
// only hold several partial sums (and several outputs) side by side. None of
// them uses fused multiply-add.
//
// The choice is made once from what the processor offers; tests and benchmarks
// may lower it (setFirKernelPath). Nothing else changes it.
//
// This header holds declarations only: it is also read by the sources built with
// wider instruction sets, which must not emit shared inline code.

enum class FirKernelPath
{
    portable,   // plain C++ on 128-bit vectors (any x86-64)
    vector256,   // InstructionSet::vector256, no fused multiply-add
    vector512   // InstructionSet::vector512, no fused multiply-add
};

// The path the window sums take now.
FirKernelPath activeFirKernelPath() noexcept;
// The widest path this processor runs.
FirKernelPath bestFirKernelPath() noexcept;
bool firKernelPathAvailable (FirKernelPath path) noexcept;
// Picks `path`, or the widest available one below it; returns the path in use.
FirKernelPath setFirKernelPath (FirKernelPath path) noexcept;
const char* firKernelPathName (FirKernelPath path) noexcept;

// Whether a vector build of the kernels is available; switching them off runs
// the portable ones, switching them on the widest (setFirKernelPath picks any one).
bool wideFirKernelsAvailable() noexcept;
void setWideFirKernelsEnabled (bool enabled) noexcept;
// The same switch for the band set's fused chains, which run their register-
// hungry loops with the processor's wider register file where it has one
// (same operations, same results): true while enabled and the processor has it.
bool wideChainRegistersInUse() noexcept;

// The raw window sums behind firSums and quarterbandSum (FirSums.h).
// Output i (i < count) reads the window that starts `spacing` samples below the
// window of output i - 1: first - i * spacing, in samples of one double (mono)
// or of one left/right pair of doubles (stereo). Taps are zero-padded to whole
// steps of 8; the stereo sums read them duplicated into left/right pairs.
// `keptProducts` says which products of each step of 8 are taken (bit j for
// product j: 0xff every tap, 0xee off the multiples of 4, 0xaa the odd taps);
// the others are left out of their partial sums exactly.
namespace firpaths
{
    void monoSums256 (const double* first, int count, int spacing, const double* taps, int tapCount,
                      unsigned keptProducts, double* sums) noexcept;
    void stereoSums256 (const double* first, int count, int spacing, const double* pairedTaps, int tapCount,
                        unsigned keptProducts, double* sums) noexcept;
    void monoSums512 (const double* first, int count, int spacing, const double* taps, int tapCount,
                      unsigned keptProducts, double* sums) noexcept;
    void stereoSums512 (const double* first, int count, int spacing, const double* pairedTaps, int tapCount,
                        unsigned keptProducts, double* sums) noexcept;

    // The sums of a Nyquist decimator by `factor` (2 or 4) from its input split by
    // phase: phases[q] points at sample q of the block's first group of `factor`
    // samples, the same sample of the groups before and after it lying 1, 2, ...
    // places (of one double, or of one left/right pair) below and above it. Output j
    // is the sum of the taps that are not structurally zero (t with t % factor != 0)
    // over the groups up to j, with the centre tap (tapCount / 2, a multiple of
    // `factor`) added last, as firDotProductQuarterband / firDotProductHalfband give
    // it. The phases must hold 8 readable groups beyond the block.
    void monoDecimatorSums256 (const double* const* phases, int factor, int count, const double* taps, int tapCount,
                               double* sums) noexcept;
    void stereoDecimatorSums256 (const double* const* phases, int factor, int count, const double* taps, int tapCount,
                                 double* sums) noexcept;
    void monoDecimatorSums512 (const double* const* phases, int factor, int count, const double* taps, int tapCount,
                               double* sums) noexcept;
    void stereoDecimatorSums512 (const double* const* phases, int factor, int count, const double* taps, int tapCount,
                                 double* sums) noexcept;
}   // namespace firpaths
}   // namespace lustre::dsp
