// A host built on JUCE's hosting classes loads the built VST3 bundle on a virtual
// display and opens the plug-in's own window, as a DAW does: repeatedly, with the
// editor's frames running at their fastest rate, and at each stored scale.
#include "tests/gui/support/ClipboardReading.h"
#include "tests/gui/support/GuiTestSupport.h"
#include "tests/gui/support/ScreenCapture.h"
#include "tests/gui/support/XTestInput.h"
#include "tests/hosts/plugin_window_support.h"
#include "tests/support/PluginLoading.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The product's settings file in the test's own HOME, written before the plug-in
// loads so the editor reads it when it opens.
void writeSettings (const juce::String& scale)
{
    const auto file = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                          .getChildFile ("Vennbrook Works")
                          .getChildFile ("VBK KEL LustreEQ.conf");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());

    juce::XmlElement root ("Vennbrook");
    root.createNewChildElement ("ui_scale")->setAttribute ("scale", scale);
    root.createNewChildElement ("refreshRate")->setAttribute ("fps", "100");
    ASSERT_TRUE (root.writeTo (file));
}

int litPixels (const juce::Image& image)
{
    return GuiTestSupport::countPixels (image, image.getBounds(),
                                        [] (juce::Colour c) { return c.getBrightness() > 0.15f; });
}

class EditorWindowHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The host's own scale stays out of the measured sizes.
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
        formats.addFormat (new juce::VST3PluginFormat());
    }

    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        auto instance = loadPlugin (formats, LUSTRE_VST3_BUNDLE_PATH, "VST3");

        if (instance != nullptr)
            instance->prepareToPlay (44100.0, 512);

        return instance;
    }

    juce::AudioPluginFormatManager formats;
};
}

TEST_F (EditorWindowHost, OpensAndClosesTheEditorWindowRepeatedlyWithFramesRunning)
{
    writeSettings ("1.0");
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    for (int round = 0; round < 20; ++round)
    {
        PluginWindow open (*plugin);
        ASSERT_NE (open.editor, nullptr) << round;
        // A few frames at 100 fps, then closed while the next ones are due.
        GuiTestSupport::pumpMessages (60);
        EXPECT_EQ (open.editor->getBounds().getWidth(), 715) << round;
    }

    // The plug-in still processes after its windows came and went.
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    plugin->processBlock (buffer, midi);
    plugin->releaseResources();
}

TEST_F (EditorWindowHost, TheWindowTakesTheStoredScaleAndShowsThePluginsDrawing)
{
    struct Row
    {
        const char* scale;
        int width, height;
    };

    const auto snapshots = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                               .getParentDirectory()
                               .getChildFile ("snapshots/hosts");
    snapshots.createDirectory();

    const Row rows[] = { { "1.0", 715, 223 }, { "1.25", 894, 279 }, { "1.5", 1073, 335 } };

    for (const auto& row : rows)
    {
        writeSettings (row.scale);
        auto plugin = load();
        ASSERT_NE (plugin, nullptr);

        PluginWindow open (*plugin);
        ASSERT_NE (open.editor, nullptr);
        EXPECT_EQ (open.editor->getWidth(), row.width) << row.scale;
        EXPECT_EQ (open.editor->getHeight(), row.height) << row.scale;

        // What the screen shows there becomes the plug-in's own drawing once its frames
        // have lifted the opening curtain: not black, not an empty host window.
        juce::Image shot;
        const auto drawn = GuiTestSupport::pumpMessagesUntil (
            [&]
            {
                shot = GuiTestSupport::grabScreenArea (open.editor->getScreenBounds());
                return shot.isValid() && litPixels (shot) > shot.getWidth() * shot.getHeight() / 2;
            },
            10000);
        EXPECT_TRUE (drawn) << row.scale;
        GuiTestSupport::saveImage (shot,
                                   snapshots.getChildFile (juce::String ("editor_in_host_") + row.scale + ".png"));
    }
}

TEST_F (EditorWindowHost, CtrlCAndCtrlVReachThePluginAfterAValueIsTypedInItsWindow)
{
    writeSettings ("1.0");
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    PluginWindow open (*plugin);
    ASSERT_NE (open.editor, nullptr);

    juce::AudioProcessorParameter* lowGain = nullptr;
    for (auto* parameter : plugin->getParameters())
        if (parameter->getName (64) == "LOW Gain")
            lowGain = parameter;
    ASSERT_NE (lowGain, nullptr);

    // The plug-in draws once its frames have lifted the opening curtain.
    ASSERT_TRUE (GuiTestSupport::pumpMessagesUntil (
        [&]
        {
            const auto shot = GuiTestSupport::grabScreenArea (open.editor->getScreenBounds());
            return shot.isValid() && litPixels (shot) > shot.getWidth() * shot.getHeight() / 2;
        },
        10000));

    // The host's window has the focus and the pointer is over the plug-in's: the keys go
    // to the plug-in's window. Its input reaches only its own copy of JUCE, so each step
    // waits for what it does as the host sees it.
    GuiTestSupport::XTestInput input;
    ASSERT_TRUE (input.focus (open.window));
    const auto typed = lowGain->getValueForText ("2.5");
    const auto isTyped = [&] { return std::abs (lowGain->getValue() - typed) < 1e-4f; };
    const auto none = [] { return true; };

    // The LOW GAIN value box, below its knob (192, 35 in the panel, under the 28-pixel
    // top bar, 70 x 90, the box 21 high).
    const auto valueBox = open.editor->getScreenPosition() + juce::Point<int> (227, 28 + 35 + 90 - 11);
    ASSERT_TRUE (input.clickUnseen (valueBox));
    for (auto character : juce::String ("2.5"))
        ASSERT_TRUE (input.strikeKey (character, none));
    ASSERT_TRUE (input.strikeKey (juce::KeyPress::returnKey, isTyped));

    const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);
    ASSERT_TRUE (input.strikeKey (
        'c', [] { return GuiTestSupport::readClipboardText (200).startsWith ("<VBKKELLustreEQ"); }, ctrl));

    lowGain->setValueNotifyingHost (lowGain->getValueForText ("-4"));
    ASSERT_FALSE (isTyped());
    EXPECT_TRUE (input.strikeKey ('v', isTyped, ctrl));
}
