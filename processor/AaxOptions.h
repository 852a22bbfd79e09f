#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

class ParamController;

// The two AAX options of the product settings file, process-wide. Every processor
// construction reads them again (the latest one wins); the AAX description and the
// parameter registration consult them.
//   aaxUseLegacyPluginIDFlag: also describe the plug-in under the legacy plug-in ids,
//     so that sessions saved with them still find it.
//   aaxSteppedForceOldBehaviorFlag: register every parameter as continuous.
extern std::atomic<bool> aaxSteppedForceOldBehaviorFlag;
extern std::atomic<bool> aaxUseLegacyPluginIDFlag;

namespace AaxOptions
{
constexpr const char* section = "on_load";
constexpr const char* steppedForceOldBehaviorKey = "AAX_stepped_force_old_behavior";
constexpr const char* useLegacyPluginIDKey = "AAX_useLegacyPluginID";

// Largest step count registered for a parameter.
constexpr int maximumParameterSteps = 2048;

// Reads both keys of section "on_load" into the flags: any integer other than 0
// switches an option on, text that is no number counts as 0. A missing key is
// written as "0" and leaves its flag as it was.
void readFromSettings (ParamController& controller);
}   // namespace AaxOptions

// One entry of a product's channel-count list for legacy ids.
struct AaxChannelCounts
{
    juce::int16 inputs = 0;
    juce::int16 outputs = 0;
};

// The legacy rule: 'jcaa' (native) or 'jyaa' (AudioSuite) plus the position of the
// first list entry matching the two channel counts; an unlisted layout gives the
// base minus one.
juce::int32 legacyAAXPluginID (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output,
                               bool forAudioSuite, const std::vector<AaxChannelCounts>& channelCounts);

// One process description the AAX description step registers.
struct AaxProcessDescription
{
    int component = 0;   // the main-bus layout it belongs to, in order of registration
    juce::AudioChannelSet input, output;
    juce::int32 nativePluginId = 0;
    juce::int32 audioSuitePluginId = 0;
    bool legacy = false;
};

class AaxDescriptionSink
{
public:
    virtual ~AaxDescriptionSink() = default;
    virtual void addProcessDescription (const AaxProcessDescription& description) = 0;
};

// The description step: for every main-bus layout the processor accepts (the AAX
// stem formats, inputs outer, outputs inner) one component; with the legacy option
// on and a legacy native id that differs from JUCE's, the legacy description comes
// first, then always JUCE's. Legacy ids come from the processor's override of
// getAAXPluginIDForMainBusConfig, JUCE's from JUCE's own rule.
void describeAaxPlugIn (const juce::AudioProcessor& processor, AaxDescriptionSink& sink,
                        bool useLegacyPluginIds = aaxUseLegacyPluginIDFlag.load());

// How one host parameter is registered.
struct AaxParameterRegistration
{
    int index = 0;
    juce::String name;
    int numSteps = 0;
    bool discrete = false;
};

class AaxParameterSink
{
public:
    virtual ~AaxParameterSink() = default;
    virtual void addParameter (const AaxParameterRegistration& registration) = 0;
};

// The registration plan of the host parameters: steps capped at 2048, discrete
// when the parameter says so unless the old step mode is forced.
void planAaxParameters (const juce::AudioProcessor& processor, AaxParameterSink& sink,
                        bool forceOldStepBehaviour = aaxSteppedForceOldBehaviorFlag.load());
