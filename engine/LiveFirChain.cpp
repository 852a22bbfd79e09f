/*
 * Designs a minimum-phase FIR that corrects one frequency response towards another. prepare must
 * run first; until then bins is zero and the other calls return at once. correctionTarget takes
 * the per-bin magnitude ratio, gives it minimum phase through the real cepstrum, transforms back
 * to taps and returns how many to keep. The input and output buffers are scratch shared by every
 * transform.
 */
#include "engine/LiveFirChain.h"

#include "engine/Decibels.h"

#include <algorithm>
#include <cmath>

double LiveCorrectionDesigner::magnitudeFloor() noexcept
{
    // Computed once, on first call; flooring keeps the log and the division finite when a
    // magnitude is zero.
    static const double floor = db2lin (-144.0);
    return floor;
}

double LiveCorrectionDesigner::tapThreshold() noexcept
{
    static const double threshold = db2lin (-100.0);
    return threshold;
}

void LiveCorrectionDesigner::prepare (int fftSize)
{
    // Same size and a valid FFT: nothing is rebuilt and the buffers keep their contents.
    if (fftSize == fft.getSize() && fft.isValid())
        return;

    fft.create (fftSize);
    const int n = fft.getSize();
    // Bins 0 to bins inclusive span DC to Nyquist, hence bins + 1 magnitudes; the taps take the
    // first half of the n samples.
    bins = n / 2;
    input.allocate ((size_t) n);
    output.allocate ((size_t) n);
    magnitudes.assign ((size_t) (bins + 1), 1.0);
    spectrum.assign ((size_t) (bins + 1), Complex (1.0));
    taps.assign ((size_t) bins, 0.0);
}

void LiveCorrectionDesigner::minimumPhaseFir (const double* magnitude, Complex* result) noexcept
{
    if (bins == 0)
        return;

    const int n = 2 * bins;
    const double floor = magnitudeFloor();
    auto logMagnitude = [&] (int k) { return std::log (std::max (std::abs (magnitude[k]), floor)); };

    // Real cepstrum of the log magnitude.
    double* const in = input.data();
    double* const out = output.data();
    // Packed layout used by these transforms: DC in slot 0, Nyquist in slot 1, then real and
    // imaginary pairs for bins 1 to bins - 1.
    in[0] = logMagnitude (0);
    in[1] = logMagnitude (bins);
    for (int k = 1; k < bins; ++k)
    {
        in[2 * k] = logMagnitude (k);
        in[2 * k + 1] = 0.0;
    }
    fft.transform (in, out, FftSetup::backward);

    const double scale = 1.0 / n;
    for (int i = 0; i < n; ++i)
        out[i] *= scale;

    // Fold the cepstrum onto its causal half around the middle value, which
    // leaves the log magnitude alone and makes the phase minimum.
    const double middle = out[bins];
    in[0] = out[0] - middle;
    for (int i = 1; i < bins; ++i)
        in[i] = 2.0 * (out[i] - middle);
    in[bins] = out[bins] - middle;
    for (int i = bins + 1; i < n; ++i)
        in[i] = 0.0;
    for (int i = 0; i < n; ++i)
        in[i] += middle;

    fft.transform (in, out, FftSetup::forward);

    auto exponential = [] (double re, double im) {
        const double size = std::exp (re);
        return Complex (size * std::cos (im), size * std::sin (im));
    };
    // The forward transform gives log magnitude as the real part and phase as the imaginary; DC
    // and Nyquist carry no phase.
    result[0] = exponential (out[0], 0.0);
    result[bins] = exponential (out[1], 0.0);
    for (int k = 1; k < bins; ++k)
        result[k] = exponential (out[2 * k], out[2 * k + 1]);
}

int LiveCorrectionDesigner::correctionTarget (const Complex* digital, const Complex* ideal) noexcept
{
    if (bins == 0)
        return 0;

    const double floor = magnitudeFloor();
    for (int k = 0; k <= bins; ++k)
        magnitudes[(size_t) k] = std::max (ideal[k].magnitude(), floor) / std::max (digital[k].magnitude(), floor);

    minimumPhaseFir (magnitudes.data(), spectrum.data());

    const int n = 2 * bins;
    double* const in = input.data();
    double* const out = output.data();
    // DC and Nyquist come out of minimumPhaseFir real and positive, so their magnitude fills the
    // packed slots.
    in[0] = spectrum[0].magnitude();
    in[1] = spectrum[(size_t) bins].magnitude();
    for (int k = 1; k < bins; ++k)
    {
        in[2 * k] = spectrum[(size_t) k].re;
        in[2 * k + 1] = spectrum[(size_t) k].im;
    }
    fft.transform (in, out, FftSetup::backward);

    const double scale = 1.0 / n;
    for (int i = 0; i < bins; ++i)
        taps[(size_t) i] = out[i] * scale;

    return truncatedCount();
}

int LiveCorrectionDesigner::truncatedCount() const noexcept
{
    const double threshold = tapThreshold();

    // Walks back to the last tap above the threshold; with none, all taps are kept. After it, the
    // cut falls at the first tap that is zero or differs in sign: last at 5 holding 0.01, then
    // 1e-6 and -1e-7, returns 7; no such tap gives last + 1.
    int last = bins - 1;
    while (last >= 0 && ! (std::abs (taps[(size_t) last]) > threshold))
        --last;

    if (last < 0)
        return bins;

    for (int k = last + 1; k < bins; ++k)
        if (taps[(size_t) last] * taps[(size_t) k] <= 0.0)
            return k;

    return last + 1;
}
