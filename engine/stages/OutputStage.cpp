/*
 * Applies the selected OUT model to a block in place: processModel dispatches on model. Silky,
 * Mellow and Deep each take a detector from the 50 Hz sideChain high-pass before shaping the
 * block, and Funky hands the block to the hysteresis stage. prepare sets the filters and gain
 * cells from the processing rate and has to run before processing so their coefficients match that
 * rate; reset returns their running state to its start. Settings and running state are copied by
 * separate calls, so a second stage can take either one alone.
 */
#include "engine/stages/OutputStage.h"

#include "engine/filters/FilterDesign.h"
#include "engine/filters/FilterStates.h"

namespace lustre::dsp
{
template <typename T>
void OutputStage<T>::prepare (double processingRate) noexcept
{
    const double R = processingRate;
    // Each design takes its cutoff as a fraction of the processing rate; at 48000 Hz, 200 / R is
    // about 0.00417.
    envelope1.setCoefficients (designLowPass2 (200.0 / R));
    envelope2.setCoefficients (designLowPass2 (20.0 / R));
    // 0.7071067811865476 is 1/sqrt(2), the Butterworth Q of a second-order section.
    sideChain.setCoefficients (designHighPass2 (50.0 / R, 0.7071067811865476));
    mellowCell.prepare (R);
    deepLowCell.prepare (R);
    deepHighCell.prepare (R);
    splitFilter.setCoefficients (designLowPass1 (1500.0 / R));
    // processFunky steps this smoother once per block, not once per sample, though it is designed
    // here from the processing rate.
    driveSmoother.setCoefficients (designLowPass1 (32.0 / R));
}

template <typename T>
void OutputStage<T>::reset() noexcept
{
    // The envelopes and gain cells start as if a full-scale signal had just
    // ended; everything else starts silent.
    settleAtUnitInput (envelope1);
    settleAtUnitInput (envelope2);
    // Each cell's reset sets its gain and mean square to 1 and settles its smoother, matching the
    // envelopes above.
    mellowCell.reset();
    deepLowCell.reset();
    deepHighCell.reset();
    sideChain.reset();
    splitFilter.reset();
    hysteresis.reset();
    driveSmoother.reset();
}

template <typename T>
void OutputStage<T>::processModel (SampleBlock<T>& block) noexcept
{
    switch (model)
    {
        case OutStageModel::silky:
            processSilky (block);
            break;
        case OutStageModel::mellow:
            processMellow (block);
            break;
        case OutStageModel::deep:
            processDeep (block);
            break;
        case OutStageModel::funky:
            processFunky (block);
            break;
        // Linear (model 0) and any value outside the four cases land here, so the block passes
        // unchanged.
        default:
            break;
    }
}

template <typename T>
void OutputStage<T>::processSilky (SampleBlock<T>& block) noexcept
{
    // Every loop below stops at n, so scratch samples past the usable count never reach block.
    const int n = block.usableCount();
    // The copy keeps the side-chain filtering out of the signal itself; only the added terms are
    // built from it.
    SampleBlock<T> high = block;
    sideChain.process (high);

    SampleBlock<T> squared (block.count);
    for (int i = 0; i < n; ++i)
        squared[i] = high[i] * high[i];

    // Both envelopes smooth the same squared, high-passed signal, and the 200 Hz one follows level
    // changes faster than the 20 Hz one.
    SampleBlock<T> fast = squared;
    envelope1.process (fast);
    SampleBlock<T> slow = squared;
    envelope2.process (slow);

    const T zero {};
    // At a drive of 1, k is the -80 dB scale, 1e-4.
    const double k = silkyHarmonicScale * drive;
    for (int i = 0; i < n; ++i)
    {
        // A second-order low-pass can ring below zero, so the max keeps the square root's argument
        // non-negative.
        const T e1 = sampleSqrt (sampleMax (zero, fast[i]));
        const T e2 = sampleSqrt (sampleMax (zero, slow[i]));
        // Adds k x high^2 x e1 and k x high^3 x e2; with high 0.5, e1 0.5, e2 0.5 and k 1e-4 that
        // is 1.25e-5 + 6.25e-6 = 1.875e-5.
        block[i] = (block[i] + k * squared[i] * e1) + k * (squared[i] * high[i]) * e2;
    }
}

template <typename T>
void OutputStage<T>::processMellow (SampleBlock<T>& block) noexcept
{
    const int n = block.usableCount();
    SampleBlock<T> detector = block;
    sideChain.process (detector);
    // Each sample is scaled by the gain the cell held before that sample, while the high-passed
    // detector moves the cell on.
    for (int i = 0; i < n; ++i)
        block[i] = block[i] * mellowCell.step (detector[i], drive).gain;
}

template <typename T>
void OutputStage<T>::processDeep (SampleBlock<T>& block) noexcept
{
    const int n = block.usableCount();
    SampleBlock<T> low = block;
    splitFilter.process (low);
    // High is the remainder, so low + high rebuilds the block exactly when both gains are 1.
    SampleBlock<T> high = block - low;
    SampleBlock<T> lowDetector = low;
    // Only the low band passes through the side-chain high-pass; the high band's cell reads the
    // band directly.
    sideChain.process (lowDetector);
    for (int i = 0; i < n; ++i)
    {
        const T lowGain = deepLowCell.step (lowDetector[i], drive).gain;
        const T highGain = deepHighCell.step (high[i], drive).gain;
        block[i] = high[i] * highGain + low[i] * lowGain;
    }
}

template <typename T>
void OutputStage<T>::processFunky (SampleBlock<T>& block) noexcept
{
    // The drive reaches the loop through a smoother stepped once per block.
    const double smoothedDrive = driveSmoother.tick (drive);
    hysteresis.process (block, smoothedDrive);
}

template <typename T>
void OutputStage<T>::copySettingsFrom (const OutputStage& other) noexcept
{
    model = other.model;
    drive = other.drive;
    envelope1.setCoefficients (other.envelope1);
    envelope2.setCoefficients (other.envelope2);
    sideChain.setCoefficients (other.sideChain);
    mellowCell.copyCoefficientsFrom (other.mellowCell);
    deepLowCell.copyCoefficientsFrom (other.deepLowCell);
    deepHighCell.copyCoefficientsFrom (other.deepHighCell);
    splitFilter.setCoefficients (other.splitFilter);
    hysteresis.copyCoefficientsFrom (other.hysteresis);
    driveSmoother.setCoefficients (other.driveSmoother);
}

template <typename T>
void OutputStage<T>::copyStateFrom (const OutputStage& other) noexcept
{
    // copyFilterState takes the source first and the destination second.
    copyFilterState (other.envelope1, envelope1);
    copyFilterState (other.envelope2, envelope2);
    copyFilterState (other.sideChain, sideChain);
    mellowCell.copyStateFrom (other.mellowCell);
    deepLowCell.copyStateFrom (other.deepLowCell);
    deepHighCell.copyStateFrom (other.deepHighCell);
    copyFilterState (other.splitFilter, splitFilter);
    hysteresis.copyStateFrom (other.hysteresis);
    copyFilterState (other.driveSmoother, driveSmoother);
}

// These explicit instantiations match the header's extern declarations, so the members are
// compiled only here, for S_Sample and double.
template class OutputStage<S_Sample>;
template class OutputStage<double>;
}   // namespace lustre::dsp
