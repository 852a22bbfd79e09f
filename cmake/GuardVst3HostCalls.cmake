# cmake -DSOURCE=<juce_VST3_Wrapper.cpp> -DOUTPUT=<build-tree copy> -P GuardVst3HostCalls.cmake
#
# On Linux a VST3 host gives a plug-in its run loop only while an editor is open;
# until then JUCE 7.0.5's VST3 wrapper runs JUCE's message thread as a private
# thread of its own and treats every other thread, the host's included, as a
# stranger. Two things a host needs to hear go wrong that way:
# - a change the plug-in reports while the host's call runs on the host's thread (a
#   latency after a Quality change or a prepare) reaches the host's component
#   handler from the private thread, which the host does not expect;
# - a program the host chooses through the controller's program parameter loads the
#   program's values into the plug-in's parameters, but the controller's values,
#   which the host reads back, learn of them only from the next audio block (a host
#   that reads its parameters after the program change reads the values it set).
# This script writes a copy of the wrapper in which the controller remembers the
# thread the host initialised it on, reports changes made during a call on that
# thread to the host then and there, and, when the host's call changed the program,
# takes every parameter's value from the plug-in and asks the host to read them
# again, inside that call, as the VST3 interfaces expect of a program change.
#
# Each change is placed at exact lines of the wrapper (see WrapperGuardSteps.cmake).

include(${CMAKE_CURRENT_LIST_DIR}/WrapperGuardSteps.cmake)
guard_read("${SOURCE}")

# The host initialises the controller on its UI thread, the thread of its calls.
guard_insert_after([[
    tresult PLUGIN_API initialize (FUnknown* context) override
    {
]] [[
        hostThread = Thread::getCurrentThreadId();  // guarded build
]])

guard_insert_before([[
    int lastLatencySamples = 0;
    bool blueCatPatchwork = isBlueCatHost (hostContext.get());
]] [[
    std::atomic<Thread::ThreadID> hostThread { nullptr };  // guarded build

]])

# A change reported during the host's own call goes to the host at once, on its thread.
guard_replace_once([[
        if (inSetupProcessing)
            flags &= Vst::kLatencyChanged;

        componentRestarter.restart (flags);
]] [[
        if (inSetupProcessing)
            flags &= Vst::kLatencyChanged;

        if (flags != 0 && ! MessageManager::getInstance()->isThisTheMessageThread()  // guarded build
            && Thread::getCurrentThreadId() == hostThread.load())
            restartComponentOnMessageThread (flags);
        else
            componentRestarter.restart (flags);
]])

# A program the host's call chose shows at once in the values the host reads back
# (a state being set reports its values itself).
guard_insert_before([[
    //==============================================================================
    tresult PLUGIN_API setComponentState (IBStream* stream) override
    {
]] [[
    //==============================================================================
    // Guarded build: the values of a program the host chose, told in the host's call.
    tresult PLUGIN_API setParamNormalized (Vst::ParamID tag, Vst::ParamValue value) override
    {
        auto* pluginInstance = getPluginInstance();
        const auto programBefore = pluginInstance != nullptr ? pluginInstance->getCurrentProgram() : 0;
        const auto result = EditController::setParamNormalized (tag, value);

        if (pluginInstance != nullptr && ! inSetState && tag == audioProcessor->getProgramParamID()
            && pluginInstance->getCurrentProgram() != programBefore)
        {
            for (auto vstParamId : audioProcessor->getParamIDs())
                if (vstParamId != tag)
                    EditController::setParamNormalized (vstParamId,
                                                        audioProcessor->getParamForVSTParamID (vstParamId)->getValue());

            if (auto* handler = getComponentHandler())
                handler->restartComponent (Vst::kParamValuesChanged);
        }

        return result;
    }

]])

guard_write("${OUTPUT}")
