#pragma once

// The three-band equaliser of one signal path: LOW, MID and HIGH, each one
// biquad designed by the current EQ model, a third-order high-pass, the output
// stage and EQ saturation, and the auto-gain estimate. The processing chains
// (Full, Eco, and the steps the Live path calls one by one) run a block of at
// most 33 samples in place at the band set's rate.
//
// Settings change only between blocks (setters run on the audio thread between
// frames, or under the host callback lock), so nothing here locks. The chains
// allocate nothing; updateAutoGain allocates only the first time after its grid
// grows.

#include "engine/bands/AutoGainWeighting.h"
#include "engine/bands/EQBandExpression.h"
#include "engine/filters/AnalogSection.h"
#include "engine/filters/FilterSections.h"
#include "engine/fir/FirFilter.h"
#include "engine/primitives/Complex.h"
#include "engine/primitives/GroupSplit.h"
#include "engine/primitives/InstructionSets.h"
#include "engine/primitives/SampleTypes.h"
#include "engine/stages/DriveRegisters.h"
#include "engine/stages/OutputStage.h"
#include "engine/stages/PolySaturator.h"

#include <array>
#include <cstdint>
#include <vector>

namespace lustre::dsp
{
template <typename T>
class EQBandSet
{
public:
    static constexpr int numBands = 3;
    static constexpr int lowBand = 0;
    static constexpr int midBand = 1;
    static constexpr int highBand = 2;

    using AnalogCopies = std::array<AnalogSection, numBands>;
    using ComplexVector = std::vector<Complex>;

    EQBandSet();
    EQBandSet (const EQBandSet&) = delete;   // use copyFrom / copyState
    EQBandSet& operator= (const EQBandSet&) = delete;

    // ---- lifecycle ---------------------------------------------------------
    // Bands and the high-pass run at `rate`; the output stage, saturator and
    // level detectors at rate x stageMultiplier. Neither the bands nor the
    // high-pass are redesigned: after a rate change the settings are sent again.
    void prepare (double rate, int oversamplingFactor, int stageMultiplier);
    // Clears every filter state; the high-pass switch and the auto-gain ramp
    // snap to their ends.
    void reset() noexcept;

    // ---- design (between blocks) ------------------------------------------
    // One band: frequency normalised to the band set's rate, gain linear. A
    // band index outside 0..2 does nothing.
    void setBand (int band, double frequency, double gain, int shape, bool bypass);
    void setHighPass (double frequency, bool enabled);
    // The current model's design of one band into the given containers.
    void computeBand (int band, int shape, double frequency, double gain, BiquadCascade<T>& sections,
                      AnalogCopies& analogCopies);
    // Auto-gain factor = 1 / weighted level of the bands' response.
    void updateAutoGain();
    // Complex response on `grid` into `response` (sized like the grid by the
    // caller). Digital sections, or with `ideal` the analog copies; the
    // high-pass (digital) in both cases, but not in `bandsOnly`.
    void computeResponse (const ResponseGrid& grid, ComplexVector& response, ComplexVector* bandsOnly,
                          bool ideal) const;
    // Settings and coefficients of `other`, no filter states.
    void copyFrom (const EQBandSet& other);
    // Every processing state of `source`, no settings or coefficients.
    void copyState (const EQBandSet& source) noexcept;

    // ---- fields the engine pair and the Live chain write directly -----------
    void setModel (int newModel) noexcept { model = newModel; }   // applies at each band's next setBand
    int getModel() const noexcept { return model; }
    void setEqSaturation (bool on) noexcept { eqSaturation = on; }
    bool isEqSaturationOn() const noexcept { return eqSaturation; }
    void setOutStageModel (int newModel) noexcept { outputStage.model = newModel; }
    int getOutStageModel() const noexcept { return outputStage.model; }
    void setOutDrive (double drive) noexcept { outputStage.drive = drive; }
    double getOutDrive() const noexcept { return outputStage.drive; }
    // Stores the Auto Gain switch, then re-estimates unless deferred.
    void setAutoGain (bool on);
    bool isAutoGainOn() const noexcept { return autoGain; }
    double getAutoGainFactor() const noexcept { return autoGainFactor; }
    // Marks a band set of the Live path: high-pass switches at once, auto gain
    // from the ideal response and estimated by the refresh, not by the setters.
    void setLiveFlags() noexcept;
    bool isLive() const noexcept { return live; }
    bool usesIdealResponse() const noexcept { return idealResponse; }
    bool defersAutoGain() const noexcept { return deferredAutoGain; }
    // The Live path runs no biquad for a band it realises by its FIR alone.
    void clearDesignedBit (int band) noexcept;

    EQBandExpression<T>& getExpression() noexcept { return expression; }
    const EQBandExpression<T>& getExpression() const noexcept { return expression; }

    unsigned getEnabledMask() const noexcept { return enabledMask; }
    unsigned getDesignedMask() const noexcept { return designedMask; }
    unsigned getBoostMask() const noexcept { return boostMask; }
    unsigned getFlatMask() const noexcept { return flatMask; }
    double getRate() const noexcept { return rate; }
    int getOversamplingFactor() const noexcept { return oversamplingFactor; }
    const ResponseGrid& getGrid() const noexcept { return grid; }
    const AutoGainWeighting& getWeighting() const noexcept { return weighting; }
    bool isHighPassOff() const noexcept { return highPassOff; }
    std::uint32_t getSwitchLength() const noexcept { return switchLength; }
    std::uint32_t getSwitchPosition() const noexcept { return switchPosition; }
    std::uint32_t getRampLength() const noexcept { return rampLength; }
    std::uint32_t getRampPosition() const noexcept { return rampPosition; }
    const Biquad<T>& getBandSection (int band) const noexcept
    {
        return bandSections.sections[static_cast<std::size_t> (band)];
    }
    const AnalogSection& getAnalogCopy (int band) const noexcept
    {
        return analogCopies[static_cast<std::size_t> (band)];
    }
    const HighPassFilter<T>& getHighPass() const noexcept { return highPass; }
    const OutputStage<T>& getOutputStage() const noexcept { return outputStage; }

    // ---- processing chains (audio thread) ----------------------------------
    // Bands with EQ saturation, output stage, saturated EQ signal, high-pass
    // with its switch crossfade, auto gain with its ramp.
    void processFull (SampleBlock<T>& block) noexcept;
    // Whether nothing in the Full chain depends on where blocks begin: Silky, the
    // high-pass steadily in or out, no auto-gain ramp running or due.
    bool fullChainIsSteady() const noexcept;
    // processFull on n samples in place, any n, in one run, while the chain is
    // steady. Returns false, having done nothing, for bands the fused loop does
    // not cover.
    bool processFullSteady (T* samples, int n) noexcept;
    // Bands and high-pass only; the caller applies the auto-gain factor.
    void processEco (SampleBlock<T>& block) noexcept;
    // The same on n samples in place, any n: Eco runs a whole oversampled block at once.
    void processEco (T* samples, int n) noexcept;
    // The same with the results split by phase into `split` (what is left in
    // `samples` is scratch): the decimator that follows takes them from there.
    void processEco (T* samples, int n, const GroupSplit<T>& split) noexcept;
    // The same on the host block `input` of `count` samples zero-stuffed to the
    // split's step times its rate (each sample times the step, then zeros),
    // where the chain can take the stuffed samples as it goes; false, with
    // nothing done, where it cannot.
    bool processEcoStuffed (const T* input, int count, const GroupSplit<T>& split) noexcept;
    // The designed bands in place. With EQ saturation on and a boosting band,
    // the boost alone goes to `eqSatBlock` and `produced` becomes true;
    // otherwise `eqSatBlock` is left alone and `produced` is false.
    void processBands (SampleBlock<T>& block, SampleBlock<T>& eqSatBlock, bool& produced) noexcept;
    // The Live path's whole linear chain on one block: the bands, `correction`
    // (the FIR that follows them), the high-pass and the auto-gain factor, with
    // the high-pass running beside the bands. Returns false, having done
    // nothing, unless the three bands run skewed and the high-pass is steadily in.
    bool processLiveLinearFused (SampleBlock<T>& block, FirFilter<T>& correction) noexcept;
    // OUT level detector and the OUT Stage model; nothing for Linear.
    void processDrive (SampleBlock<T>& block) noexcept;
    // EQ-saturation level detector, then adds the saturated EQ signal.
    void processSaturator (SampleBlock<T>& block, const SampleBlock<T>& eqSatBlock) noexcept;
    // High-pass with its switch crossfade, then auto gain.
    void processOutput (SampleBlock<T>& block) noexcept;

    // The OUT detector, Silky, and the EQ saturation as locals, for loops that
    // run them sample by sample beside other work; save writes them back.
    template <bool Silky, bool Saturate>
    DriveRegisters<T, Silky, Saturate> loadDriveRegisters() const noexcept
    {
        return { outLevelDetector, outputStage, eqSatLevelDetector, saturator };
    }
    template <bool Silky, bool Saturate>
    void saveDriveRegisters (const DriveRegisters<T, Silky, Saturate>& registers) noexcept
    {
        registers.save (outLevelDetector, outputStage, eqSatLevelDetector, saturator);
    }

    // The Funky model's filters, emphasis factor and trim for processing rate R.
    static void initInternalFilters (HysteresisStage<T>& stage, double processingRate) noexcept;

    // ---- meters -------------------------------------------------------------
    // 0 for Linear, else the OUT detector's output (mean of the lanes).
    double getOutStageLevel() const noexcept;
    // 0 with EQ saturation off, else the EQ-saturation detector's output.
    double getEqSatLevel() const noexcept;

private:
    void runBand (int band, T* samples, int n) noexcept;
    // Each designed band in order: flat ones only advance their state, the
    // others run unless their bit is in `alreadyRun`.
    void runDesignedBands (T* samples, int n, unsigned alreadyRun) noexcept;
    void advanceFlatBand (int band, const T* samples, int n) noexcept;
    void rebuildFlatMask (bool bypass) noexcept;
    void processHighPassSwitch (SampleBlock<T>& block) noexcept;
    void processGain (SampleBlock<T>& block) noexcept;
    void processAutoGain (T* samples, int n) noexcept;
    // Whether processAutoGain would scale by one steady factor, starting no ramp.
    bool autoGainIsSteady() const noexcept;
    // The high-pass wholly in: on, with its switch crossfade over (a position past
    // the length, never made here, counts as the end).
    bool highPassSteadilyIn() const noexcept;

    // The chains with their sections in one loop per block (see the .cpp).
    // The band forms refuse (false) a setting they do not cover: a flat band
    // among the designed ones, or an EQ-saturation signal without a running boost.
    bool fusedBandOrder (Biquad<T>** order, int& count, int& boostCount, bool& produced) noexcept;
    bool processBandsFused (SampleBlock<T>& block, T* eqSat, bool& produced) noexcept;
    bool processSilkyChainFused (T* samples, int n, bool steadyHighPass) noexcept;
    // The Eco chain in one loop; false, with nothing done, where it cannot run so.
    // With a split, a true return leaves the results in the split.
    bool processEcoFused (T* samples, int n, const GroupSplit<T>* split) noexcept;
    // The designed bands in order; returns how many.
    int designedOrder (Biquad<T>** order) noexcept;
    template <int Count, int Boosts>
    static void runBandCascade (Biquad<T>* const* sections, T* samples, T* eqSat, int n) noexcept;
    // Each loop has one body and two builds of it: the baseline one and one
    // with 32 vector registers (no state spilled to the stack), chosen per block.
    // Returns whether it wrote the results into the split (when given).
    template <int Count, bool HighPass>
    bool runEcoCascade (Biquad<T>* const* sections, T* samples, int n, const GroupSplit<T>* split) noexcept;
    template <int Count, bool HighPass>
    LUSTRE_VECTOR512 void runEcoCascadeWide (Biquad<T>* const* sections, T* samples, int n) noexcept;
    template <int Count, bool HighPass>
    LUSTRE_ALWAYS_INLINE inline void runEcoCascadeBody (Biquad<T>* const* sections, T* samples, int n) noexcept;
    template <int Count, int Boosts, bool Silky, bool Saturate, bool HighPass>
    void runOutputChain (Biquad<T>* const* sections, T* samples, int n, const T* eqSat) noexcept;
    template <int Count, int Boosts, bool Silky, bool Saturate, bool HighPass>
    LUSTRE_VECTOR512 void runOutputChainWide (Biquad<T>* const* sections, T* samples, int n, const T* eqSat) noexcept;
    template <int Boosts, bool HighPass>
    LUSTRE_VECTOR512 void runOutputChainChained (Biquad<T>* const* sections, T* samples, int n) noexcept;
    template <int Count, int Boosts, bool Silky, bool Saturate, bool HighPass>
    LUSTRE_ALWAYS_INLINE inline void runOutputChainBody (Biquad<T>* const* sections, T* samples, int n,
                                                         const T* eqSat) noexcept;
    void designLowBand (int shape, double f, double G, Biquad<T>& section, AnalogSection& analog) const noexcept;
    void designHighBand (int shape, double f, double G, Biquad<T>& section, AnalogSection& analog) const noexcept;

    static void feedDetector (Biquad<T>& detector, const SampleBlock<T>& block, double drive) noexcept;

    int model = 0;
    double rate = 44100.0;
    int oversamplingFactor = 1;
    EQBandExpression<T> expression;
    bool live = false;
    std::uint32_t switchLength = 1600;
    std::uint32_t switchPosition = 0;   // 0: high-pass out, switchLength: in
    bool highPassOff = true;
    HighPassFilter<T> highPass;
    BiquadCascade<T> bandSections { numBands };
    AnalogCopies analogCopies {};   // radians per second
    unsigned enabledMask = 0;   // bit per band: not bypassed
    unsigned designedMask = 0;   // not bypassed and designed
    unsigned boostMask = 0;   // not bypassed and gain > 1
    unsigned flatMask = 0;   // section holds exactly the identity
    OutputStage<T> outputStage;
    bool eqSaturation = false;
    SaturatorState<T> saturator;
    AutoGainWeighting weighting { 20.0, 20480.0 };
    ResponseGrid grid;
    bool idealResponse = false;
    bool deferredAutoGain = false;
    bool autoGain = false;
    double autoGainCurrent = 1.0;
    double autoGainPrevious = 1.0;
    double autoGainFactor = 1.0;   // target of the ramp
    std::uint32_t rampPosition = 0;
    std::uint32_t rampLength = 0;
    Biquad<T> outLevelDetector;
    Biquad<T> eqSatLevelDetector;

    // Working vectors of updateAutoGain, kept so that re-estimating on the
    // audio thread does not allocate.
    ComplexVector responseScratch;
    ComplexVector bandsOnlyScratch;
};

extern template class EQBandSet<S_Sample>;
extern template class EQBandSet<double>;
}   // namespace lustre::dsp
