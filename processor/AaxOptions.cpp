/*
 * Reads the two AAX options from the settings and turns a processor into the process descriptions
 * and parameter registrations handed to a sink. describeAaxPlugIn pairs every stem format as input
 * with every one as output, tests each pair against the processor's current bus layout with only
 * the main buses replaced, and numbers the accepted pairs as components in that order. For each
 * pair it builds a legacy and a current description. planAaxParameters walks the processor's
 * parameters in index order and caps each step count.
 */
#include "processor/AaxOptions.h"

#include "params/control/ParamController.h"
#include "params/parameters/NumberText.h"

#include <algorithm>

std::atomic<bool> aaxSteppedForceOldBehaviorFlag { false };
std::atomic<bool> aaxUseLegacyPluginIDFlag { false };

namespace
{
// Bases to which legacyAAXPluginID adds a channel-count position.
constexpr juce::int32 nativeBase = 0x6a636161;   // 'jcaa'
constexpr juce::int32 audioSuiteBase = 0x6a796161;   // 'jyaa'

void readOption (ParamController& controller, const char* key, std::atomic<bool>& flag)
{
    juce::String text;

    // A key that was read sets the flag from its leading integer. A missing key is written as "0"
    // and leaves the flag untouched, so a value from an earlier read stays in force.
    if (controller.getSettingWithReload (AaxOptions::section, key, text))
        flag = NumberText::readLeadingInt (text) != 0;
    else
        controller.setSetting (AaxOptions::section, key, "0");
}

// The stem formats an AAX host offers, in its order.
std::vector<juce::AudioChannelSet> aaxStemFormats()
{
    using Set = juce::AudioChannelSet;
    // This order, with inputs outer and outputs inner, fixes the component numbers
    // describeAaxPlugIn hands out.
    return { Set::mono(),
             Set::stereo(),
             Set::createLCR(),
             Set::createLCRS(),
             Set::quadraphonic(),
             Set::create5point0(),
             Set::create5point1(),
             Set::create6point0(),
             Set::create6point1(),
             Set::create7point0SDDS(),
             Set::create7point1SDDS(),
             Set::create7point0(),
             Set::create7point1(),
             Set::create7point0point2(),
             Set::create7point1point2(),
             Set::ambisonic (1),
             Set::ambisonic (2),
             Set::ambisonic (3) };
}

bool acceptsMainLayout (const juce::AudioProcessor& processor, const juce::AudioChannelSet& input,
                        const juce::AudioChannelSet& output)
{
    auto layout = processor.getBusesLayout();

    // Without a main input and a main output bus the layout is refused, so getReference (0) below
    // always has an element to replace.
    if (layout.inputBuses.isEmpty() || layout.outputBuses.isEmpty())
        return false;

    // Only the main buses change; any other buses keep the processor's current layout in the
    // check.
    layout.inputBuses.getReference (0) = input;
    layout.outputBuses.getReference (0) = output;
    return processor.checkBusesLayoutSupported (layout);
}

AaxProcessDescription makeDescription (const juce::AudioProcessor& processor, int component,
                                       const juce::AudioChannelSet& input, const juce::AudioChannelSet& output,
                                       bool legacy)
{
    AaxProcessDescription description;
    description.component = component;
    description.input = input;
    description.output = output;
    description.legacy = legacy;

    if (legacy)
    {
        // A virtual call, so a processor's override of the id rule answers here.
        description.nativePluginId = processor.getAAXPluginIDForMainBusConfig (input, output, false);
        description.audioSuitePluginId = processor.getAAXPluginIDForMainBusConfig (input, output, true);
    }
    else
    {
        // JUCE's rule, whatever the product overrides.
        description.nativePluginId =
            processor.juce::AudioProcessor::getAAXPluginIDForMainBusConfig (input, output, false);
        description.audioSuitePluginId =
            processor.juce::AudioProcessor::getAAXPluginIDForMainBusConfig (input, output, true);
    }

    return description;
}
}   // namespace

void AaxOptions::readFromSettings (ParamController& controller)
{
    readOption (controller, steppedForceOldBehaviorKey, aaxSteppedForceOldBehaviorFlag);
    readOption (controller, useLegacyPluginIDKey, aaxUseLegacyPluginIDFlag);
}

juce::int32 legacyAAXPluginID (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output,
                               bool forAudioSuite, const std::vector<AaxChannelCounts>& channelCounts)
{
    const auto matches = [&] (const AaxChannelCounts& counts)
    { return counts.inputs == input.size() && counts.outputs == output.size(); };
    const auto found = std::find_if (channelCounts.begin(), channelCounts.end(), matches);
    // An unlisted pair gives -1, which wraps in the unsigned sum to the base minus one. With
    // entries (1,1) and (2,2), stereo to stereo gives index 1 and the native id 0x6a636162.
    const auto index = found != channelCounts.end() ? (juce::int32) std::distance (channelCounts.begin(), found) : -1;

    // 32-bit arithmetic as the host sees the id.
    return (juce::int32) ((juce::uint32) (forAudioSuite ? audioSuiteBase : nativeBase) + (juce::uint32) index);
}

void describeAaxPlugIn (const juce::AudioProcessor& processor, AaxDescriptionSink& sink, bool useLegacyPluginIds)
{
    const auto formats = aaxStemFormats();
    int component = 0;

    for (const auto& input : formats)
    {
        for (const auto& output : formats)
        {
            if (! acceptsMainLayout (processor, input, output))
                continue;

            // Both descriptions share the component number, since they describe the same layout.
            const auto legacy = makeDescription (processor, component, input, output, true);
            const auto current = makeDescription (processor, component, input, output, false);

            // Only the native ids are compared; an AudioSuite id that differs alone adds no legacy
            // entry.
            if (useLegacyPluginIds && legacy.nativePluginId != current.nativePluginId)
                sink.addProcessDescription (legacy);

            sink.addProcessDescription (current);
            // Only accepted layouts advance the count, so components are numbered without gaps.
            ++component;
        }
    }
}

void planAaxParameters (const juce::AudioProcessor& processor, AaxParameterSink& sink, bool forceOldStepBehaviour)
{
    const auto& parameters = processor.getParameters();

    for (int index = 0; index < parameters.size(); ++index)
    {
        const auto* parameter = parameters[index];
        AaxParameterRegistration registration;
        registration.index = index;
        registration.name = parameter->getName (1024);
        // JUCE's default step count for a continuous parameter is far above 2048, so such
        // parameters register with 2048 steps.
        registration.numSteps = std::min (parameter->getNumSteps(), AaxOptions::maximumParameterSteps);
        // When the old mode is forced, every parameter registers as continuous, whatever the
        // parameter reports.
        registration.discrete = parameter->isDiscrete() && ! forceOldStepBehaviour;
        sink.addParameter (registration);
    }
}
