#pragma once

// The machine's peak rate of independent double products and sums, in
// operations per nanosecond, at one vector width. Each width is compiled in a
// source of its own with its instruction set switched on for the whole file: a
// generic vector type met outside such a file is split into narrower halves
// before any target attribute applies, which measured 256-bit vectors at half
// their rate. Call peak256 / peak512 only where the processor has AVX2 /
// AVX-512F.
double peakScalar (int iterations) noexcept;
double peak128 (int iterations) noexcept;
double peak256 (int iterations) noexcept;
double peak512 (int iterations) noexcept;

// Every width with AVX-512's thirty-two registers, so that enough independent
// chains fit to fill the units (the sixteen-register builds above fall short on
// a core with wide units). Call only where the processor has AVX-512F and VL;
// `lanes` is 1, 2, 4 or 8.
double peakWithWideRegisters (int lanes, int iterations) noexcept;
bool processorHasWideRegisters() noexcept;
