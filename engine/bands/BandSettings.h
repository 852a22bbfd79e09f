#pragma once

namespace lustre::dsp
{
// The settings of one equaliser band as the engine keeps them: the values a
// band design starts from.

struct BandSettings
{
    bool bypass = false;   // true: the band is off
    int shape = 0;   // LOW/HIGH: 0 shelf, anything else bell; MID: 1 narrow bell, anything else bell
    double frequency = 0.0;   // hertz divided by the band set's rate
    double gain = 1.0;   // linear

    bool operator== (const BandSettings& other) const noexcept
    {
        return bypass == other.bypass && shape == other.shape && frequency == other.frequency && gain == other.gain;
    }
    bool operator!= (const BandSettings& other) const noexcept { return ! (*this == other); }
};
}   // namespace lustre::dsp
