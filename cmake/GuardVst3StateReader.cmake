# cmake -DSOURCE=<JUCE's juce_VST3_Wrapper.cpp> -DOUTPUT=<build-tree copy> -P GuardVst3StateReader.cmake
#
# JUCE 7.0.5's VST3 wrapper reads the VST 2.4-compatible container of a saved state
# ("VstW", a header length, the "CcnK" bank record, then the plug-in's chunk, and
# JUCE's private data at its end) trusting every length in it: one flipped bit in
# the header length makes the host read outside the state. This script writes a
# copy of the wrapper for this build tree in which each reader first checks that
# what it is about to read lies inside the data. A state that fails a check is
# handed to the plug-in as it is, which refuses it like any other damaged state.
#
# Each check is placed after exact lines of the wrapper. When one of those lines
# cannot be found (another JUCE), the build stops rather than ship the unguarded
# reader (see WrapperGuardSteps.cmake).

include(${CMAKE_CURRENT_LIST_DIR}/WrapperGuardSteps.cmake)
guard_read("${SOURCE}")

# "VstW", header length, version, bypass: the length must leave the bank inside.
guard_insert_after([[
    bool loadVST2VstWBlock (const char* data, int size)
    {
]] [[
        if (size < 16 || (int64) ByteOrder::bigEndianInt (data + 4) > (int64) size - 8)  // guarded build
            return false;
]])

# The bank record: all of it present, and a chunk size that is not negative.
guard_insert_after([[
    bool loadVST2CcnKBlock (const char* data, int size)
    {
]] [[
        if (size < (int) offsetof (Vst2::fxBank, content.data.chunk)  // guarded build
            || (int32) ByteOrder::bigEndianInt (data + offsetof (Vst2::fxBank, content.data.size)) < 0)
            return false;
]])

# A whole .vstpreset file: the chunk list, and each chunk it names, inside the data.
guard_insert_after([[
        if (size < 48)
            return false;
]] [[
        if ((int64) ByteOrder::littleEndianInt (data + 40) > (int64) size - 8)  // guarded build
            return false;
]])
guard_replace_once([[
                loadVST2VstWBlock (data + chunkOffset, (int) chunkSize);
]] [[
                if ((uint64) chunkOffset <= (uint64) size && (uint64) chunkSize <= (uint64) size - (uint64) chunkOffset)  // guarded build
                    loadVST2VstWBlock (data + chunkOffset, (int) chunkSize);
]])

# JUCE's private data at the end of the chunk: its length must fit in front of it.
guard_insert_after([[
                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
]] [[
                if (size < jucePrivDataIdentifierSize + 2 * sizeof (uint64)  // guarded build
                    || privateDataSize > size - jucePrivDataIdentifierSize - 2 * sizeof (uint64))
                {
                    pluginInstance->setStateInformation (data, sizeAsInt);
                    return;
                }
]])

guard_write("${OUTPUT}")
