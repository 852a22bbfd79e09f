#pragma once

// The OUT stage of a band set: one of five output models driven by the OUT
// drive. Linear leaves the signal alone; Silky adds low-level harmonics that
// follow the signal's envelope; Mellow compresses softly; Deep compresses the
// lows and highs separately; Funky runs a hysteresis loop.

#include "engine/filters/FilterSections.h"
#include "engine/primitives/EngineModes.h"
#include "engine/primitives/SampleTypes.h"
#include "engine/stages/HysteresisStage.h"
#include "engine/stages/SoftGainCell.h"

namespace lustre::dsp
{
// Level of Silky's harmonics relative to the signal at a drive of 1 (-80 dB).
inline const double silkyHarmonicScale = db2lin (-80.0);

// The stage's drive is the OUT Drive parameter's linear gain times this factor.
inline constexpr double outDriveFactor = 1.995;

template <typename T>
class OutputStage
{
public:
    int model = OutStageModel::linear;
    double drive = 1.0;   // linear OUT drive

    Biquad<T> envelope1;   // Silky: low-pass at 200 Hz
    Biquad<T> envelope2;   // Silky: low-pass at 20 Hz
    Biquad<T> sideChain;   // Silky, Mellow, Deep: high-pass at 50 Hz
    SoftGainCell<T> mellowCell;
    SoftGainCell<T> deepLowCell;
    SoftGainCell<T> deepHighCell;
    FirstOrderFilter<T> splitFilter;   // Deep: low-pass at 1500 Hz
    HysteresisStage<T> hysteresis;   // Funky
    FirstOrderFilter<double> driveSmoother;   // Funky: low-pass at 32 Hz, one step per block

    // Designs every filter except the hysteresis stage's for the processing
    // rate R; running states are kept.
    void prepare (double processingRate) noexcept;

    void reset() noexcept;

    // The current model, in place. Model 0 and any value outside 1..4 leave
    // the block as it is.
    void processModel (SampleBlock<T>& block) noexcept;

    // Model, drive and every coefficient except the hysteresis stage's DC
    // filter; no state.
    void copySettingsFrom (const OutputStage& other) noexcept;

    // Every running state; no setting or coefficient.
    void copyStateFrom (const OutputStage& other) noexcept;

private:
    void processSilky (SampleBlock<T>& block) noexcept;
    void processMellow (SampleBlock<T>& block) noexcept;
    void processDeep (SampleBlock<T>& block) noexcept;
    void processFunky (SampleBlock<T>& block) noexcept;
};

extern template class OutputStage<S_Sample>;
extern template class OutputStage<double>;
}   // namespace lustre::dsp
