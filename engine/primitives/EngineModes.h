#pragma once

namespace lustre::dsp
{
// The engine's modes as types at its interface. Each value is the position of
// the choice in the product parameter that selects it, so the processor converts
// a parameter value with one cast. They are plain enums in namespaces of their
// own: the DSP stores and compares them as the ints they are.

// Full and Eco oversample (linear-phase and short minimum-phase filters, with
// latency); Live runs at the host rate without latency.
namespace EngineQuality
{
    enum Type : int
    {
        full = 0,
        eco = 1,
        live = 2
    };
}

// How a stereo input's channels pass the engines: both (stereo), as one (mono),
// their sum or difference with the other half unprocessed, or one side alone.
namespace ChannelMode
{
    enum Type : int
    {
        mono = 0,
        stereo = 1,
        sum = 2,
        diff = 3,
        left = 4,
        right = 5
    };
}

// The curve family of the bands: four built-in models, or a user model written
// as an expression.
namespace EqModel
{
    enum Type : int
    {
        american = 0,
        british = 1,
        german = 2,
        soviet = 3,
        custom = 4
    };
}

// The OUT stage's output model.
namespace OutStageModel
{
    enum Type : int
    {
        linear = 0,
        silky = 1,
        mellow = 2,
        deep = 3,
        funky = 4
    };
}
}   // namespace lustre::dsp
