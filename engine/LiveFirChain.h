#pragma once

#include "engine/AlignedBuffer.h"
#include "engine/Complex.h"
#include "engine/FftSetup.h"

#include <vector>

/** The FFT work of the Live correction filter: turns the ratio of an ideal
    (analog) response to the realised (biquad) response on bins + 1 points from
    DC to Nyquist into a minimum-phase FIR of at most bins taps.

    Every buffer is sized by prepare(), so a design allocates nothing. One design
    runs at a time; the owner serialises them. */
class LiveCorrectionDesigner
{
public:
    /** Sets the FFT size N (even); bins = N / 2. Allocates. */
    void prepare (int fftSize);

    int getFftSize() const noexcept { return fft.getSize(); }
    int getBins() const noexcept { return bins; }

    /** The minimum-phase spectrum with magnitude max (|m[k]|, -144 dB) at the
        bins + 1 points k = 0 .. bins (real-cepstrum method). Writes bins + 1
        values to result. */
    void minimumPhaseFir (const double* magnitude, Complex* result) noexcept;

    /** Designs the correction for two responses of bins + 1 points each. The taps
        are then available from getTaps(); returns the number of taps worth
        keeping (at most bins). */
    int correctionTarget (const Complex* digital, const Complex* ideal) noexcept;

    /** The bins taps of the last correctionTarget (the ones past its count
        included). */
    const double* getTaps() const noexcept { return taps.data(); }

    /** Levels below -144 dB are raised to it before any ratio or logarithm. */
    static double magnitudeFloor() noexcept;

    /** Taps at or below -100 dB after the last significant one are dropped. */
    static double tapThreshold() noexcept;

private:
    /** Count of taps to keep: up to the last tap above the threshold, extended to
        the first sign change or zero after it. */
    int truncatedCount() const noexcept;

    FftSetup fft;
    int bins = 0;
    AlignedBuffer input, output;
    std::vector<double> magnitudes;
    std::vector<Complex> spectrum;
    std::vector<double> taps;
};
