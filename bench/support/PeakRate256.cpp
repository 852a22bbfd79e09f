// Built with -mavx2 (see bench/CMakeLists.txt).
#include "bench/support/PeakLoop.h"
#include "bench/support/PeakRate.h"

typedef double Lanes4 __attribute__ ((vector_size (32)));

double peak256 (int iterations) noexcept { return peak::loop<Lanes4, 7> (iterations); }
