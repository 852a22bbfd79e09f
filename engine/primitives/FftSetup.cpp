/*
 * Wraps FFTW's real-to-complex and complex-to-real plans for one even size N, with FFTW buffers
 * owned by a private Impl. create() builds an Impl and keeps it only when both plans exist;
 * destroy() drops it and sets the size to 0. transform() copies the input into the Impl's buffer,
 * runs one plan and repacks between FFTW's half-spectrum and the ordered layout. nearestFftSize()
 * searches upward from n for a size with only factors 2, 3 and 5.
 */
#include "engine/primitives/FftSetup.h"

#include <fftw3.h>

#include <mutex>

namespace lustre::dsp
{
namespace
{
    /** FFTW's planner keeps global state; every plan is made and destroyed under this. */
    std::mutex& plannerMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    // Strips the factors 2, 3 and 5 while counting their exponents, so the test passes only when
    // nothing else remains. For example, 160 leaves a = 5, b = 0, c = 1. The value must be
    // positive, because 0 % 2 is 0 and the first loop would never end.
    bool isPowerOfSmallPrimes (int value, int maxA, int maxB, int maxC) noexcept
    {
        int a = 0, b = 0, c = 0;
        while (value % 2 == 0)
        {
            value /= 2;
            ++a;
        }
        while (value % 3 == 0)
        {
            value /= 3;
            ++b;
        }
        while (value % 5 == 0)
        {
            value /= 5;
            ++c;
        }
        return value == 1 && a >= 5 && a < maxA && b < maxB && c < maxC;
    }

    // Gives the number of base-`base` digits of value, and 0 for any value of 0 or below. For
    // example, digitCount (150, 3) is 5, since 81 <= 150 < 243.
    int digitCount (int value, int base) noexcept
    {
        int digits = 0;
        for (; value > 0; value /= base)
            ++digits;
        return digits;
    }
}   // namespace

struct FftSetup::Impl
{
    explicit Impl (int n) : real (fftw_alloc_real ((size_t) n)), spectrum (fftw_alloc_complex ((size_t) (n / 2 + 1)))
    {
        // When an allocation fails, no plan is made, isComplete() stays false, and create() throws
        // this Impl away.
        if (real == nullptr || spectrum == nullptr)
            return;

        const std::lock_guard<std::mutex> lock (plannerMutex());
        forwardPlan = fftw_plan_dft_r2c_1d (n, real, spectrum, FFTW_ESTIMATE);
        backwardPlan = fftw_plan_dft_c2r_1d (n, spectrum, real, FFTW_ESTIMATE);
    }

    ~Impl()
    {
        {
            const std::lock_guard<std::mutex> lock (plannerMutex());
            if (forwardPlan != nullptr)
                fftw_destroy_plan (forwardPlan);
            if (backwardPlan != nullptr)
                fftw_destroy_plan (backwardPlan);
        }
        fftw_free (real);
        fftw_free (spectrum);
    }

    Impl (const Impl&) = delete;
    Impl& operator= (const Impl&) = delete;

    bool isComplete() const noexcept { return forwardPlan != nullptr && backwardPlan != nullptr; }

    double* real = nullptr;
    fftw_complex* spectrum = nullptr;
    fftw_plan forwardPlan = nullptr;
    fftw_plan backwardPlan = nullptr;
};

FftSetup::FftSetup() noexcept = default;

FftSetup::FftSetup (int n) { create (n); }

FftSetup::~FftSetup() = default;
FftSetup::FftSetup (FftSetup&&) noexcept = default;
FftSetup& FftSetup::operator= (FftSetup&&) noexcept = default;

bool FftSetup::create (int n)
{
    // Destroying first means a failed create leaves an empty setup with size 0.
    destroy();

    if (n < 2 || n % 2 != 0)
        return false;

    auto made = std::make_unique<Impl> (n);
    if (! made->isComplete())
        return false;

    impl = std::move (made);
    size = n;
    return true;
}

void FftSetup::destroy()
{
    impl.reset();
    size = 0;
}

void FftSetup::transform (const double* input, double* output, Direction direction) const noexcept
{
    if (impl == nullptr)
        return;

    const int n = size;
    const int half = n / 2;
    double* const real = impl->real;
    fftw_complex* const spectrum = impl->spectrum;

    if (direction == forward)
    {
        // The input goes into FFTW's own buffer before the plan runs, which is why output may be
        // the same array as input.
        for (int i = 0; i < n; ++i)
            real[i] = input[i];

        fftw_execute (impl->forwardPlan);

        // With real input, the DC and Nyquist bins have zero imaginary parts, so their two real
        // parts share slots 0 and 1.
        output[0] = spectrum[0][0];
        output[1] = spectrum[half][0];
        for (int k = 1; k < half; ++k)
        {
            output[2 * k] = spectrum[k][0];
            output[2 * k + 1] = spectrum[k][1];
        }
        return;
    }

    // The imaginary parts of DC and Nyquist are forced to zero, since the packed layout carries
    // none.
    spectrum[0][0] = input[0];
    spectrum[0][1] = 0.0;
    spectrum[half][0] = input[1];
    spectrum[half][1] = 0.0;
    for (int k = 1; k < half; ++k)
    {
        spectrum[k][0] = input[2 * k];
        spectrum[k][1] = input[2 * k + 1];
    }

    fftw_execute (impl->backwardPlan);

    for (int i = 0; i < n; ++i)
        output[i] = real[i];
}

int nearestFftSize (int n) noexcept
{
    if (n <= 0)
        return 1;

    // For example, n = 150 gives bits 8, limit 256, maxB 5 and maxC 4, and the first passing
    // candidate is 160 = 2^5 x 5.
    const int bits = digitCount (n, 2);
    const int limit = 1 << bits;
    const int maxB = digitCount (n, 3);
    const int maxC = digitCount (n, 5);

    for (int candidate = n; candidate < limit; ++candidate)
        if (isPowerOfSmallPrimes (candidate, bits, maxB, maxC))
            return candidate;

    return limit;
}
}   // namespace lustre::dsp
