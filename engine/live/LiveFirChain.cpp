#include "engine/live/LiveFirChain.h"

#include "engine/filters/SkewedSections.h"
#include "engine/fir/FirKernelPaths.h"
#include "engine/primitives/Decibels.h"
#include "engine/primitives/InstructionSets.h"
#include "engine/primitives/ScratchArray.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

namespace lustre::dsp
{
double LiveCorrectionDesigner::magnitudeFloor() noexcept
{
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
    if (fftSize == fft.getSize() && fft.isValid())
        return;

    fft.create (fftSize);
    const int n = fft.getSize();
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

    auto exponential = [] (double re, double im)
    {
        const double size = std::exp (re);
        return Complex (size * std::cos (im), size * std::sin (im));
    };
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

//==============================================================================
namespace
{
    constexpr double lowPassRipple = 0.05;

    template <typename T>
    void designLowPass (BiquadCascade<T>& lowPass, double normalisedCutoff)
    {
        lowPass.setFourSections();
        lowPass.designChebyshevLowPass (normalisedCutoff, lowPassRipple);
    }

    /** Gives `target` the running state of `source`, section by section. */
    template <typename T>
    void copyCascadeState (const BiquadCascade<T>& source, BiquadCascade<T>& target) noexcept
    {
        const size_t count = std::min (source.sections.size(), target.sections.size());
        for (size_t i = 0; i < count; ++i)
        {
            target.sections[i].x1 = source.sections[i].x1;
            target.sections[i].x2 = source.sections[i].x2;
            target.sections[i].y1 = source.sections[i].y1;
            target.sections[i].y2 = source.sections[i].y2;
        }
    }

    /** x[i] * factor at index factor * i, zeros between. */
    template <typename T>
    void zeroStuff (const T* source, int n, int factor, T* destination) noexcept
    {
        std::fill (destination, destination + n * factor, T {});
        for (int i = 0; i < n; ++i)
            destination[i * factor] = source[i] * (double) factor;
    }

    /** One host sample's group of a zero-stuffed block: the scaled sample, then Factor - 1 zeros. */
    template <int Factor, typename T>
    LUSTRE_ALWAYS_INLINE inline void stuffGroup (T scaled, T* group) noexcept
    {
        group[0] = scaled;
        for (int p = 1; p < Factor; ++p)
            group[p] = T {};
    }

    template <typename T>
    SampleBlock<T> subBlock (const T* samples, int n) noexcept
    {
        SampleBlock<T> block (n);
        std::copy (samples, samples + n, block.samples);
        return block;
    }

    /** A four-section low-pass held in locals for a block (see BiquadRegisters). */
    template <typename T>
    struct LowPassRegisters
    {
        explicit LowPassRegisters (const BiquadCascade<T>& cascade) noexcept
            : s0 (cascade.sections[0]), s1 (cascade.sections[1]), s2 (cascade.sections[2]), s3 (cascade.sections[3])
        {
        }

        LUSTRE_ALWAYS_INLINE T tick (T x) noexcept { return s3.tick (s2.tick (s1.tick (s0.tick (x)))); }

        void save (BiquadCascade<T>& cascade) const noexcept
        {
            s0.save (cascade.sections[0]);
            s1.save (cascade.sections[1]);
            s2.save (cascade.sections[2]);
            s3.save (cascade.sections[3]);
        }

        BiquadRegisters<T> s0, s1, s2, s3;
    };

    // A four-section low-pass's sections, as the skewed forms take them.
    template <typename T>
    std::array<Biquad<T>*, 4> sectionsOf (BiquadCascade<T>& cascade) noexcept
    {
        return { &cascade.sections[0], &cascade.sections[1], &cascade.sections[2], &cascade.sections[3] };
    }

    // A four-section low-pass over samples [0, count) in place, skewed
    // (SkewedSections.h): only the wide build calls it.
    template <typename T>
    LUSTRE_VECTOR512 void runSkewedLowPass (BiquadCascade<T>& cascade, T* samples, int count) noexcept
    {
        runSkewedFourSections (sectionsOf (cascade).data(), samples, count);
    }

    // Two four-section low-passes over their own samples in one loop (the wide build).
    template <typename T>
    LUSTRE_VECTOR512 void runTwoSkewedLowPasses (BiquadCascade<T>& first, T* firstSamples, BiquadCascade<T>& second,
                                                 T* secondSamples, int count) noexcept
    {
        runTwoSkewedFourSections (sectionsOf (first).data(), firstSamples, sectionsOf (second).data(), secondSamples,
                                  count);
    }

    // How far the OUT stage and the saturator run ahead of the decimation low-pass
    // in their shared loop.
    constexpr int decimationLead = 8;

    // What the OUT stage and the saturator add to oversampled sample t (see
    // runOversampledBody); only the inputs in use are read.
    template <bool SignalPath, bool Saturate, typename Drive, typename T>
    LUSTRE_ALWAYS_INLINE inline T driveDifference (Drive& drive, const T* linear, const T* e, int t) noexcept
    {
        if constexpr (SignalPath)
            return drive.tick (linear[t], Saturate ? e[t] : T {}) - linear[t];
        else
            return T {} + drive.saturated (e[t]);
    }

    // The OUT stage and the saturator, then the decimation low-pass over the
    // difference they make, in one loop: the first are bound by their operations,
    // the low-pass by its feedback, so they overlap (the wide build).
    template <typename T, bool Silky, bool Saturate, bool SignalPath>
    LUSTRE_VECTOR512 void runDriveAndDecimationWide (LiveSlot<T>& slot, const T* linear, const T* e, T* difference,
                                                     int count) noexcept
    {
        auto drive = slot.bands.template loadDriveRegisters<Silky, Saturate>();
        runSkewedFourSectionsAfter<decimationLead> (sectionsOf (slot.decimationLowPass).data(), difference, count,
                                                    [&] (int t) LUSTRE_ALWAYS_INLINE {
                                                        difference[t] =
                                                            driveDifference<SignalPath, Saturate> (drive, linear, e, t);
                                                    });
        slot.bands.saveDriveRegisters (drive);
    }

    // Silky without EQ saturation on a stereo signal (the wide build), in two
    // loops: the signal low-pass with Silky's detector and side chain right
    // behind it, then the rest of Silky with the decimation low-pass. The
    // low-passes wait on their feedback while Silky's multiplies fill the
    // slots, and the first loop's low-pass takes the detector and side chain
    // off the second's count. Each recursion takes its samples in order, so
    // the bits are those of runDriveAndDecimationWide after the low-pass.
    template <typename T>
    LUSTRE_VECTOR512 void runSilkyWide (LiveSlot<T>& slot, T* linear, T* difference, int count) noexcept
    {
        auto drive = slot.bands.template loadDriveRegisters<true, false>();
        ScratchArray<T, 4 * SampleBlock<T>::capacity> high;
        runSkewedFourSectionsThen (sectionsOf (slot.signalLowPass).data(), linear, count,
                                   [&] (int t) LUSTRE_ALWAYS_INLINE { high[t] = drive.silkySideChain (linear[t]); });
        runSkewedFourSectionsAfter<decimationLead> (sectionsOf (slot.decimationLowPass).data(), difference, count,
                                                    [&] (int t) LUSTRE_ALWAYS_INLINE {
                                                        difference[t] =
                                                            drive.silkyAfterSideChain (linear[t], high[t]) - linear[t];
                                                    });
        slot.bands.saveDriveRegisters (drive);
    }

    /** The oversampled non-linear part of the Live path over the oversampled
    samples t (Factor per host sample, the first of each group the zero-stuffed
    input), in three steps over the block: the signal and EQ-saturation
    low-passes, then the OUT stage and the saturator, then the difference they
    make through the decimation low-pass, whose first output of each group joins
    its host sample. Each recursion sees the same inputs in the same order as in
    the stage-by-stage form. The low-passes run skewed in the wide build
    (SkewedSections.h): the signal and EQ-saturation ones in one loop, the
    decimation one in one loop with the OUT stage and the saturator; sample by
    sample in one loop otherwise. Without the signal path only the saturator
    runs (the OUT stage is Linear), as its own difference from silence. */
    template <typename T, int Factor, bool Silky, bool Saturate, bool SignalPath, bool Skewed>
    LUSTRE_ALWAYS_INLINE inline void runOversampledBody (LiveSlot<T>& slot, T* samples, const T* eqSat, int n) noexcept
    {
        constexpr int maxCount = Factor * SampleBlock<T>::capacity;
        const double gain = (double) Factor;
        const T zero {};
        const int count = n * Factor;
        // Stereo Silky without EQ saturation runs its own pair of loops (runSilkyWide).
        constexpr bool silkyWide = Silky && ! Saturate && std::is_same_v<T, S_Sample>;
        ScratchArray<T, maxCount> linear;
        ScratchArray<T, maxCount> e;
        ScratchArray<T, maxCount> difference;

        // The wide build runs the low-passes skewed (SkewedSections.h) over the
        // whole oversampled block.
        bool skewed = false;
        if constexpr (Skewed)
        {
            skewed = count >= skewedMinimum;
            if (skewed)
            {
                // The zero-stuffed inputs first, a group of Factor per host
                // sample, then each low-pass over them in place.
                for (int i = 0; i < n; ++i)
                {
                    if constexpr (SignalPath)
                        stuffGroup<Factor> (samples[i] * gain, linear.data() + i * Factor);
                    if constexpr (Saturate)
                        stuffGroup<Factor> (eqSat[i] * gain, e.data() + i * Factor);
                }
                if constexpr (silkyWide)
                    runSilkyWide (slot, linear.data(), difference.data(), count);
                else if constexpr (SignalPath && Saturate)
                    runTwoSkewedLowPasses (slot.signalLowPass, linear.data(), slot.eqSatLowPass, e.data(), count);
                else if constexpr (SignalPath)
                    runSkewedLowPass (slot.signalLowPass, linear.data(), count);
                else if constexpr (Saturate)
                    runSkewedLowPass (slot.eqSatLowPass, e.data(), count);
            }
        }
        if (! skewed)
        {
            LowPassRegisters<T> signal (slot.signalLowPass);
            LowPassRegisters<T> eqSatUp (slot.eqSatLowPass);
            forEachInPairs (count,
                            [&] (int t) LUSTRE_ALWAYS_INLINE
                            {
                                const bool stuffed = t % Factor == 0;
                                if constexpr (SignalPath)
                                    linear[t] = signal.tick (stuffed ? samples[t / Factor] * gain : zero);
                                if constexpr (Saturate)
                                    e[t] = eqSatUp.tick (stuffed ? eqSat[t / Factor] * gain : zero);
                            });
            if constexpr (SignalPath)
                signal.save (slot.signalLowPass);
            if constexpr (Saturate)
                eqSatUp.save (slot.eqSatLowPass);
        }
        if constexpr (Skewed)
        {
            if (skewed)
            {
                if constexpr (! silkyWide)
                    runDriveAndDecimationWide<T, Silky, Saturate, SignalPath> (slot, linear.data(), e.data(),
                                                                               difference.data(), count);
                for (int i = 0; i < n; ++i)
                    samples[i] += difference[i * Factor];
            }
        }
        if (! skewed)
        {
            auto drive = slot.bands.template loadDriveRegisters<Silky, Saturate>();
            forEachInPairs (
                count, [&] (int t) LUSTRE_ALWAYS_INLINE
                { difference[t] = driveDifference<SignalPath, Saturate> (drive, linear.data(), e.data(), t); });
            slot.bands.saveDriveRegisters (drive);
            LowPassRegisters<T> decimation (slot.decimationLowPass);
            for (int i = 0; i < n; ++i)
            {
                const T first = decimation.tick (difference[i * Factor]);
                for (int p = 1; p < Factor; ++p)
                    decimation.tick (difference[i * Factor + p]);
                samples[i] += first;
            }
            decimation.save (slot.decimationLowPass);
        }
    }

    // The same body built with 32 vector registers, so the states stay in registers.
    template <typename T, int Factor, bool Silky, bool Saturate, bool SignalPath>
    LUSTRE_VECTOR512 void runOversampledWide (LiveSlot<T>& slot, T* samples, const T* eqSat, int n) noexcept
    {
        runOversampledBody<T, Factor, Silky, Saturate, SignalPath, true> (slot, samples, eqSat, n);
    }

    template <typename T, int Factor, bool Silky, bool Saturate, bool SignalPath>
    void runOversampled (LiveSlot<T>& slot, T* samples, const T* eqSat, int n) noexcept
    {
        if (wideChainRegistersInUse())
            runOversampledWide<T, Factor, Silky, Saturate, SignalPath> (slot, samples, eqSat, n);
        else
            runOversampledBody<T, Factor, Silky, Saturate, SignalPath, false> (slot, samples, eqSat, n);
    }

    template <typename T, int Factor>
    void runOversampledFused (LiveSlot<T>& slot, T* samples, const T* eqSat, int n, bool silky,
                              bool eqSatProduced) noexcept
    {
        if (! silky && eqSatProduced)
            runOversampled<T, Factor, false, true, false> (slot, samples, eqSat, n);
        else if (silky && eqSatProduced)
            runOversampled<T, Factor, true, true, true> (slot, samples, eqSat, n);
        else if (silky)
            runOversampled<T, Factor, true, false, true> (slot, samples, eqSat, n);
        else
            runOversampled<T, Factor, false, false, true> (slot, samples, eqSat, n);
    }

    // The OUT stage and the saturator at the host rate, sample by sample in one
    // loop (DriveRegisters), so that Silky's filters and the detectors overlap the
    // saturator's servo instead of running in passes of their own. Only Linear and
    // Silky, which have no per-block step.
    template <typename T, bool Silky, bool Saturate>
    void runDrive (EQBandSet<T>& bands, T* samples, const T* eqSat, int n) noexcept
    {
        auto drive = bands.template loadDriveRegisters<Silky, Saturate>();
        forEachInPairs (n, [&] (int i) LUSTRE_ALWAYS_INLINE
                        { samples[i] = drive.tick (samples[i], Saturate ? eqSat[i] : T {}); });
        bands.saveDriveRegisters (drive);
    }

    template <typename T>
    bool runDriveFused (EQBandSet<T>& bands, T* samples, const T* eqSat, int n, bool eqSatProduced) noexcept
    {
        const int model = bands.getOutStageModel();
        if (model != OutStageModel::silky && model != OutStageModel::linear)
            return false;
        const bool silky = model == OutStageModel::silky;
        if (silky && eqSatProduced)
            runDrive<T, true, true> (bands, samples, eqSat, n);
        else if (silky)
            runDrive<T, true, false> (bands, samples, eqSat, n);
        else if (eqSatProduced)
            runDrive<T, false, true> (bands, samples, eqSat, n);
        return true;
    }

    template <typename T>
    bool hasFourSections (const LiveSlot<T>& slot) noexcept
    {
        return slot.signalLowPass.count == 4 && slot.eqSatLowPass.count == 4 && slot.decimationLowPass.count == 4;
    }
}   // namespace

template <typename T>
LiveSlot<T>::LiveSlot() : signalLowPass (1), eqSatLowPass (1), decimationLowPass (1)
{
    bands.setLiveFlags();
}

//==============================================================================
template <typename T>
LiveFirChain<T>::LiveFirChain()
{
    prepare (44100.0);
    refresh();
}

template <typename T>
void LiveFirChain<T>::prepare (double rate)
{
    const std::lock_guard<std::mutex> design (designLock);

    if (rate < 50000.0)
    {
        factor = 4;
        lowPassCutoff = 20000.0;
    }
    else
    {
        factor = rate < 100000.0 ? 2 : 1;
        lowPassCutoff = 30000.0;
    }

    designer.prepare (nearestFftSize (2 * (int) std::ceil (0.0029 * rate)));
    bins = designer.getBins();

    const double normalisedCutoff = lowPassCutoff / (factor * rate);
    for (auto* slot : { &active, &edit, &staged, &previous, &temporary })
    {
        designLowPass (slot->signalLowPass, normalisedCutoff);
        designLowPass (slot->eqSatLowPass, normalisedCutoff);
        designLowPass (slot->decimationLowPass, normalisedCutoff);
        slot->fir.reserve (bins);
    }
    for (auto* slot : { &active, &previous, &staged, &temporary })
        slot->bands.prepare (rate, 1, factor);

    crossfadeLength = (int) std::ceil (0.02 * rate);
    crossfadePosition = crossfadeLength;

    std::vector<double> frequencies ((size_t) (bins + 1));
    for (int i = 0; i <= bins; ++i)
        frequencies[(size_t) i] = (double) i / bins * 0.5 * rate;
    makeResponseGrid (frequencies, rate, grid);
    digitalResponse.assign ((size_t) (bins + 1), Complex (1.0));
    idealResponse.assign ((size_t) (bins + 1), Complex (1.0));
    sectionResponse.assign ((size_t) (bins + 1), Complex (1.0));

    // The edit band set's bands and high-pass are redesigned at the new rate, so
    // it keeps matching the pending settings even when the same normalised
    // values are sent again (the setters skip values equal to the pending ones).
    const std::lock_guard<std::mutex> settings (settingsLock);
    edit.bands.prepare (rate, 1, factor);
    redesignEditFilters();
    dirty = true;
}

template <typename T>
void LiveFirChain<T>::refresh (bool waitForDesign)
{
    if (! dirty.load())
        return;

    std::unique_lock<std::mutex> design (designLock, std::defer_lock);
    if (waitForDesign)
        design.lock();
    else if (! design.try_lock())
        return;

    {
        const std::lock_guard<std::mutex> settings (settingsLock);
        if (! dirty.load())
            return;
        current = pending;
        temporary.bands.copyFrom (edit.bands);
        temporary.fir.copyFrom (edit.fir);
        dirty = false;
    }

    designCorrection (temporary);
    temporary.bands.updateAutoGain();

    const std::lock_guard<std::mutex> swap (swapLock);
    staged.bands.copyFrom (temporary.bands);
    staged.fir.copyFrom (temporary.fir);
    stagedReady = true;
}

template <typename T>
void LiveFirChain<T>::designCorrection (LiveSlot<T>& slot) noexcept
{
    slot.bands.computeResponse (grid, digitalResponse, nullptr, false);
    computeIdealResponse (slot.bands);

    int count = designer.correctionTarget (digitalResponse.data(), idealResponse.data());
    const double* taps = designer.getTaps();
    if (count % 2 == 1 && taps[count - 1] == 0.0)
        --count;
    slot.fir.setDesign (taps, count, bins);
}

template <typename T>
void LiveFirChain<T>::computeIdealResponse (const EQBandSet<T>& bands) noexcept
{
    // Every enabled band's analog curve, flat or not: a HIGH shelf too close to
    // Nyquist for a biquad keeps an identity section, and only the FIR can
    // realise it. A band at 0 dB has a unity analog copy, so it changes nothing.
    std::fill (idealResponse.begin(), idealResponse.end(), Complex (1.0));
    for (int band = 0; band < numBands; ++band)
    {
        if ((bands.getEnabledMask() & (1u << band)) == 0)
            continue;
        bands.getAnalogCopy (band).response (grid, sectionResponse);
        for (size_t i = 0; i < idealResponse.size(); ++i)
            idealResponse[i] *= sectionResponse[i];
    }

    if (! bands.isHighPassOff())
    {
        bands.getHighPass().response (grid, sectionResponse);
        for (size_t i = 0; i < idealResponse.size(); ++i)
            idealResponse[i] *= sectionResponse[i];
    }
}

template <typename T>
void LiveFirChain<T>::reset()
{
    refresh();

    const std::lock_guard<std::mutex> design (designLock);
    {
        const std::lock_guard<std::mutex> swap (swapLock);

        // The chain starts on its current design, with no crossfade from the one it
        // played before: after a prepare that one was made for the old rate (or is
        // none at all), and the audio it would fade from is gone.
        if (stagedReady.load())
        {
            active.bands.copyFrom (staged.bands);
            active.fir.copyFrom (staged.fir);
            stagedReady = false;
        }

        staged.bands.reset();
        staged.fir.clearHistory();
    }
    active.bands.reset();
    active.fir.clearHistory();
    for (auto* slot : { &active, &previous })
        resetLowPasses (*slot);
    crossfadePosition = crossfadeLength;
}

template <typename T>
void LiveFirChain<T>::clearSignalState() noexcept
{
    for (auto* slot : { &active, &previous })
    {
        slot->bands.reset();
        slot->fir.clearHistory();
        resetLowPasses (*slot);
    }
}

template <typename T>
void LiveFirChain<T>::resetLowPasses (LiveSlot<T>& slot) noexcept
{
    slot.signalLowPass.reset();
    slot.eqSatLowPass.reset();
    slot.decimationLowPass.reset();
}

//==============================================================================
template <typename T>
void LiveFirChain<T>::applyBandToEdit (int band)
{
    const BandSettings& settings = pending.bands[(size_t) band];
    edit.bands.setBand (band, settings.frequency, settings.gain, settings.shape, settings.bypass);
    if (! settings.bypass && settings.frequency >= firOnlyFrequency)
        edit.bands.clearDesignedBit (band);
}

template <typename T>
void LiveFirChain<T>::redesignEditFilters()
{
    for (int band = 0; band < numBands; ++band)
        applyBandToEdit (band);
    edit.bands.setHighPass (pending.highPassFrequency, pending.highPassEnabled);
}

template <typename T>
void LiveFirChain<T>::setBand (int band, double frequency, double gain, int shape, bool bypass)
{
    if (band < 0 || band >= numBands)
        return;

    BandSettings settings;
    settings.bypass = bypass;
    settings.shape = shape;
    settings.frequency = frequency;
    settings.gain = gain;

    const std::lock_guard<std::mutex> lock (settingsLock);
    if (pending.bands[(size_t) band] == settings)
        return;
    pending.bands[(size_t) band] = settings;
    applyBandToEdit (band);
    dirty = true;
}

template <typename T>
void LiveFirChain<T>::setHighPass (double frequency, bool enabled)
{
    const std::lock_guard<std::mutex> lock (settingsLock);
    if (pending.highPassEnabled == enabled && pending.highPassFrequency == frequency)
        return;
    pending.highPassEnabled = enabled;
    pending.highPassFrequency = frequency;
    edit.bands.setHighPass (frequency, enabled);
    dirty = true;
}

template <typename T>
template <typename Value, typename Apply>
void LiveFirChain<T>::updatePending (Value LiveSettings::*field, Value value, Apply&& applyToEdit)
{
    const std::lock_guard<std::mutex> lock (settingsLock);
    if (pending.*field == value)
        return;
    pending.*field = value;
    applyToEdit();
    dirty = true;
}

template <typename T>
void LiveFirChain<T>::setOutStageModel (int model)
{
    updatePending (&LiveSettings::outStageModel, model, [&] { edit.bands.setOutStageModel (model); });
}

template <typename T>
void LiveFirChain<T>::setOutDrive (double drive)
{
    updatePending (&LiveSettings::outDrive, drive, [&] { edit.bands.setOutDrive (drive); });
}

template <typename T>
void LiveFirChain<T>::setEqSaturation (bool enabled)
{
    updatePending (&LiveSettings::eqSaturation, enabled, [&] { edit.bands.setEqSaturation (enabled); });
}

template <typename T>
void LiveFirChain<T>::setAutoGain (bool enabled)
{
    // No comparison: the refresh re-estimates the auto gain every time.
    const std::lock_guard<std::mutex> lock (settingsLock);
    edit.bands.setAutoGain (enabled);
    dirty = true;
}

template <typename T>
void LiveFirChain<T>::setModel (int model, const juce::String& expressionText)
{
    const std::lock_guard<std::mutex> lock (settingsLock);
    // A custom text sent again is compiled and evaluated again, as the other
    // qualities do: its error comes back, where skipping it told the editor that an
    // error still there was over.
    if (pending.model == model && pending.expression == expressionText && expressionText.isEmpty())
        return;
    pending.model = model;
    pending.expression = expressionText;

    edit.bands.setModel (model);
    if (expressionText.isNotEmpty() && edit.bands.getExpression().compile (expressionText))
        edit.bands.setModel (EqModel::custom);

    // The model shapes every band's curve.
    redesignEditFilters();
    dirty = true;
}

template <typename T>
juce::String LiveFirChain<T>::takeExpressionError()
{
    // The setters compile and evaluate the expression under the settings lock.
    const std::lock_guard<std::mutex> lock (settingsLock);
    return edit.bands.getExpression().takeError();
}

template <typename T>
LiveSettings LiveFirChain<T>::getCurrentSettings() const
{
    const std::lock_guard<std::mutex> lock (settingsLock);
    return current;
}

//==============================================================================
template <typename T>
void LiveFirChain<T>::adoptStaged() noexcept
{
    const std::lock_guard<std::mutex> swap (swapLock);

    previous.bands.copyFrom (active.bands);
    previous.bands.copyState (active.bands);
    previous.fir.copyFrom (active.fir);
    previous.fir.copyHistoryFrom (active.fir);
    copyCascadeState (active.signalLowPass, previous.signalLowPass);
    copyCascadeState (active.eqSatLowPass, previous.eqSatLowPass);
    copyCascadeState (active.decimationLowPass, previous.decimationLowPass);

    active.bands.copyFrom (staged.bands);
    active.fir.copyFrom (staged.fir);

    crossfadePosition = 0;
    stagedReady = false;
}

template <typename T>
void LiveFirChain<T>::process (Block& block) noexcept
{
    const int n = block.usableCount();
    if (n <= 0)
        return;

    if (crossfadePosition >= crossfadeLength && stagedReady.load())
        adoptStaged();

    if (crossfadePosition >= crossfadeLength)
    {
        processSlot (active, block);
        return;
    }

    Block old = block;
    processSlot (active, block);
    processSlot (previous, old);

    const double length = (double) crossfadeLength;
    for (int i = 0; i < n && crossfadePosition < crossfadeLength; ++i, ++crossfadePosition)
    {
        const double x = crossfadePosition / length;
        block.samples[i] = old.samples[i] * (1.0 - x) + block.samples[i] * x;
    }
}

template <typename T>
void LiveFirChain<T>::processSlot (LiveSlot<T>& slot, Block& block) noexcept
{
    // A mono signal's FIR does half a stereo one's work, so there the fused
    // form's extra FIR calls cost what the overlap wins (measured): stereo only.
    if constexpr (std::is_same_v<T, S_Sample>)
    {
        const bool linear = ! slot.bands.isEqSaturationOn() && slot.bands.getOutStageModel() == OutStageModel::linear;
        if (linear && slot.bands.processLiveLinearFused (block, slot.fir))
            return;
    }
    processWith (slot, block);
}

template <typename T>
void LiveFirChain<T>::processWith (LiveSlot<T>& slot, Block& block) noexcept
{
    // Read only when the bands produce it, and then written first: not cleared.
    ScratchArray<Block, 1> eqSatStorage;
    Block& eqSat = *eqSatStorage.data();
    eqSat.count = block.count;
    bool eqSatProduced = false;
    slot.bands.processBands (block, eqSat, eqSatProduced);
    slot.fir.convolveFir (block.samples, block.usableCount());

    if (slot.bands.isEqSaturationOn() || slot.bands.getOutStageModel() != 0)
    {
        if (factor > 1)
        {
            oversampleNonlinear (slot, block, eqSat, eqSatProduced);
        }
        else if (! runDriveFused (slot.bands, block.samples, eqSat.samples, block.usableCount(), eqSatProduced))
        {
            slot.bands.processDrive (block);
            if (eqSatProduced)
                slot.bands.processSaturator (block, eqSat);
        }
    }

    slot.bands.processOutput (block);
}

template <typename T>
void LiveFirChain<T>::oversampleNonlinear (LiveSlot<T>& slot, Block& block, const Block& eqSat,
                                           bool eqSatProduced) noexcept
{
    constexpr auto maxUp = static_cast<std::size_t> (4 * Block::capacity);
    const int n = block.usableCount();
    const int f = factor;
    const int upCount = n * f;
    EQBandSet<T>& bands = slot.bands;

    // Linear and Silky work sample by sample with no per-block step, so they
    // run fused; the other OUT models keep their block forms.
    const int model = bands.getOutStageModel();
    if ((model == OutStageModel::linear || model == OutStageModel::silky) && (f == 2 || f == 4)
        && hasFourSections (slot))
    {
        const bool silky = model == OutStageModel::silky;
        if (f == 4)
            runOversampledFused<T, 4> (slot, block.samples, eqSat.samples, n, silky, eqSatProduced);
        else
            runOversampledFused<T, 2> (slot, block.samples, eqSat.samples, n, silky, eqSatProduced);
        return;
    }

    T difference[maxUp];

    if (bands.getOutStageModel() == 0 && eqSatProduced)
    {
        // Only the saturator runs: upsample its input alone.
        T eqUp[maxUp];
        zeroStuff (eqSat.samples, n, f, eqUp);
        slot.eqSatLowPass.process (eqUp, eqUp, upCount);

        for (int s = 0; s < f; ++s)
        {
            Block saturated (n);
            bands.processSaturator (saturated, subBlock (eqUp + s * n, n));
            std::copy (saturated.samples, saturated.samples + n, difference + s * n);
        }
    }
    else
    {
        T linear[maxUp];
        zeroStuff (block.samples, n, f, linear);
        slot.signalLowPass.process (linear, linear, upCount);

        T eqUp[maxUp];
        if (eqSatProduced)
        {
            zeroStuff (eqSat.samples, n, f, eqUp);
            slot.eqSatLowPass.process (eqUp, eqUp, upCount);
        }

        for (int s = 0; s < f; ++s)
        {
            Block processed = subBlock (linear + s * n, n);
            bands.processDrive (processed);
            if (eqSatProduced)
                bands.processSaturator (processed, subBlock (eqUp + s * n, n));
            for (int i = 0; i < n; ++i)
                difference[s * n + i] = processed.samples[i] - linear[s * n + i];
        }
    }

    slot.decimationLowPass.process (difference, difference, upCount);
    for (int i = 0; i < n; ++i)
        block.samples[i] += difference[i * f];
}

template struct LiveSlot<S_Sample>;
template struct LiveSlot<double>;
template class LiveFirChain<S_Sample>;
template class LiveFirChain<double>;
}   // namespace lustre::dsp
