/*
 * Builds the product's parameter model. addParameters creates each parameter through small factory
 * lambdas and puts it at its enum index. makeParamManagerWithoutPresets sizes a manager for every
 * index, adds the parameters and the custom-model data keys, and sets up the preset slots last,
 * once all of them are in place.
 */
#pragma once

// The product's parameter set as objects of the parameter framework. Header-only,
// so the framework's own tests can build the product's parameters without the
// processor.

#include "processor/ProductParameters.h"

#include "params/parameters/ParameterTypes.h"
#include "params/presets/ParamManager.h"

#include <memory>

namespace ProductParameters
{
// Places the 21 parameters into the manager at their indices.
inline void addParameters (ParamManager& manager)
{
    // The flag word for parameters with no special behaviour.
    constexpr uint32_t noFlags = 0;
    // Hands each new parameter to the manager at an explicit index, so the enum decides where it
    // lands, not the order of the calls.
    const auto put = [&manager] (int index, std::unique_ptr<Parameter> parameter)
    { manager.setParam (index, std::move (parameter)); };
    // Every decibel parameter gets the unit "dB" and an empty label string.
    const auto decibel = [] (const char* id, const char* name, double min, double max, double def, uint32_t flags)
    { return std::make_unique<DecibelParameter> (id, name, "dB", min, max, def, "", flags); };
    const auto frequency =
        [] (const char* id, const char* name, double min, double max, double def, const char* labels, uint32_t flags)
    { return std::make_unique<FrequencyParameter> (id, name, min, max, def, labels, flags); };
    // In every call below, the '|' label list has one entry per integer from min to max: for
    // example, EQ Model 0..3 has four labels.
    const auto discrete =
        [] (const char* id, const char* name, int min, int max, int def, const char* labels, uint32_t flags)
    { return std::make_unique<DiscreteParameter> (id, name, "", min, max, def, labels, flags); };
    const auto boolean = [] (const char* id, const char* name, const char* labels, uint32_t flags)
    { return std::make_unique<BooleanParameter> (id, name, "", labels, flags); };

    // The gain figures -18, 18 and 0 repeat gainMin, gainMax and gainDefault from
    // ProductParameters.h, so a change must be made in both places.
    put (lowBandGain, decibel ("lowBandGainParam", "LOW Gain", -18, 18, 0, Parameter::flagResetGroup));
    // The range 30..1000 with default 80 matches bands[0] in ProductParameters.h, as MID and HIGH
    // match bands[1] and bands[2].
    put (lowBandFreq, frequency ("lowBandFreqParam", "LOW Freq", 30, 1000, 80, "", Parameter::flagRateDependent));
    put (lowBandShape, boolean ("lowBandShapeParam", "LOW Shape", "Shelf|Bell", noFlags));
    put (midBandGain, decibel ("midBandGainParam", "MID Gain", -18, 18, 0, Parameter::flagResetGroup));
    put (midBandFreq, frequency ("midBandFreqParam", "MID Freq", 100, 10000, 500, "", Parameter::flagRateDependent));
    put (highBandGain, decibel ("highBandGainParam", "HIGH Gain", -18, 18, 0, Parameter::flagResetGroup));
    put (highBandFreq,
         frequency ("highBandFreqParam", "HIGH Freq", 500, 40000, 12000, "", Parameter::flagRateDependent));
    put (highBandShape, boolean ("highBandShapeParam", "HIGH Shape", "Shelf|Bell", noFlags));
    // The labels follow the order of eqModelNames, whose entries also name the custom-model data
    // keys.
    put (eqModel,
         discrete ("eqModelParam", "EQ Model", 0, 3, 0, "American|British|German|Soviet", Parameter::flagMeta));
    put (eqSat, boolean ("eqSatParam", "EQ Sat", "Off|On", noFlags));
    // HP Freq defaults to its minimum, 10.
    put (hpFreq, frequency ("hpFreqParam", "HP Freq", 10, 350, 10, "Off",
                            Parameter::flagRateDependent | Parameter::flagResetGroup));
    put (outSatModel, discrete ("outSatModelParam", "OUT Stage", 0, 4, 0, "Linear|Silky|Mellow|Deep|Funky",
                                Parameter::flagResetGroup));
    put (outSatDrive, decibel ("outSatDriveParam", "OUT Drive", 0, 18, 6, noFlags));
    put (outGain, decibel ("outGainParam", "OUT Gain", -18, 18, 0, Parameter::flagResetGroup));
    put (bypass, boolean ("bypassParam", "Bypass", "Off|On", Parameter::flagBypass));
    // The default 1 selects the second label, "Stereo".
    put (mode, discrete ("modeParam", "Mode", 0, 5, 1, "Mono|Stereo|Sum|Diff|Left|Right", noFlags));
    put (lowBandBypass, boolean ("lowBandBypassParam", "LOW Bypass", "Off|On", noFlags));
    put (midBandBypass, boolean ("midBandBypassParam", "MID Bypass", "Off|On", noFlags));
    put (highBandBypass, boolean ("highBandBypassParam", "HIGH Bypass", "Off|On", noFlags));
    put (autoGain, boolean ("autoGainParam", "Auto Gain", "Off|On", noFlags));
    put (quality, discrete ("qualityParam", "Quality", 0, 2, 0, "Full|Eco|Live", Parameter::flagSkipOnRecall));
}

// A manager with the 21 parameters and the 104 data keys and its slots set up,
// no factory or user presets loaded yet.
inline std::unique_ptr<ParamManager> makeParamManagerWithoutPresets()
{
    // The manager is sized to parameterCount (21), so every index from 0 to 20 used by
    // addParameters has a slot.
    auto manager = std::make_unique<ParamManager> (parameterCount);
    addParameters (*manager);

    // This adds 4 models × (NAME + EXPRESSION + 3 bands × 8 suffixes) = 4 × 26 = 104 keys.
    for (const auto& key : customModelDataKeys())
        manager->addDataKey (key);

    manager->initPresetSlots();
    return manager;
}
}
