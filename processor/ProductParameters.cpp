/*
 * For each EQ model, builds the expression key and the eight key strings of each band once, so
 * later lookups reuse the ready strings instead of joining text.
 */
#include "processor/ProductParameters.h"

namespace ProductParameters
{
std::array<ModelDataKeys, numEqModels> makeModelDataKeys()
{
    std::array<ModelDataKeys, numEqModels> result;

    for (int model = 0; model < numEqModels; ++model)
    {
        const auto prefix = customModelPrefix (model);
        auto& keys = result[(size_t) model];
        keys.expression = prefix + "_EXPRESSION";

        for (size_t b = 0; b < bands.size(); ++b)
        {
            // For model 0 and band LOW this gives "CUSTOM_MODEL_American_LOW". The suffix literals
            // below must stay identical to bandKeySuffixes, or these keys would miss the
            // registered ones; the _NAME key is not included here.
            const auto bandPrefix = prefix + "_" + bands[b].name;
            auto& k = keys.bands[b];
            k.freqSnapMap = bandPrefix + "_FREQ_SNAPMAP";
            k.gainSnapMap = bandPrefix + "_GAIN_SNAPMAP";
            k.freqMin = bandPrefix + "_FREQ_MIN";
            k.freqMax = bandPrefix + "_FREQ_MAX";
            k.freqDefault = bandPrefix + "_FREQ_DEFAULT";
            k.gainMin = bandPrefix + "_GAIN_MIN";
            k.gainMax = bandPrefix + "_GAIN_MAX";
            k.gainDefault = bandPrefix + "_GAIN_DEFAULT";
        }
    }

    return result;
}

}   // namespace ProductParameters
