/*
 * Chooses which build of the FIR window sums runs. The widest path the processor offers is found
 * once and cached, and an atomic holds the active path, starting at that best. setFirKernelPath
 * clamps each request to the best, so the active path can be lowered but never raised above what
 * the processor runs. Paths compare by enum order: portable, then vector256, then vector512.
 */
#include "engine/fir/FirKernelPaths.h"

#include "engine/primitives/InstructionSets.h"

#include <atomic>

namespace lustre::dsp
{
namespace
{
    FirKernelPath processorPath() noexcept
    {
        switch (widestInstructionSet())
        {
            case InstructionSet::vector512:
                return FirKernelPath::vector512;
            case InstructionSet::vector256:
                return FirKernelPath::vector256;
            case InstructionSet::baseline:
                break;
        }
        return FirKernelPath::portable;
    }

    // Keeps path when it sits below the best, otherwise gives the best: on a vector256 processor a
    // request for vector512 yields vector256, while portable stays portable.
    FirKernelPath clampedToProcessor (FirKernelPath path) noexcept
    {
        return static_cast<int> (path) < static_cast<int> (bestFirKernelPath()) ? path : bestFirKernelPath();
    }

    std::atomic<int>& activePath() noexcept
    {
        // Created on first use with the best path; relaxed access orders no other memory, so
        // readers see only this value.
        static std::atomic<int> path { static_cast<int> (bestFirKernelPath()) };
        return path;
    }
}   // namespace

FirKernelPath bestFirKernelPath() noexcept
{
    // Computed on the first call; later calls return the cached value.
    static const FirKernelPath best = processorPath();
    return best;
}

bool firKernelPathAvailable (FirKernelPath path) noexcept
{
    return static_cast<int> (path) <= static_cast<int> (bestFirKernelPath());
}

FirKernelPath activeFirKernelPath() noexcept
{
    return static_cast<FirKernelPath> (activePath().load (std::memory_order_relaxed));
}

FirKernelPath setFirKernelPath (FirKernelPath path) noexcept
{
    const FirKernelPath chosen = clampedToProcessor (path);
    activePath().store (static_cast<int> (chosen), std::memory_order_relaxed);
    return chosen;
}

const char* firKernelPathName (FirKernelPath path) noexcept
{
    switch (path)
    {
        case FirKernelPath::vector256:
            return "vector256";
        case FirKernelPath::vector512:
            return "vector512";
        case FirKernelPath::portable:
            break;
    }
    return "portable";
}

bool wideFirKernelsAvailable() noexcept { return bestFirKernelPath() != FirKernelPath::portable; }

void setWideFirKernelsEnabled (bool enabled) noexcept
{
    setFirKernelPath (enabled ? bestFirKernelPath() : FirKernelPath::portable);
}

bool wideChainRegistersInUse() noexcept
{
    // The widest path runs only where the processor has the whole 512-bit target.
    return activeFirKernelPath() == FirKernelPath::vector512;
}
}   // namespace lustre::dsp
