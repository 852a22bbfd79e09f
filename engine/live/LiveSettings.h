#pragma once

#include "engine/bands/BandSettings.h"

#include <juce_core/juce_core.h>

#include <array>

namespace lustre::dsp
{
/** The settings of the Live path, as its setters receive them. Output gain stays
    in the engine, and the auto-gain switch goes straight to the edit band set.

    The defaults are those of a band set that has received nothing yet: every
    band off, high-pass off, OUT Stage Linear at drive 1, no EQ saturation,
    model American without an expression. */
struct LiveSettings
{
    static constexpr int numBands = 3;

    std::array<BandSettings, numBands> bands { offBand(), offBand(), offBand() };
    bool highPassEnabled = false;
    double highPassFrequency = 0.0;   // normalised to the host rate
    int outStageModel = 0;
    double outDrive = 1.0;   // linear, as the engine receives it
    bool eqSaturation = false;
    int model = 0;   // as requested, 0..3
    juce::String expression;   // the custom model's text

    static BandSettings offBand() noexcept
    {
        BandSettings band;
        band.bypass = true;
        return band;
    }
};
}   // namespace lustre::dsp
