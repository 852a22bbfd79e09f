#pragma once

// The engine's bypass: a linear crossfade between the processed signal and the
// dry signal (the input delayed by the engine's latency, so both sides line up).
// The fade can reverse in mid-course without a jump.

#include "engine/primitives/SampleTypes.h"

#include <cmath>

namespace lustre::dsp
{
class BypassCrossfade
{
public:
    // The fade length in host-rate samples: 36 ms.
    static int lengthForRate (double hostRate) noexcept
    {
        return static_cast<int> (std::floor (hostRate * 0.036 + 0.5));
    }

    // The bypass parameter; with the host's bypass of the last block it becomes the
    // effective state at once. A parameter switched off while the host bypasses must
    // not leave a fade put at its end (a prepare, a reset) at the processed end.
    void setBypass (bool bypassed) noexcept
    {
        bypassParameter = bypassed;
        effectiveBypass = bypassed || hostBypass;
    }

    bool getBypassParameter() const noexcept { return bypassParameter; }
    bool isEffectivelyBypassed() const noexcept { return effectiveBypass; }
    int getLength() const noexcept { return length; }
    int getPosition() const noexcept { return position; }

    // Recomputed for every block: bypassed by the parameter or by the host.
    void beginBlock (bool hostBypassed) noexcept
    {
        hostBypass = hostBypassed;
        effectiveBypass = bypassParameter || hostBypass;
    }

    // Fully dry and staying so: apply() gives the dry block. The chain still runs behind
    // it, so that a fade back starts from the current signal.
    bool isFullyBypassed() const noexcept { return effectiveBypass && position == 0; }
    // Fully processed and staying so: apply() leaves the block alone.
    bool isFullyProcessed() const noexcept { return ! effectiveBypass && position == length; }

    void setLength (int samples) noexcept { length = samples < 0 ? 0 : samples; }

    // Puts the fade at its end for the current effective state (no fade).
    void snapToEnd() noexcept { position = effectiveBypass ? 0 : length; }

    // Continues another engine's fade (same length after both were prepared).
    void takeOver (const BypassCrossfade& other) noexcept
    {
        bypassParameter = other.bypassParameter;
        hostBypass = other.hostBypass;
        effectiveBypass = other.effectiveBypass;
        position = other.position < length ? other.position : length;
    }

    // Mixes the dry block into the processed one, which is the output.
    template <typename T>
    void apply (const SampleBlock<T>& dry, SampleBlock<T>& processed) noexcept
    {
        if (position == 0 && effectiveBypass)
        {
            processed = dry;
            return;
        }
        const int count = processed.usableCount();
        if ((position == length && ! effectiveBypass) || count == 0)
            return;

        for (int i = 0; i < count; ++i)
        {
            const double x = static_cast<double> (position) / static_cast<double> (length);
            processed[i] = dry[i] * (1.0 - x) + processed[i] * x;
            if (effectiveBypass)
            {
                if (position > 0)
                    --position;
            }
            else if (position < length)
            {
                ++position;
            }
        }
    }

private:
    bool bypassParameter = false;
    bool hostBypass = false;   // the host's bypass of the last block
    int length = 1600;
    int position = 0;   // 0 = fully dry, length = fully processed
    // An engine that has never been bypassed starts by fading in from dry.
    bool effectiveBypass = true;
};
}   // namespace lustre::dsp
