#pragma once

// The product's parameter set for tests of the parameter framework: the 21 parameters
// and the 104 custom-model data keys, exactly as the product builds them.

#include "processor/ProductParameterSet.h"

namespace product_params
{
using namespace ProductParameters;

inline juce::StringArray dataKeys() { return customModelDataKeys(); }
inline std::unique_ptr<ParamManager> makeProductParamManager() { return makeParamManagerWithoutPresets(); }
}
