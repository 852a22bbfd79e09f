// Every benchmark program can be run on a narrower FIR kernel build than the
// processor's, so that one machine reports every path:
//   LUSTRE_FIR_KERNELS=portable|vector256|vector512 build/bench/engine_bench
// The plug-in itself never reads the environment for this.
#include "engine/fir/FirKernelPaths.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

using namespace lustre::dsp;

namespace
{
const bool pathChosen = []
{
    if (const char* requested = std::getenv ("LUSTRE_FIR_KERNELS"))
        for (const auto path : { FirKernelPath::portable, FirKernelPath::vector256, FirKernelPath::vector512 })
            if (std::strcmp (requested, firKernelPathName (path)) == 0)
                return setFirKernelPath (path) == path;

    return false;
}();
}
