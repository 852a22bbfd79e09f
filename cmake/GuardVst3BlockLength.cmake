# cmake -DSOURCE=<juce_VST3_Wrapper.cpp> -DOUTPUT=<build-tree copy> -P GuardVst3BlockLength.cmake
#
# JUCE 7.0.5's VST3 wrapper copies the host's channels into scratch buffers sized
# by the host's setup (maxSamplesPerBlock) and processes them there, so a host that
# sends a longer block than it set up for makes the wrapper write past those
# buffers. This script writes a copy of the wrapper (JUCE's, or the copy another
# guard wrote) in which such a block is processed in pieces of at most the set-up
# length, each through the scratch buffers as usual; the plug-in then never sees a
# block longer than it was prepared for. A block of negative length is not processed.
#
# Each change is placed at exact lines of the wrapper (see WrapperGuardSteps.cmake).

include(${CMAKE_CURRENT_LIST_DIR}/WrapperGuardSteps.cmake)
guard_read("${SOURCE}")

guard_replace_once([[
            if      (processSetup.symbolicSampleSize == Vst::kSample32) processAudio<float>  (data);
            else if (processSetup.symbolicSampleSize == Vst::kSample64) processAudio<double> (data);
]] [[
            if      (processSetup.symbolicSampleSize == Vst::kSample32) processAudioInPieces<float>  (data);  // guarded build
            else if (processSetup.symbolicSampleSize == Vst::kSample64) processAudioInPieces<double> (data);
]])

guard_replace_once([[
    template <typename FloatType>
    void processAudio (Vst::ProcessData& data)
    {
]] [[
    // Guarded build: a block longer than the set-up length goes through in pieces of
    // that length, with every bus's channel pointers moved on by the samples done.
    template <typename FloatType>
    void processAudioInPieces (Vst::ProcessData& data)
    {
        const auto pieceLength = jmax ((int32) 1, processSetup.maxSamplesPerBlock);

        if (data.numSamples <= pieceLength)
        {
            if (data.numSamples >= 0)
                processAudio<FloatType> (data);

            return;
        }

        constexpr int32 maxBuses = 16;
        constexpr int32 maxChannels = 256;
        Vst::AudioBusBuffers inputs[maxBuses], outputs[maxBuses];
        FloatType* channels[maxChannels];

        const auto countChannels = [] (const Vst::AudioBusBuffers* buses, int32 count)
        {
            int64 total = 0;

            for (int32 i = 0; i < count; ++i)
                total += jmax ((int32) 0, buses[i].numChannels);

            return total;
        };

        if (data.numInputs < 0 || data.numInputs > maxBuses || data.numOutputs < 0 || data.numOutputs > maxBuses
            || (data.numInputs > 0 && data.inputs == nullptr) || (data.numOutputs > 0 && data.outputs == nullptr)
            || countChannels (data.inputs, data.numInputs) + countChannels (data.outputs, data.numOutputs) > maxChannels)
        {
            // Too many buses to move on: silence rather than an overrun.
            for (int32 i = 0; i < data.numOutputs && data.outputs != nullptr; ++i)
                if (auto** busChannels = getAudioBusPointer (detail::Tag<FloatType>{}, data.outputs[i]))
                    for (int32 c = 0; c < data.outputs[i].numChannels; ++c)
                        if (busChannels[c] != nullptr)
                            FloatVectorOperations::clear (busChannels[c], data.numSamples);

            return;
        }

        auto piece = data;
        piece.inputs = inputs;
        piece.outputs = outputs;

        for (int32 done = 0; done < data.numSamples; done += pieceLength)
        {
            int32 used = 0;

            const auto moveOn = [&] (Vst::AudioBusBuffers* source, Vst::AudioBusBuffers* target, int32 count)
            {
                for (int32 i = 0; i < count; ++i)
                {
                    target[i] = source[i];
                    auto** sourceChannels = getAudioBusPointer (detail::Tag<FloatType>{}, source[i]);

                    if (sourceChannels == nullptr)
                        continue;

                    auto** targetChannels = channels + used;

                    for (int32 c = 0; c < source[i].numChannels; ++c)
                        targetChannels[c] = sourceChannels[c] != nullptr ? sourceChannels[c] + done : nullptr;

                    used += jmax ((int32) 0, source[i].numChannels);
                    getAudioBusPointer (detail::Tag<FloatType>{}, target[i]) = targetChannels;
                }
            };

            moveOn (data.inputs, inputs, data.numInputs);
            moveOn (data.outputs, outputs, data.numOutputs);
            piece.numSamples = jmin (pieceLength, data.numSamples - done);
            processAudio<FloatType> (piece);

            processContext.projectTimeSamples += piece.numSamples;
            processContext.continousTimeSamples += piece.numSamples;
        }
    }

    template <typename FloatType>
    void processAudio (Vst::ProcessData& data)
    {
]])

guard_write("${OUTPUT}")
