// How each of the product's parameters reaches the engine: unit conversions, the
// EQ-model change with the custom-model data, channel mode and quality.
#include "processor/VennbrookTemplateAudioProcessor.h"

#include "params/parameters/NumberText.h"
#include "params/settings/SharedSettings.h"

#include <cmath>
#include <limits>

namespace ChannelMode = lustre::dsp::ChannelMode;
namespace EngineQuality = lustre::dsp::EngineQuality;
namespace EqModel = lustre::dsp::EqModel;
namespace OutStageModel = lustre::dsp::OutStageModel;
using lustre::dsp::outDriveFactor;

using namespace ProductParameters;

namespace
{
double readNumber (const juce::String& text) { return NumberText::read (text).value_or (0.0); }
}   // namespace

void VennbrookTemplateAudioProcessor::parameterChanged (int index)
{
    if (index != bypass)
        heldPeak = 0.0;

    switch (index)
    {
        case lowBandGain:
        case lowBandFreq:
        case lowBandShape:
        case lowBandBypass:
            if (! deferBandFromAudioCallback (index))
                deliverBand (0);
            break;
        case midBandGain:
        case midBandFreq:
        case midBandBypass:
            if (! deferBandFromAudioCallback (index))
                deliverBand (1);
            break;
        case highBandGain:
        case highBandFreq:
        case highBandShape:
        case highBandBypass:
            if (! deferBandFromAudioCallback (index))
                deliverBand (2);
            break;
        case eqModel:
            if (! deferFromAudioCallback (eqModel))
                changeEqModel();
            break;
        case eqSat:
            pair.setEqSaturation (paramController.getValueAsInt (eqSat));
            break;
        case hpFreq:
            deliverHighPass();
            break;
        case outSatModel:
            pair.setOutStageModel (static_cast<OutStageModel::Type> (paramController.getValueAsInt (outSatModel)));
            break;
        case outSatDrive:
            pair.setOutDrive (paramController.getDisplayValue (outSatDrive) * outDriveFactor);
            break;
        case outGain:
        case autoGain:
        {
            const auto automatic = paramController.getValueAsBool (autoGain);
            pair.setOutputGain (paramController.getDisplayValue (outGain), automatic);
            break;
        }
        case bypass:
            pair.setBypass (paramController.getValueAsBool (bypass));
            break;
        case mode:
            deliverChannelMode();
            break;
        case quality:
            if (! deferFromAudioCallback (quality))
                setQualityMode (qualityToRun (paramController.takeValueAsInt (quality)));
            break;
        default:
            break;
    }
}

// A model change builds texts, reads the settings and compiles expressions; a
// quality change designs filters and sizes delay lines. In real time the audio
// callback leaves both to the refresh thread, which gets to them within 20 ms;
// offline renders keep them in step with the audio.
bool VennbrookTemplateAudioProcessor::deferFromAudioCallback (int index)
{
    if (! isInsideAudioCallback() || isNonRealtime())
        return false;

    deferredDeliveries.fetch_or (1u << index);
    return true;
}

// A custom model designs its bands by evaluating its expression, which builds
// terms as it goes.
bool VennbrookTemplateAudioProcessor::deferBandFromAudioCallback (int index)
{
    return customModelInUse && deferFromAudioCallback (index);
}

void VennbrookTemplateAudioProcessor::applyDeferredDeliveries()
{
    if (deferredDeliveries.load() == 0 && ! isHandOverLeftByAudioThread())
        return;

    {
        // Off the audio callback each delivery runs in full. A hand-over the audio
        // thread left between two blocks goes with them, after the block it came with.
        const juce::ScopedLock delivering (getOffAudioDeliveryLock());
        const juce::ScopedLock callbackLock (getCallbackLock());
        takeHandOverLeftByAudioThread();
        const auto bits = deferredDeliveries.exchange (0);

        for (int i = 0; i < parameterCount; ++i)
            if ((bits & (1u << i)) != 0)
                parameterChanged (i);
    }

    // A new range, latency or program for the host.
    messageThreadHandOff.request();
}

// All parameters of a band at once: a change of any of them serves the others.
void VennbrookTemplateAudioProcessor::deliverBand (int bandIndex)
{
    if (holdDesign (bandIndex))
        return;

    const auto& band = bands[(size_t) bandIndex];

    paramController.testAndClearChanged (band.bypassIndex, Parameter::changedEngine);
    const auto bandBypassed = paramController.getValueAsBool (band.bypassIndex);
    const auto gain = paramController.takeDisplayValue (band.gainIndex);
    const auto frequency = paramController.takeDisplayValue (band.freqIndex);
    const auto shape = band.shapeIndex >= 0 ? paramController.takeValueAsInt (band.shapeIndex) : 0;

    pair.setBand (bandIndex, frequency / hostSampleRate.load(), gain, shape, bandBypassed);
    engineMessage.bandDesigned (bandIndex);
}

void VennbrookTemplateAudioProcessor::deliverHighPass()
{
    if (holdDesign (highPassFilter))
        return;

    const auto enabled = ! paramController.getParamManager().getParam (hpFreq).isValueMin();
    const auto frequency = paramController.takeDisplayValue (hpFreq);
    pair.setHighPass (frequency / hostSampleRate.load(), enabled);
}

// A filter's recursion switched to a new design every few samples can grow without
// bound although each design is stable: a host that automates a band or the
// high-pass in blocks of a few samples drove the output up to the bad-sample limit,
// a hundred decibels above the settings. Held for a millisecond, the switching stays
// as slow as the filters take it; the latest value follows when the time is up.
bool VennbrookTemplateAudioProcessor::holdDesign (int filter)
{
    auto& last = lastDesignOnAudioThread[(size_t) filter];
    const auto bit = 1u << filter;

    if (! isOnAudioThread())
    {
        last = noDesignOnAudioThread;
        heldDesigns &= ~bit;
        return false;
    }

    const auto holdSamples =
        juce::jmax ((juce::int64) frameLength, (juce::int64) std::ceil (hostSampleRate.load() * 0.001));

    if (last != noDesignOnAudioThread && samplesSincePrepare - last < holdSamples)
    {
        heldDesigns |= bit;
        return true;
    }

    last = samplesSincePrepare;
    heldDesigns &= ~bit;
    return false;
}

int VennbrookTemplateAudioProcessor::filterParameter (int filter)
{
    return filter == highPassFilter ? hpFreq : bands[(size_t) filter].gainIndex;
}

void VennbrookTemplateAudioProcessor::deliverHeldDesigns()
{
    // Through parameterChanged, so that a custom model's bands still go to the
    // refresh thread; each index serves its whole filter, and one still too early
    // is held again.
    for (int filter = 0; filter < filterCount; ++filter)
    {
        const auto bit = 1u << filter;

        if ((heldDesigns & bit) != 0)
        {
            heldDesigns &= ~bit;
            parameterChanged (filterParameter (filter));
        }
    }
}

void VennbrookTemplateAudioProcessor::afterFrame (int samples)
{
    samplesSincePrepare += samples;
    frameProcessed (samples);

    if (heldDesigns != 0)
        deliverHeldDesigns();
}

void VennbrookTemplateAudioProcessor::deliverChannelMode()
{
    const auto newMode = static_cast<ChannelMode::Type> (paramController.getValueAsInt (mode));
    const auto oldMode = pair.getChannelMode();

    if (newMode == oldMode)
        return;

    {
        // The refresh thread picks the active engine by channel mode.
        const juce::ScopedLock engineLock (getEngineLock());
        pair.setChannelMode (newMode);
    }

    // Into or out of Stereo the active engine changes, and it must get every value.
    if ((oldMode == ChannelMode::stereo) != (newMode == ChannelMode::stereo))
        paramController.markAllChanged (Parameter::changedEngine);
}

//==============================================================================
void VennbrookTemplateAudioProcessor::changeEqModel()
{
    const auto model = juce::jlimit (0, numEqModels - 1, paramController.takeValueAsInt (eqModel));
    const auto& keys = modelDataKeys[(size_t) model];

    for (int b = 0; b < numBands; ++b)
        applyBandModelData (b, keys.bands[(size_t) b]);

    const auto expression = paramController.getDataString (keys.expression);
    pair.setModel (static_cast<EqModel::Type> (model), expression);
    customModelInUse = expression.isNotEmpty();
    engineMessage.modelApplied();

    for (const auto& band : bands)
        paramController.markChanged (band.freqIndex, Parameter::changedEngine);

    paramController.markChanged (eqModel, Parameter::changedEditor);
    // New ranges move the host's view of the band parameters.
    requestMessageThreadHandOff();
}

// A custom model may bring its own band ranges and snap specs; a model without them
// restores exactly what an earlier model changed.
void VennbrookTemplateAudioProcessor::applyBandModelData (int b, const BandDataKeys& keys)
{
    const auto& band = bands[(size_t) b];
    const auto bit = (size_t) b;

    if (! applyBandRanges (b, keys, freqRangeOverridden, gainRangeOverridden))
    {
        // A frequency range is logarithmic: it needs 0 < min < max.
        modelRangeMessage = "custom model: the " + juce::String (band.name) + " frequency range "
                            + paramController.getDataString (keys.freqMin) + " to "
                            + paramController.getDataString (keys.freqMax)
                            + " Hz is not usable (the minimum must be above 0 and below the maximum)";
    }
    applyModelSnaps (band.freqIndex, keys.freqSnapMap, band.freqSnapSpec, freqSnapOverridden, bit);
    applyModelSnaps (band.gainIndex, keys.gainSnapMap, gainSnapSpec, gainSnapOverridden, bit);
}

bool VennbrookTemplateAudioProcessor::applyBandRanges (int b, const BandDataKeys& keys, BandBits& freqOverridden,
                                                       BandBits& gainOverridden)
{
    const auto& band = bands[(size_t) b];
    const auto bit = (size_t) b;
    const auto usable = applyModelRange (band.freqIndex, keys.freqMin, keys.freqMax, keys.freqDefault,
                                         { band.freqMin, band.freqMax, band.freqDefault }, band.freqDefault,
                                         std::numeric_limits<double>::infinity(), freqOverridden, bit, true);
    applyModelRange (band.gainIndex, keys.gainMin, keys.gainMax, keys.gainDefault, { gainMin, gainMax, gainDefault },
                     0.0, customGainLimit, gainOverridden, bit, false);
    return usable;
}

// The restore's thread may not hold the callback lock the model's delivery runs
// under, so the override bits stay the delivery's: here they are read off the ranges.
void VennbrookTemplateAudioProcessor::applyRestoredRanges()
{
    const auto model = juce::jlimit (0, numEqModels - 1, paramController.getValueAsInt (eqModel));
    const auto& keys = modelDataKeys[(size_t) model];
    const auto& manager = paramController.getParamManager();
    const auto differs = [&manager] (int index, double min, double max, double def)
    {
        const auto& p = manager.getParam (index);
        return p.getMin() != min || p.getMax() != max || p.getRangeDefault() != def;
    };

    for (size_t b = 0; b < bands.size(); ++b)
    {
        const auto& band = bands[b];
        BandBits freqOverridden, gainOverridden;
        freqOverridden[b] = differs (band.freqIndex, band.freqMin, band.freqMax, band.freqDefault);
        gainOverridden[b] = differs (band.gainIndex, gainMin, gainMax, gainDefault);
        applyBandRanges ((int) b, keys.bands[b], freqOverridden, gainOverridden);
    }
}

// Range from the model's data when both ends are given (a default of 0 means the
// given fallback), each number held within -limit..limit; a range whose max is not
// above its min (or, when it must be positive, whose min is not above 0) is
// ignored, and false tells the caller.
bool VennbrookTemplateAudioProcessor::applyModelRange (int index, const juce::String& minKey,
                                                       const juce::String& maxKey, const juce::String& defaultKey,
                                                       const ProductRange& product, double defaultWhenZero,
                                                       double limit, BandBits& overridden, size_t bit,
                                                       bool mustBePositive)
{
    const auto minText = paramController.getDataString (minKey);
    const auto maxText = paramController.getDataString (maxKey);

    if (minText.isNotEmpty() && maxText.isNotEmpty())
    {
        const auto min = juce::jlimit (-limit, limit, readNumber (minText));
        const auto max = juce::jlimit (-limit, limit, readNumber (maxText));
        auto def = readNumber (paramController.getDataString (defaultKey));

        if (def == 0.0)
            def = defaultWhenZero;

        def = juce::jlimit (-limit, limit, def);

        if (max <= min || (mustBePositive && min <= 0.0))
            return false;

        paramController.setParameterRange (index, min, max, def);
        overridden.set (bit);
    }
    else if (overridden.test (bit))
    {
        paramController.setParameterRange (index, product.min, product.max, product.def);
        overridden.reset (bit);
    }

    return true;
}

void VennbrookTemplateAudioProcessor::applyModelSnaps (int index, const juce::String& snapKey, const char* productSpec,
                                                       BandBits& overridden, size_t bit)
{
    const auto spec = paramController.getDataString (snapKey);

    if (spec.isNotEmpty())
    {
        paramController.setSnapValues (index, spec, false);
        overridden.set (bit);
    }
    else if (overridden.test (bit))
    {
        restoreProductSnaps (index, productSpec);
        overridden.reset (bit);
    }
}

void VennbrookTemplateAudioProcessor::restoreProductSnaps (int index, const char* spec)
{
    juce::String text (spec);
    juce::String overrideText;

    if (SharedSettings::find ("snap", paramController.getParamManager().getParam (index).getID(), {}, overrideText))
        text = overrideText;

    paramController.setSnapValues (index, text, false);
}

//==============================================================================
void VennbrookTemplateAudioProcessor::setQualityMode (int newQuality)
{
    const auto oldQuality = pair.getQualityMode();
    const auto quality = static_cast<EngineQuality::Type> (newQuality);

    if (quality == oldQuality)
        return;

    const juce::ScopedLock engineLock (getEngineLock());

    if (! pair.setQualityModeField (quality))
        return;

    prepareEngines (hostSampleRate.load());
    pair.reset();
    const auto hostBits = getHostNotificationBits();
    paramController.getParamManager().markRateDependentChanged();
    keepOnlyHostNotifications (hostBits);
    updateLatency (pair.getLatency());

    if ((oldQuality == EngineQuality::live) != (quality == EngineQuality::live))
        paramController.markAllChanged (Parameter::changedEngine);
}
