#include "bench/support/PeakLoop.h"
#include "bench/support/PeakRate.h"

typedef double Lanes2 __attribute__ ((vector_size (16)));

double peakScalar (int iterations) noexcept { return peak::loop<double> (iterations); }
double peak128 (int iterations) noexcept { return peak::loop<Lanes2> (iterations); }
