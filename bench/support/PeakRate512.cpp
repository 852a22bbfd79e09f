// Built with -mavx512f -mavx512vl (see bench/CMakeLists.txt).
#include "bench/support/PeakLoop.h"
#include "bench/support/PeakRate.h"

typedef double Lanes2 __attribute__ ((vector_size (16)));
typedef double Lanes4 __attribute__ ((vector_size (32)));
typedef double Lanes8 __attribute__ ((vector_size (64)));

namespace
{
// Twelve product and twelve sum chains with the two constants fit 32 registers.
constexpr int wideChains = 12;
}   // namespace

double peak512 (int iterations) noexcept { return peak::loop<Lanes8, wideChains> (iterations); }

double peakWithWideRegisters (int lanes, int iterations) noexcept
{
    switch (lanes)
    {
        case 8:
            return peak::loop<Lanes8, wideChains> (iterations);
        case 4:
            return peak::loop<Lanes4, wideChains> (iterations);
        case 2:
            return peak::loop<Lanes2, wideChains> (iterations);
        default:
            return peak::loop<double, wideChains> (iterations);
    }
}
