#pragma once

// The per-sample part of a band set's non-linear stages held in locals for a
// block: the OUT level detector and the Silky model, and the EQ-saturation
// detector, saturator and its DC filter. Loops that run these stages sample
// by sample beside other recursions (the Full chain, the Live oversampled
// path) share this one body, so every user does the stage-by-stage code's
// arithmetic term for term. save() writes the states back.
//
// One signal (double) runs Silky's two filters on the signal (its detector and
// side chain) and its two envelopes as pairs in one vector each
// (BiquadPairRegisters), which halves their instructions without changing a
// bit; a stereo pair already fills the vector and runs them one by one.

#include "engine/filters/BiquadPairRegisters.h"
#include "engine/filters/FilterSections.h"
#include "engine/primitives/InstructionSets.h"
#include "engine/primitives/SampleTypes.h"
#include "engine/stages/OutputStage.h"
#include "engine/stages/PolySaturator.h"

#include <type_traits>

namespace lustre::dsp
{
template <typename T, bool Silky, bool Saturate>
struct DriveRegisters
{
    static constexpr bool paired = std::is_same<T, double>::value;
    using SilkyPair = std::conditional_t<paired, BiquadPairRegisters<double>, BiquadRegisters<T>>;

    // The detectors see pi/2 x |x| x drive: a sine of peak A settles them at A x drive.
    static constexpr double halfPi = 1.5707963267948966;

    DriveRegisters (const Biquad<T>& outLevelDetector, const OutputStage<T>& stage, const Biquad<T>& eqSatLevelDetector,
                    const SaturatorState<T>& saturator) noexcept
        : detectorScale (stage.drive * halfPi), outDetector (outLevelDetector), sideChain (stage.sideChain),
          envelope1 (stage.envelope1), envelope2 (stage.envelope2),
          detectorAndSideChain (makePair (outLevelDetector, stage.sideChain)),
          envelopes (makePair (stage.envelope1, stage.envelope2)), k (silkyHarmonicScale * stage.drive),
          satDetector (eqSatLevelDetector), dcFilter (saturator.dcFilter),
          satScale (1.0 / (eqSaturationHeadroom / stage.drive)), offset (saturator.offset),
          integration (saturator.integrationCoefficient)
    {
    }

    static SilkyPair makePair (const Biquad<T>& a, const Biquad<T>& b) noexcept
    {
        if constexpr (paired)
            return SilkyPair (a, b);
        else
            return SilkyPair (a);   // unused: the sections run one by one
    }

    // A sample between its two halves: Silky's output, and the EQ signal
    // scaled for the saturator with the polynomial's value for it.
    struct Pending
    {
        T x, c, f;
    };

    // Silky on x (with its detector), then the saturated EQ signal e added.
    LUSTRE_ALWAYS_INLINE T tick (T x, T e) noexcept { return finish (begin (x, e)); }

    // A sample in two halves, which loops may run for different samples in one
    // pass, each in sample order: begin, up to and with the servo's step (Silky
    // on x, the EQ-saturation detector, the servo on the scaled EQ signal);
    // finish, what waits for the servo. Finished some samples later, what waits
    // for the servo does not hold up later samples' work.
    LUSTRE_ALWAYS_INLINE Pending begin (T x, T e) noexcept
    {
        if constexpr (Silky && paired)
        {
            using Pair = SamplePair<T>;
            const auto filtered = detectorAndSideChain.tick (Pair::join (sampleAbs (x) * detectorScale, x));
            const T high = Pair::second (filtered);
            const T squared = high * high;
            const auto levels = envelopes.tick (Pair::join (squared, squared));
            const typename Pair::Vector zero {};
            const auto roots = Pair::sqrt (zero > levels ? zero : levels);
            x = (x + k * squared * Pair::first (roots)) + k * (squared * high) * Pair::second (roots);
        }
        else if constexpr (Silky)
        {
            outDetector.tick (sampleAbs (x) * detectorScale);
            const T high = sideChain.tick (x);
            const T squared = high * high;
            const T zero {};
            const T e1 = sampleSqrt (sampleMax (zero, envelope1.tick (squared)));
            const T e2 = sampleSqrt (sampleMax (zero, envelope2.tick (squared)));
            x = (x + k * squared * e1) + k * (squared * high) * e2;
        }
        return servoStep (x, e);
    }

    // begin() for a stereo pair with Silky and the saturator, where the side
    // chain's inputs one and two samples back are (x1, x2), the output history
    // of the bands before it, and the second envelope's are the first one's:
    // neither keeps a copy of its own, which spares registers in the loops.
    // save() then leaves their input histories stale (see saveChained()).
    LUSTRE_ALWAYS_INLINE Pending beginChained (T x, T e, T x1, T x2) noexcept
    {
        static_assert (Silky && Saturate && ! paired, "a stereo pair with Silky and the saturator");
        outDetector.tick (sampleAbs (x) * detectorScale);
        const T high = sideChain.tickAfter (x, x1, x2);
        const T squared = high * high;
        const T zero {};
        const T envelopeBack1 = envelope1.x1, envelopeBack2 = envelope1.x2;
        const T e1 = sampleSqrt (sampleMax (zero, envelope1.tick (squared)));
        const T e2 = sampleSqrt (sampleMax (zero, envelope2.tickAfter (squared, envelopeBack1, envelopeBack2)));
        x = (x + k * squared * e1) + k * (squared * high) * e2;
        return servoStep (x, e);
    }

    // The EQ-saturation detector and the servo's step for the EQ signal e,
    // with Silky's output x.
    LUSTRE_ALWAYS_INLINE Pending servoStep (T x, T e) noexcept
    {
        Pending pending { x, T {}, T {} };
        if constexpr (Saturate)
        {
            satDetector.tick (sampleAbs (e) * detectorScale);
            pending.c = e * satScale;
            pending.f = saturateScaled (offset, integration, pending.c);
        }
        return pending;
    }

    // Silky on x as begin() runs it for a stereo pair (the filters one by one),
    // in two parts that a loop may run in passes of their own, each in sample
    // order: the detector and the side chain, giving the side chain's output,
    // then the envelopes on it, giving Silky's output. (begin() keeps its own
    // copy of these lines: calling these from it changes what the compiler
    // makes of the Full chain's loops.)
    LUSTRE_ALWAYS_INLINE T silkySideChain (T x) noexcept
    {
        outDetector.tick (sampleAbs (x) * detectorScale);
        return sideChain.tick (x);
    }

    LUSTRE_ALWAYS_INLINE T silkyAfterSideChain (T x, T high) noexcept
    {
        const T squared = high * high;
        const T zero {};
        const T e1 = sampleSqrt (sampleMax (zero, envelope1.tick (squared)));
        const T e2 = sampleSqrt (sampleMax (zero, envelope2.tick (squared)));
        return (x + k * squared * e1) + k * (squared * high) * e2;
    }

    // The rest, in sample order: the saturated EQ signal added to Silky's output.
    LUSTRE_ALWAYS_INLINE T finish (const Pending& pending) noexcept
    {
        if constexpr (Saturate)
            return pending.x + dcFilter.tick ((pending.f - pending.c) / satScale);
        else
            return pending.x;
    }

    // What the EQ saturation adds for the EQ signal e (its detector moves on too).
    LUSTRE_ALWAYS_INLINE T saturated (T e) noexcept
    {
        satDetector.tick (sampleAbs (e) * detectorScale);
        const T residual = saturateSample (offset, integration, e, satScale);
        return dcFilter.tick (residual);
    }

    void save (Biquad<T>& outLevelDetector, OutputStage<T>& stage, Biquad<T>& eqSatLevelDetector,
               SaturatorState<T>& saturator) const noexcept
    {
        if constexpr (Silky && paired)
        {
            detectorAndSideChain.save (outLevelDetector, stage.sideChain);
            envelopes.save (stage.envelope1, stage.envelope2);
        }
        else if constexpr (Silky)
        {
            outDetector.save (outLevelDetector);
            sideChain.save (stage.sideChain);
            envelope1.save (stage.envelope1);
            envelope2.save (stage.envelope2);
        }
        if constexpr (Saturate)
        {
            satDetector.save (eqSatLevelDetector);
            dcFilter.save (saturator.dcFilter);
            saturator.offset = offset;
        }
    }

    // save() after beginChained(): the side chain's input history is the
    // bands' output history (x1, x2), the second envelope's the first one's.
    void saveChained (Biquad<T>& outLevelDetector, OutputStage<T>& stage, Biquad<T>& eqSatLevelDetector,
                      SaturatorState<T>& saturator, T x1, T x2) const noexcept
    {
        save (outLevelDetector, stage, eqSatLevelDetector, saturator);
        stage.sideChain.x1 = x1;
        stage.sideChain.x2 = x2;
        stage.envelope2.x1 = envelope1.x1;
        stage.envelope2.x2 = envelope1.x2;
    }

    const double detectorScale;
    BiquadRegisters<T> outDetector, sideChain, envelope1, envelope2;
    SilkyPair detectorAndSideChain, envelopes;
    const double k;
    BiquadRegisters<T> satDetector;
    FirstOrderRegisters<T> dcFilter;
    const double satScale;
    T offset;
    const T integration;
};
}   // namespace lustre::dsp
