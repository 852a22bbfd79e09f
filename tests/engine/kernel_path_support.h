#pragma once

// Running one check on each kernel path (portable, 256- and 512-bit) the
// processor offers.

#include "engine/fir/FirKernelPaths.h"

namespace lustre::dsp
{
// check (path) with each kernel path this processor has made the active one,
// portable first, then the path that was active before.
template <typename Check>
void onEveryKernelPath (Check&& check)
{
    const FirKernelPath original = activeFirKernelPath();
    for (const FirKernelPath path : { FirKernelPath::portable, FirKernelPath::vector256, FirKernelPath::vector512 })
    {
        if (! firKernelPathAvailable (path))
            continue;
        setFirKernelPath (path);
        check (path);
    }
    setFirKernelPath (original);
}
}   // namespace lustre::dsp
