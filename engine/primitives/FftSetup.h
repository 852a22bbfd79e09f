#pragma once

#include <memory>

namespace lustre::dsp
{
/** A real FFT of one size N in double precision, in the ordered real layout the
    Live correction design packs its spectra in:

        position 0       Re X[0]        (DC)
        position 1       Re X[N/2]      (Nyquist)
        positions 2k, 2k+1   Re X[k], Im X[k]   for k = 1 .. N/2 - 1

    Neither direction scales, so backward (forward (x)) = N * x.

    FFTW does the work. Its planner is not thread-safe, so plans are made and
    destroyed under one process-wide mutex; executing a plan needs no lock.
    A setup keeps its own FFTW buffers, so one setup runs one transform at a
    time; the owner serialises its transforms. */
class FftSetup
{
public:
    enum Direction
    {
        forward = 0,
        backward = 1
    };

    FftSetup() noexcept;
    explicit FftSetup (int size);
    ~FftSetup();

    FftSetup (FftSetup&&) noexcept;
    FftSetup& operator= (FftSetup&&) noexcept;
    FftSetup (const FftSetup&) = delete;
    FftSetup& operator= (const FftSetup&) = delete;

    /** Replaces the setup by one for size N. Sizes below 2 or odd sizes give no
        setup (the ordered layout needs a Nyquist bin); returns whether one exists. */
    bool create (int size);

    /** Frees the plans and buffers; the setup then has size 0. */
    void destroy();

    bool isValid() const noexcept { return impl != nullptr; }
    int getSize() const noexcept { return size; }

    /** Transforms N doubles from input into N doubles at output (which may be the
        same array). Does nothing without a valid setup. Never allocates. */
    void transform (const double* input, double* output, Direction direction) const noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
    int size = 0;
};

/** The FFT size the Live design uses for at least n points: the smallest number
    not below n of the form 2^a * 3^b * 5^c with 5 <= a < bitlength (n), b below the
    number of base-3 digits of n and c below the number of base-5 digits of n;
    2^bitlength (n) when no such number lies below it. */
int nearestFftSize (int n) noexcept;
}   // namespace lustre::dsp
