#include "processor/VendorCalls.h"

#include "params/control/ParamController.h"
#include "params/parameters/NumberText.h"
#include "params/settings/ValidUtf8.h"

#include <cstring>
#include <limits>

namespace
{
// A position outside the int range is as bad as any other: it reaches the
// "invalid" parameter.
int toParameterIndex (juce::pointer_sized_int position)
{
    return juce::isPositiveAndBelow (position, (juce::pointer_sized_int) std::numeric_limits<int>::max())
               ? (int) position
               : -1;
}

juce::pointer_sized_int answerStepped (const ParamController& controller, juce::pointer_sized_int position)
{
    // The "invalid" parameter has no steps.
    return controller.getParamManager().getParam (toParameterIndex (position)).getNumSteps() >= 1 ? VendorCalls::handled
                                                                                                  : 0;
}

// The host's text, read no further than the buffer we may touch.
juce::String readHostText (const char* buffer)
{
    const auto length = strnlen (buffer, VendorCalls::textBufferSize - 1);
    return toValidUtf8 (juce::String::fromUTF8 (buffer, (int) length));
}

juce::pointer_sized_int answerParse (const ParamController& controller, juce::pointer_sized_int position, void* buffer)
{
    if (buffer == nullptr)
        return VendorCalls::handled;

    auto* text = static_cast<char*> (buffer);
    float normalised = 0.0f;
    // "%f" as the host reads it: six decimals and a point, whatever the process locale.
    const auto reply = controller.textToNormalised (toParameterIndex (position), readHostText (text), normalised)
                           ? NumberText::formatFixed ((double) normalised, 6)
                           : juce::String();

    reply.copyToUTF8 (text, (size_t) VendorCalls::textBufferSize);
    return VendorCalls::handled;
}
}   // namespace

juce::pointer_sized_int VendorCalls::answer (const ParamController& controller, juce::int32 index,
                                             juce::pointer_sized_int value, void* buffer)
{
    switch (index)
    {
        case isParameterStepped:
            return answerStepped (controller, value);
        case parseParameterText:
            return answerParse (controller, value, buffer);
        default:
            return 0;
    }
}
