#pragma once

// Shared set-up for the processor tests: a product processor in a fresh maker
// folder, parameter shortcuts in user units and block helpers.

#include "processor/VennbrookAudioProcessorParameter.h"
#include "processor/VennbrookTemplateAudioProcessor.h"

#include "tests/support/FreshHomeTest.h"

#include <memory>

namespace processor_test
{
using Index = ProductParameters::Index;

inline Parameter& param (VennbrookAudioProcessor& p, int index)
{
    return p.getParamController().getParamManager().getParam (index);
}

// Sets a parameter the host's way (adaptor setValue) to a value in its own units.
inline void setHostValue (VennbrookAudioProcessor& p, int index, double value)
{
    auto& parameter = param (p, index);
    p.getHostParameter (index)->setValue (parameter.valueToNormalised (value));
}

inline void clearEngineBits (VennbrookAudioProcessor& p)
{
    for (int i = 0; i < ProductParameters::parameterCount; ++i)
        param (p, i).testAndClearChanged (Parameter::changedEngine);
}

inline std::vector<int> indicesWithEngineBit (VennbrookAudioProcessor& p)
{
    std::vector<int> indices;
    for (int i = 0; i < ProductParameters::parameterCount; ++i)
        if (param (p, i).isChanged (Parameter::changedEngine))
            indices.push_back (i);
    return indices;
}

// Everything neutral: flat bands, no auto gain, saturation, high-pass or output stage.
inline void makeFlat (VennbrookAudioProcessor& p)
{
    setHostValue (p, Index::autoGain, 0);
    setHostValue (p, Index::eqSat, 0);
    setHostValue (p, Index::hpFreq, 10);
    setHostValue (p, Index::outSatModel, 0);
    setHostValue (p, Index::outGain, 0);
    for (const auto& band : ProductParameters::bands)
        setHostValue (p, band.gainIndex, 0);
}

// Runs a whole buffer through the processor in host blocks of blockSize.
inline void processInBlocks (juce::AudioProcessor& p, juce::AudioBuffer<float>& buffer, int blockSize)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const auto n = juce::jmin (blockSize, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
        const juce::ScopedLock lock (p.getCallbackLock());
        p.processBlock (block, midi);
    }
}

class ProcessorTest : public FreshHomeTest
{
protected:
    std::unique_ptr<VennbrookTemplateAudioProcessor> makeProcessor()
    {
        return std::make_unique<VennbrookTemplateAudioProcessor>();
    }

    juce::File settingsFile() const
    {
        return juce::File (getMakerDataPath (VennbrookAudioProcessor::settingsFileName));
    }
};
}   // namespace processor_test
