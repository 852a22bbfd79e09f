// Built with -mavx512f (see bench/CMakeLists.txt).
#include "bench/support/PeakLoop.h"
#include "bench/support/PeakRate.h"

typedef double Lanes8 __attribute__ ((vector_size (64)));

double peak512 (int iterations) noexcept { return peak::loop<Lanes8> (iterations); }
