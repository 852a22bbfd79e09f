#pragma once

// A compressor-like gain computer: it measures the level of the signal it has
// already gained (feedback), maps it through a soft tanh curve to a gain of at
// most 1 and smooths that gain. The Mellow and Deep output models are built of
// these cells.

#include "engine/filters/FilterDesign.h"
#include "engine/filters/FilterSections.h"
#include "engine/filters/FilterStates.h"
#include "engine/primitives/Decibels.h"
#include "engine/primitives/SampleTypes.h"

namespace lustre::dsp
{
// Level scale of the cell's detector (-20 dB).
inline const double softGainDetectorScale = db2lin (-20.0);

template <typename T>
struct SoftGainCell
{
    Biquad<T> smoother;   // smooths the gain: low-pass at 3000 Hz, Q 0.72
    T gain { 1.0 };   // the gain the cell applies
    T meanSquare {};   // envelope of the squared, gained input
    double envelopeCoefficient = 0.0;

    struct Step
    {
        T gain;   // the gain held before this sample (the one to apply)
        T gained;   // the input times that gain
    };

    void prepare (double processingRate) noexcept
    {
        envelopeCoefficient = 1.0 / (processingRate * 0.000375);   // 0.375 ms
        smoother.setCoefficients (designLowPassBilinear (3000.0 / processingRate, 0.72));
    }

    // Starts as if a full-scale signal had just ended.
    void reset() noexcept
    {
        settleAtUnitInput (smoother);
        gain = T (1.0);
        meanSquare = T (1.0);
    }

    Step step (T input, double drive) noexcept
    {
        const T previousGain = gain;
        const T gained = previousGain * input;
        meanSquare = meanSquare + envelopeCoefficient * (gained * gained - meanSquare);
        const T b = softGainDetectorScale * drive * sampleSqrt (meanSquare) + 1e-18;
        gain = smoother.tick (tanhOverArgument (b));
        return { previousGain, gained };
    }

    void copyCoefficientsFrom (const SoftGainCell& other) noexcept
    {
        smoother.setCoefficients (other.smoother);
        envelopeCoefficient = other.envelopeCoefficient;
    }

    void copyStateFrom (const SoftGainCell& other) noexcept
    {
        copyFilterState (other.smoother, smoother);
        gain = other.gain;
        meanSquare = other.meanSquare;
    }

private:
    // tanh(b)/b by its [7/6] Pade form: 1 for small b, falling as b grows.
    static T tanhOverArgument (T b) noexcept
    {
        const T u = b * b;
        const T numerator = ((378.0 + u) * u + 17325.0) * u + 135135.0;
        const T denominator = ((28.0 * u + 3150.0) * u + 62370.0) * u + 135135.0;
        return (b * numerator / denominator) / b;
    }
};
}   // namespace lustre::dsp
