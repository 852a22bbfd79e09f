#pragma once

#include "engine/bands/EQBandSet.h"
#include "engine/filters/AnalogSection.h"
#include "engine/filters/FilterSections.h"
#include "engine/fir/FirFilter.h"
#include "engine/live/LiveSettings.h"
#include "engine/primitives/AlignedBuffer.h"
#include "engine/primitives/Complex.h"
#include "engine/primitives/FftSetup.h"
#include "engine/primitives/SampleTypes.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace lustre::dsp
{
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

/** One band set of the Live path with what runs beside it: its correction FIR
    and its own states of the three oversampling low-passes (signal, EQ
    saturation, decimation), so a crossfade's old and new sides never share a
    filter state. */
template <typename T>
struct LiveSlot
{
    LiveSlot();

    EQBandSet<T> bands;
    FirFilter<T> fir;
    BiquadCascade<T> signalLowPass, eqSatLowPass, decimationLowPass;
};

/** The "Live" quality path: the band set at the host rate, a minimum-phase FIR
    that corrects the biquads' magnitude towards the analog curves, the drive and
    EQ saturation oversampled 2x or 4x on their difference from the linear
    signal, and no latency.

    Threads: the setters write the pending settings and the edit band set under
    the settings lock; refresh() designs on a private slot under the design lock
    (one design at a time) and publishes under the swap lock; process() adopts a
    published design under the swap lock when no crossfade runs and crossfades
    to it over 20 ms. The settings and swap locks are never held together.
    prepare() and reset() need the caller to keep process() out. */
template <typename T>
class LiveFirChain
{
public:
    static constexpr int numBands = 3;
    /** Bands at or above this normalised frequency run no biquad: the FIR alone realises them. */
    static constexpr double firOnlyFrequency = 0.39;

    LiveFirChain();

    LiveFirChain (const LiveFirChain&) = delete;
    LiveFirChain& operator= (const LiveFirChain&) = delete;

    /** Sets the oversampling factor, low-passes, band-set rates, crossfade length
        and FFT size for a host rate. The FIRs in play keep running until the
        next refresh is adopted. Allocates. */
    void prepare (double rate);

    /** Designs and publishes a new correction when settings changed since the
        last design. With waitForDesign false (the audio thread in real time) it
        gives up at once when another design is running. */
    void refresh (bool waitForDesign = true);

    /** refresh(), then plays the design at once (no crossfade) and clears the signal
        state of the playing and staged band sets. */
    void reset();

    /** Silences the playing (and fading-out) band sets, FIRs and low-passes
        without designing anything, so a chain that was idle does not replay old
        audio. Audio side only. */
    void clearSignalState() noexcept;

    /** Processes one block in place (at most 33 samples). Audio thread only. */
    void process (SampleBlock<T>& block) noexcept;

    // Pending setters: any thread, between blocks.
    void setBand (int band, double frequency, double gain, int shape, bool bypass);
    void setHighPass (double frequency, bool enabled);
    void setOutStageModel (int model);
    void setOutDrive (double drive);
    void setEqSaturation (bool enabled);
    void setAutoGain (bool enabled);
    void setModel (int model, const juce::String& expressionText);

    /** The band set playing now; the meters read its detectors. */
    const EQBandSet<T>& getActiveBandSet() const noexcept { return active.bands; }

    /** The custom-model error text of the latest settings, cleared by the call. */
    juce::String takeExpressionError();

    /** The settings the last design took over. */
    LiveSettings getCurrentSettings() const;

    int getOversamplingFactor() const noexcept { return factor; }
    double getLowPassCutoff() const noexcept { return lowPassCutoff; }
    int getFftSize() const noexcept { return designer.getFftSize(); }
    int getBins() const noexcept { return bins; }
    int getCrossfadeLength() const noexcept { return crossfadeLength; }
    bool isCrossfading() const noexcept { return crossfadePosition < crossfadeLength; }
    bool isDirty() const noexcept { return dirty.load(); }
    bool isStagedReady() const noexcept { return stagedReady.load(); }
    const FirFilter<T>& getActiveFir() const noexcept { return active.fir; }

private:
    using Block = SampleBlock<T>;

    /** Under the settings lock: stores a changed pending value, applies it to the
        edit band set and asks for a design; an unchanged value does nothing. */
    template <typename Value, typename Apply>
    void updatePending (Value LiveSettings::*field, Value value, Apply&& applyToEdit);
    void applyBandToEdit (int band);
    /** Designs the edit band set's bands and high-pass anew from the pending settings. */
    void redesignEditFilters();
    void designCorrection (LiveSlot<T>& slot) noexcept;
    void computeIdealResponse (const EQBandSet<T>& bands) noexcept;
    void adoptStaged() noexcept;
    static void resetLowPasses (LiveSlot<T>& slot) noexcept;
    // One slot's chain: a stereo linear one fused where the band set covers it
    // (EQBandSet::processLiveLinearFused), else processWith, stage by stage.
    void processSlot (LiveSlot<T>& slot, Block& block) noexcept;
    void processWith (LiveSlot<T>& slot, Block& block) noexcept;
    void oversampleNonlinear (LiveSlot<T>& slot, Block& block, const Block& eqSat, bool eqSatProduced) noexcept;

    LiveSettings current, pending;
    std::atomic<bool> dirty { true };
    LiveSlot<T> edit, staged, active, previous;
    LiveSlot<T> temporary;   // the design's own slot, kept so that a refresh allocates nothing
    mutable std::mutex settingsLock;
    std::mutex swapLock;
    std::mutex designLock;
    std::atomic<bool> stagedReady { false };
    int crossfadePosition = 0;
    int crossfadeLength = 0;
    int bins = 0;
    ResponseGrid grid;
    LiveCorrectionDesigner designer;
    std::vector<Complex> digitalResponse, idealResponse, sectionResponse;
    int factor = 1;
    double lowPassCutoff = 0.0;
};

extern template struct LiveSlot<S_Sample>;
extern template struct LiveSlot<double>;
extern template class LiveFirChain<S_Sample>;
extern template class LiveFirChain<double>;
}   // namespace lustre::dsp
