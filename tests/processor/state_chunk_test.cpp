#include "processor_test_support.h"

#include "params/settings/MakerData.h"

#include <cmath>

using namespace processor_test;

namespace
{
juce::MemoryBlock saveState (VennbrookAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

std::unique_ptr<juce::XmlElement> stateXml (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

juce::MemoryBlock chunkOfBytes (juce::uint32 magic, juce::uint32 length, const std::string& bytes)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    out.writeInt ((int) length);
    out.write (bytes.data(), bytes.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock chunk (juce::uint32 magic, juce::uint32 length, const juce::String& text)
{
    return chunkOfBytes (magic, length, text.toStdString());
}

juce::MemoryBlock chunkFor (const juce::String& text)
{
    return chunk (0x21324356, (juce::uint32) text.getNumBytesAsUTF8(), text);
}

void loadState (VennbrookAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

// Collects JUCE's assertion reports (its test build logs them) while it lives.
class AssertionReports final : public juce::Logger
{
public:
    AssertionReports() { juce::Logger::setCurrentLogger (this); }
    ~AssertionReports() override { juce::Logger::setCurrentLogger (nullptr); }
    juce::String reports;

private:
    void logMessage (const juce::String& message) override
    {
        if (message.contains ("JUCE Assertion failure"))
            reports << message << "\n";
    }
};

// Moves the processor away from its default preset: another preset, a changed value
// and B active with its own value.
void moveAwayFromDefault (VennbrookAudioProcessor& p)
{
    p.setCurrentProgram (12);
    setHostValue (p, Index::outGain, -4.5);
    p.getParamController().switchToB();
    setHostValue (p, Index::outGain, 3.0);
}

void expectDefaultWithLinkedAB (VennbrookAudioProcessor& p)
{
    const auto& manager = p.getParamController().getParamManager();
    EXPECT_EQ (manager.getCurrentSlot(), 0);
    EXPECT_TRUE (manager.isLinked());
    EXPECT_FALSE (manager.isBActive());
    EXPECT_EQ (param (p, Index::outGain).getValue(), 0.0);
    EXPECT_EQ (param (p, Index::midBandFreq).getValue(), 2500.0);
    // The flags the editor polls describe the default preset too.
    EXPECT_FALSE (p.getParamController().getPresetModified());
    EXPECT_TRUE (p.getParamController().getABEqual());
}
}   // namespace

TEST_F (ProcessorTest, AFreshStateHoldsTheModelTheVersionAndTheInstanceName)
{
    auto p = makeProcessor();
    const auto block = saveState (*p);

    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const char*> (block.getData());
    EXPECT_EQ (juce::String::fromUTF8 (bytes, 4), "VC2!");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);

    const auto text = juce::String::fromUTF8 (bytes + 8);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <VBKKELLustreEQ"));
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_TRUE (text.contains (juce::String ("<info version=\"") + LUSTRE_VERSION_STRING + "\"/>"));

    const auto root = stateXml (block);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "VBKKELLustreEQ");
    const auto* param = root->getChildByName ("param");
    ASSERT_NE (param, nullptr);
    EXPECT_EQ (param->getNumAttributes(), 1);
    EXPECT_EQ (param->getStringAttribute ("instance"), "VBK KEL LustreEQ (1)");
    EXPECT_EQ (root->getChildElement (root->getNumChildElements() - 1), param);
}

TEST_F (ProcessorTest, SavedStateRestoresValuesBankAndABInAFreshInstance)
{
    juce::MemoryBlock block;
    double valueInA = 0.0, heldValue = 0.0;
    {
        auto p = makeProcessor();
        moveAwayFromDefault (*p);
        // The host's 3.0 dB arrives as a normalised float, a hair off 3.0; the state
        // gives back what the parameter held, not the 3.0 of its text.
        heldValue = param (*p, Index::outGain).getValue();
        p->getParamController().setPresetName (3, "Renamed Copper");
        {
            // A keeps its own values only while it is not linked to the parameters.
            auto& manager = p->getParamController().getParamManager();
            const juce::ScopedLock lock (p->getParamController().getLock());
            manager.setLinked (false);
            valueInA = manager.getStateA().getValue (Index::outGain);
        }
        block = saveState (*p);
    }

    auto q = makeProcessor();
    loadState (*q, block);

    const auto& manager = q->getParamController().getParamManager();
    EXPECT_EQ (manager.getCurrentSlot(), 12);
    EXPECT_TRUE (manager.isBActive());
    EXPECT_DOUBLE_EQ (param (*q, Index::outGain).getValue(), heldValue);
    EXPECT_EQ (param (*q, Index::outGain).getValueText(), "3.0");
    EXPECT_EQ (manager.getStateA().getValue (Index::outGain), valueInA);
    EXPECT_EQ (q->getProgramName (3), "Renamed Copper");
    EXPECT_EQ (q->getInstanceName(), "VBK KEL LustreEQ (1)");
}

TEST_F (ProcessorTest, RefusedChunksFallBackToTheDefaultPreset)
{
    const juce::String good = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <VBKKELLustreEQ/>";
    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
    };
    const Case cases[] = {
        { "eight bytes", juce::MemoryBlock ("VC2!\x10\0\0\0", 8) },
        { "bad magic", chunk (0x21324357, (juce::uint32) good.length(), good) },
        { "zero length", chunk (0x21324356, 0, good) },
        { "top-bit length", chunk (0x21324356, 0x80000010u, good) },
        { "bad xml", chunkFor ("<VBKKELLustreEQ><unclosed></VBKKELLustreEQ>") },
        { "foreign root", chunkFor ("<OtherProduct/>") },
        { "doctype", chunkFor ("<!DOCTYPE x [<!ENTITY a \"b\">]><VBKKELLustreEQ/>") },
        { "instruction before text, which JUCE's parser loops on",
          chunkFor ("<VBKKELLustreEQ><param><?x?>a</param></VBKKELLustreEQ>") },
        { "empty", juce::MemoryBlock() },
    };

    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        moveAwayFromDefault (*p);
        p->setInstanceName ("Kept", false);
        loadState (*p, c.block);
        SCOPED_TRACE (c.name);
        expectDefaultWithLinkedAB (*p);
        EXPECT_EQ (p->getInstanceName(), "Kept");
        EXPECT_EQ (p->getVersionText(), LUSTRE_VERSION_STRING);
    }
}

TEST_F (ProcessorTest, ChunkReadingFollowsTheHeaderRules)
{
    auto p = makeProcessor();
    auto block = saveState (*p);
    setHostValue (*p, Index::outGain, 6.0);

    // A length beyond the data: the text ends with the data.
    auto* header = static_cast<juce::uint32*> (block.getData());
    header[1] = juce::ByteOrder::swapIfBigEndian ((juce::uint32) block.getSize() + 1000);
    loadState (*p, block);
    EXPECT_EQ (param (*p, Index::outGain).getValue(), 0.0);

    // The root tag is compared without regard to case.
    auto q = makeProcessor();
    setHostValue (*q, Index::outGain, 6.0);
    loadState (*q, chunkFor ("<vbkkellustreeq><info version=\"1.2.0\"/></vbkkellustreeq>"));
    EXPECT_EQ (q->getVersionText(), "1.2.0");

    // Bytes that are not UTF-8, inside a value or cut off at the end, read as U+FFFD
    // and the state is taken; they never reach a JUCE string as they are (a character
    // cut off at the end is stepped over past the text's end).
    auto r = makeProcessor();
    setHostValue (*r, Index::outGain, 6.0);
    const std::string bytes (
        "<VBKKELLustreEQ outGainParam=\"-3.0\"><param instance=\"Caf\xe9\"/></VBKKELLustreEQ>\xf3");
    {
        AssertionReports assertions;
        loadState (*r, chunkOfBytes (0x21324356, (juce::uint32) bytes.size(), bytes));
        EXPECT_TRUE (assertions.reports.isEmpty()) << assertions.reports;
    }
    EXPECT_EQ (r->getInstanceName(), "Caf" + juce::String::charToString (0xfffd));
    EXPECT_EQ (param (*r, Index::outGain).getValue(), -3.0);
}

TEST_F (ProcessorTest, VersionAndParamElementTravelWithTheState)
{
    auto p = makeProcessor();
    loadState (*p, chunkFor ("<VBKKELLustreEQ><info/><param extra=\"42\" instance=\"Lead Vocal\"><child/></param>"
                             "</VBKKELLustreEQ>"));
    EXPECT_EQ (p->getVersionText(), "");
    EXPECT_EQ (p->getInstanceName(), "Lead Vocal");
    EXPECT_FALSE (p->isInstanceNameAutomatic());

    p->setInstanceName ("Renamed", false);
    const auto root = stateXml (saveState (*p));
    ASSERT_NE (root, nullptr);
    EXPECT_TRUE (root->getChildByName ("info")->hasAttribute ("version"));
    EXPECT_EQ (root->getChildByName ("info")->getStringAttribute ("version"), "");
    const auto* param = root->getChildByName ("param");
    EXPECT_EQ (param->getStringAttribute ("extra"), "42");
    EXPECT_EQ (param->getStringAttribute ("instance"), "Renamed");
    EXPECT_EQ (param->getAttributeName (1), "instance");   // replaced in place
    EXPECT_NE (param->getChildByName ("child"), nullptr);

    // Without "info" the version becomes empty; without "instance" the name stays.
    loadState (*p, chunkFor ("<VBKKELLustreEQ><param/></VBKKELLustreEQ>"));
    EXPECT_EQ (p->getVersionText(), "");
    EXPECT_EQ (p->getInstanceName(), "Renamed");
}

TEST_F (ProcessorTest, ARestoredNameBorneByAnotherInstanceIsNumbered)
{
    auto a = makeProcessor();
    auto b = makeProcessor();
    const auto stateOfA = saveState (*a);

    loadState (*b, stateOfA);   // "VBK KEL LustreEQ (1)" is a's
    EXPECT_EQ (b->getInstanceName(), "VBK KEL LustreEQ (2)");
    loadState (*a, stateOfA);   // its own name: nothing renamed
    EXPECT_EQ (a->getInstanceName(), "VBK KEL LustreEQ (1)");
    EXPECT_TRUE (a->isInstanceNameAutomatic());
}

// A host that restores one state after another (its undo, its own preset of the
// plug-in) gets the second state alone: the preset changes the first one brought,
// which the second does not list, go, as in an instance that only ever had the second.
TEST_F (ProcessorTest, ASecondStateReplacesThePresetChangesOfTheFirst)
{
    // A user preset in the settings file, which the first state renames.
    makeProcessor()->getParamController().saveAsUserPreset (20, "Mine");

    juce::MemoryBlock first, second;
    {
        auto p = makeProcessor();
        ASSERT_EQ (p->getProgramName (20), "Mine");
        p->getParamController().setPresetName (20, "Not Mine");
        p->getParamController().setPresetName (3, "Renamed Copper");
        p->setCurrentProgram (5);
        setHostValue (*p, Index::outGain, -4.5);   // slot 5 modified
        p->setCurrentProgram (2);
        first = saveState (*p);
    }
    {
        auto p = makeProcessor();
        p->setCurrentProgram (7);
        setHostValue (*p, Index::lowBandGain, 2.0);
        second = saveState (*p);
    }

    auto fresh = makeProcessor();
    loadState (*fresh, second);
    auto q = makeProcessor();
    loadState (*q, first);
    ASSERT_EQ (q->getProgramName (3), "Renamed Copper");
    ASSERT_EQ (q->getProgramName (20), "Not Mine");
    loadState (*q, second);
    EXPECT_EQ (q->getProgramName (20), "Mine");

    for (int slot = 0; slot < q->getNumPrograms(); ++slot)
        EXPECT_EQ (q->getProgramName (slot), fresh->getProgramName (slot)) << slot;
    EXPECT_EQ (q->getCurrentProgram(), 7);
    EXPECT_EQ (param (*q, Index::lowBandGain).getValue(), param (*fresh, Index::lowBandGain).getValue());

    q->setCurrentProgram (5);
    fresh->setCurrentProgram (5);
    EXPECT_EQ (param (*q, Index::outGain).getValue(), param (*fresh, Index::outGain).getValue());

    const auto presetsOf = [] (VennbrookAudioProcessor& p)
    { return stateXml (saveState (p))->getChildByName ("presets")->toString(); };
    EXPECT_EQ (presetsOf (*q), presetsOf (*fresh));
}

// A host's session gives back every value to its last bit, those of the active state
// and those of the other one, as the host set them through float normalised values.
TEST_F (ProcessorTest, AStateGivesBackEveryValueToTheLastBit)
{
    const auto valuesOf = [] (VennbrookAudioProcessor& p)
    {
        std::vector<double> values;
        for (int i = 0; i < ProductParameters::parameterCount; ++i)
            values.push_back (param (p, i).getValue());
        return values;
    };
    const auto setOddValues = [] (VennbrookAudioProcessor& p, float offset)
    {
        for (int i = 0; i < ProductParameters::parameterCount; ++i)
            p.getHostParameter (i)->setValue (std::fmod ((float) (i + offset) * 0.0437f, 1.0f));
    };

    juce::MemoryBlock block;
    std::vector<double> inA, inB;
    {
        auto p = makeProcessor();
        setOddValues (*p, 0.37f);
        p->getParamController().copyAToB();
        p->getParamController().switchToB();
        setOddValues (*p, 9.71f);
        inB = valuesOf (*p);
        p->getParamController().switchToA();
        inA = valuesOf (*p);
        block = saveState (*p);
    }
    ASSERT_NE (inA, inB);

    auto q = makeProcessor();
    loadState (*q, block);
    EXPECT_EQ (valuesOf (*q), inA);
    q->getParamController().switchToB();
    EXPECT_EQ (valuesOf (*q), inB);
}

// A state whose A/B parts are missing or hold no values (another version's, or cut)
// restores as it does into a fresh instance: nothing of an earlier state's A and B,
// nor which of them was active, outlives it.
TEST_F (ProcessorTest, ASecondStateWithoutABValuesKeepsNothingOfTheFirstsAB)
{
    juce::MemoryBlock first, plain;
    {
        auto p = makeProcessor();
        moveAwayFromDefault (*p);
        p->getParamController().copyBToA();   // unlinked, B active
        setHostValue (*p, Index::outGain, 5.0);
        p->getParamController().switchToA();
        setHostValue (*p, Index::outGain, -2.0);
        p->getParamController().switchToB();
        first = saveState (*p);
    }
    {
        auto p = makeProcessor();
        p->setCurrentProgram (7);
        setHostValue (*p, Index::lowBandGain, 2.0);
        plain = saveState (*p);
    }

    const auto withAB = [&] (const char* a, const char* b)
    {
        auto root = stateXml (plain);
        for (const auto* tag : { "A", "B" })
            root->removeChildElement (root->getChildByName (tag), true);
        for (const auto* text : { a, b })
            if (*text != 0)
                root->prependChildElement (parseOutsideXml (text).release());
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*root, block);
        return block;
    };
    const struct
    {
        const char* a;
        const char* b;
    } cases[] = { { "", "" },
                  { "<A _Active_=\"1\"/>", "" },
                  { "", "<B _Active_=\"1\"/>" },
                  { "<A _Active_=\"0\"/>", "<B _Active_=\"1\"/>" },
                  { "<A _Active_=\"1\"/>", "<B _Active_=\"0\"/>" } };

    const auto abOf = [] (VennbrookAudioProcessor& p)
    {
        const auto root = stateXml (saveState (p));
        return root->getChildByName ("A")->toString() + root->getChildByName ("B")->toString();
    };

    for (const auto& c : cases)
    {
        const auto second = withAB (c.a, c.b);
        auto fresh = makeProcessor();
        loadState (*fresh, second);
        auto q = makeProcessor();
        loadState (*q, first);
        ASSERT_TRUE (q->getParamController().getParamManager().isBActive());
        loadState (*q, second);

        const auto& manager = q->getParamController().getParamManager();
        const auto& freshManager = fresh->getParamController().getParamManager();
        const auto label = juce::String (c.a) + juce::String (c.b);
        EXPECT_EQ (manager.isBActive(), freshManager.isBActive()) << label;
        EXPECT_EQ (manager.isLinked(), freshManager.isLinked()) << label;
        EXPECT_EQ (abOf (*q), abOf (*fresh)) << label;
        EXPECT_EQ (q->getParamController().getABEqual(), fresh->getParamController().getABEqual()) << label;
        EXPECT_FALSE (abOf (*q).contains ("outGainParam=\"5.0\"")) << label;
        EXPECT_FALSE (abOf (*q).contains ("outGainParam=\"-2.0\"")) << label;
    }
}
