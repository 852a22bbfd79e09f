# cmake -DSOURCE=<JUCE's juce_VST_Wrapper.cpp> -DOUTPUT=<build-tree copy> -P GuardVst2BlockLength.cmake
#
# JUCE 7.0.5's VST 2.4 wrapper processes in the host's own buffers, except for an
# output channel the host leaves out or gives the same buffer as another: that one
# gets a scratch buffer of twice the block size the host set, and a host that then
# sends a longer block makes the wrapper write past it. This script writes a copy of
# the wrapper for this build tree in which a block longer than the set block size is
# processed in pieces of at most that size; the plug-in then never sees a block
# longer than it was prepared for either.
#
# The change is placed at exact lines of the wrapper (see WrapperGuardSteps.cmake).

include(${CMAKE_CURRENT_LIST_DIR}/WrapperGuardSteps.cmake)
guard_read("${SOURCE}")

set(anchor [[
                                   int32 numSamples, VstTempBuffers<FloatType>& tmpBuffers)
    {
]])
set(addition [[
        // Guarded build: a block longer than the set block size goes through in
        // pieces of that size, with the channel pointers moved on by the samples done.
        if (blockSize > 0 && numSamples > blockSize)
        {
            constexpr int maxChannels = 256;
            const auto numIn = vstEffect.numInputs;
            const auto numOut = vstEffect.numOutputs;

            if (numIn < 0 || numIn > maxChannels || numOut < 0 || numOut > maxChannels)
            {
                // Too many channels to move on: silence rather than an overrun.
                for (int i = 0; i < numOut; ++i)
                    if (outputs[i] != nullptr)
                        FloatVectorOperations::clear (outputs[i], numSamples);

                return;
            }

            FloatType* inputPieces[maxChannels];
            FloatType* outputPieces[maxChannels];

            for (int32 done = 0; done < numSamples; done += blockSize)
            {
                for (int i = 0; i < numIn; ++i)
                    inputPieces[i] = inputs[i] != nullptr ? inputs[i] + done : nullptr;

                for (int i = 0; i < numOut; ++i)
                    outputPieces[i] = outputs[i] != nullptr ? outputs[i] + done : nullptr;

                internalProcessReplacing (inputPieces, outputPieces, jmin (blockSize, numSamples - done), tmpBuffers);
            }

            return;
        }

]])
guard_replace_once("${anchor}" "${anchor}${addition}")
guard_write("${OUTPUT}")
