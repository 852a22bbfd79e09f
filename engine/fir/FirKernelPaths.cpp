#include "engine/fir/FirKernelPaths.h"

#include <atomic>

namespace
{
FirKernelPath processorPath() noexcept
{
    // __builtin_cpu_supports also checks that the system saves the wide registers.
    if (__builtin_cpu_supports ("avx512f") != 0)
        return FirKernelPath::vector512;
    if (__builtin_cpu_supports ("avx2") != 0)
        return FirKernelPath::vector256;
    return FirKernelPath::portable;
}

bool processorHasWideChainRegisters() noexcept
{
    static const bool has = __builtin_cpu_supports ("avx512f") != 0 && __builtin_cpu_supports ("avx512vl") != 0;
    return has;
}

FirKernelPath clampedToProcessor (FirKernelPath path) noexcept
{
    return static_cast<int> (path) < static_cast<int> (bestFirKernelPath()) ? path : bestFirKernelPath();
}

std::atomic<int>& activePath() noexcept
{
    static std::atomic<int> path { static_cast<int> (bestFirKernelPath()) };
    return path;
}
}   // namespace

FirKernelPath bestFirKernelPath() noexcept
{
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
    return processorHasWideChainRegisters() && activeFirKernelPath() == FirKernelPath::vector512;
}
