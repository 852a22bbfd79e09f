// A VST 2.4 host that passes for REAPER: its executable's file name contains
// "reaper", and its host callback answers REAPER's API look-ups with recording
// fakes. It loads the built "VBK KEL LustreEQ.so" with dlopen.
#include "tests/formats/plugin_state_support.h"
#include "tests/support/FakeReaper.h"

#include <pluginterfaces/fst/aeffectx.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace
{
using PluginEntry = AEffect* (*) (audioMasterCallback);

// Holds the AEffect that last sent hostCallback the 0xdeadbeef/0xdeadf00e opcode and index pair;
// SetUp clears it, so a test only sees what its own instance sent.
std::atomic<AEffect*> effectOfParentQueries { nullptr };

// The callback answers the version query itself, notes which effect sent the one opcode/index
// pair, and passes every other call (that pair included, since there is no return after it) to the
// fake REAPER, which records it and gives the answer.
t_fstPtrInt hostCallback (AEffect* effect, int opcode, int index, t_fstPtrInt value, void* ptr, float)
{
    // 2400 tells the plug-in it runs in a VST 2.4 host.
    if (opcode == audioMasterVersion)
        return 2400;

    // The casts turn the unsigned constants into the int values the callback receives, so the same
    // bit patterns compare equal.
    if (opcode == static_cast<int> (0xdeadbeef) && index == static_cast<int> (0xdeadf00e))
        effectOfParentQueries = effect;

    return fake_reaper::answerVst2 (opcode, index, value, ptr);
}

// The static handle means dlopen runs only once, and every test gets the same module. If the
// library or VSTPluginMain is missing, this returns null and SetUp's assertion reports dlerror.
PluginEntry loadEntry()
{
    // Stays loaded for the whole process, as in a real host.
    static void* module = dlopen (LUSTRE_VST2_PATH, RTLD_NOW | RTLD_LOCAL);
    return module != nullptr ? reinterpret_cast<PluginEntry> (dlsym (module, "VSTPluginMain")) : nullptr;
}

class ReaperVst2Host : public ::testing::Test
{
protected:
    // The fakes and the recorded effect are reset before the entry point runs and effOpen is sent.
    // A failed ASSERT here skips the test body and leaves effect null.
    void SetUp() override
    {
        fake_reaper::reset();
        effectOfParentQueries = nullptr;
        const auto entry = loadEntry();
        ASSERT_NE (entry, nullptr) << dlerror();
        effect = entry (&hostCallback);
        ASSERT_NE (effect, nullptr);
        dispatch (effOpen);
    }

    // effect stays null when SetUp failed before creating it, and then no effClose is sent.
    void TearDown() override
    {
        if (effect != nullptr)
            dispatch (effClose);
    }

    t_fstPtrInt dispatch (int opcode, int index = 0, t_fstPtrInt value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher (effect, opcode, index, value, ptr, opt);
    }

    // The sample rate and block size are set before effMainsChanged with value 1 switches the
    // plug-in on.
    void start()
    {
        dispatch (effSetSampleRate, 0, 0, nullptr, 48000.0f);
        dispatch (effSetBlockSize, 0, 512);
        dispatch (effMainsChanged, 0, 1);
    }

    // With index 0, effGetChunk asks for the bank chunk. The plug-in stores the chunk's address in
    // chunk and returns its size. A null address gives "(no state)".
    juce::String instanceName()
    {
        void* chunk = nullptr;
        const auto size = dispatch (effGetChunk, 0, 0, &chunk);
        return plugin_state::instanceName (chunk, (size_t) size);
    }

    // The plug-in reads the text from the zeroed buffer and writes its answer back in place. The
    // buffer then becomes the result. When the call does not return 0xBEEF, the failure message
    // names the text.
    juce::String vendorParse (int parameter, const char* text)
    {
        char buffer[256] = {};
        std::strcpy (buffer, text);
        EXPECT_EQ (dispatch (effVendorSpecific, 27, parameter, buffer), 0xBEEF) << text;
        return buffer;
    }

    AEffect* effect = nullptr;
};

TEST_F (ReaperVst2Host, InstanceIsNamedAfterItsTakeOnce)
{
    start();

    EXPECT_EQ (instanceName(), "VBK KEL LustreEQ \"Lead\" (1)");
    EXPECT_EQ (effectOfParentQueries.load(), effect);

    // Moved to another take: the name stays, REAPER is not asked again.
    fake_reaper::state().takeName = "Pad";
    // The count is taken before the second read, so an unchanged count shows the second getChunk
    // made no parent query.
    const auto queries = fake_reaper::state().parentQueries.size();
    EXPECT_EQ (instanceName(), "VBK KEL LustreEQ \"Lead\" (1)");
    EXPECT_EQ (fake_reaper::state().parentQueries.size(), queries);
}

TEST_F (ReaperVst2Host, WithoutATakeTheTrackNamesTheInstance)
{
    // The take is removed before start(), so the name comes from the track.
    fake_reaper::state().hasTake = false;
    start();

    EXPECT_EQ (instanceName(), "VBK KEL LustreEQ \"Bass Track\" (1)");
}

TEST_F (ReaperVst2Host, SteppedQueryAnswersForSteppedParametersOnly)
{
    const struct
    {
        t_fstPtrInt parameter;
        t_fstPtrInt expected;
    } cases[] = {
        { 14, 0xBEEF },   // Bypass
        { 8, 0xBEEF },   // EQ Model
        { 1, 0 },   // LOW Freq
        { -1, 0 },      { 21, 0 },
    };

    // Index 8 selects the query and the parameter goes in value. Streaming c.parameter names the
    // failing row.
    for (const auto& c : cases)
        EXPECT_EQ (dispatch (effVendorSpecific, 8, c.parameter), c.expected) << c.parameter;
}

TEST_F (ReaperVst2Host, ParseQueryWritesTheNormalisedValue)
{
    // "6" comes back as the normalised value with six decimals, and unparsable text comes back as
    // an empty buffer.
    EXPECT_EQ (vendorParse (0, "6"), "0.666667");
    EXPECT_EQ (vendorParse (0, "abc"), "");
    // Index 99 must answer 0, not 0xBEEF.
    EXPECT_EQ (dispatch (effVendorSpecific, 99, 0), 0);
}

TEST_F (ReaperVst2Host, ReaperExtensionsAreAdvertised)
{
    char canDo[] = "hasCockosExtensions";
    // The canDo text is a writable array because ptr is void*. The cast keeps the low 32 bits of
    // the pointer-sized result for the comparison.
    EXPECT_EQ ((juce::uint32) dispatch (effCanDo, 0, 0, canDo), 0xBEEF0000u);
}
}   // namespace
