/*
 * Builds the scalar and 128-bit peak measurements, each running seven product and seven sum
 * chains, and detects AVX-512F with VL.
 */
#include "bench/support/PeakRate.h"
#include "bench/support/PeakLoop.h"

typedef double Lanes2 __attribute__ ((vector_size (16)));

double peakScalar (int iterations) noexcept { return peak::loop<double, 7> (iterations); }
double peak128 (int iterations) noexcept { return peak::loop<Lanes2, 7> (iterations); }

bool processorHasWideRegisters() noexcept
{
    return __builtin_cpu_supports ("avx512f") != 0 && __builtin_cpu_supports ("avx512vl") != 0;
}
