// The product editor in-process under Xvfb with a real processor, frames run by hand:
// layout at the three scales, captions, the calibration read-out, lamps, model
// backgrounds and button tints, dimming, clicks and drags, host automation, and
// snapshots of the whole editor for people to look at.
#include "editor/help/DynamicHelpOverlay.h"
#include "editor/product/PanelImages.h"
#include "editor/product/VennbrookTemplateAudioProcessorEditor.h"
#include "editor/shell/StoredScale.h"

#include "params/control/ParamController.h"
#include "params/settings/GlobalParamList.h"
#include "processor/ProductParameters.h"
#include "processor/VennbrookAudioProcessorParameter.h"
#include "processor/VennbrookTemplateAudioProcessor.h"

#include "tests/editor/support/close_on_release_support.h"
#include "tests/gui/support/GuiTestSupport.h"
#include "tests/gui/support/XTestInput.h"

#include <gtest/gtest.h>

#include <thread>

using namespace GuiTestSupport;
namespace PP = ProductParameters;

namespace
{
constexpr float scales[] = { 1.0f, 1.25f, 1.5f };

// Listens to the processor from construction until stopListening or destruction.
class GestureCounter : public juce::AudioProcessorListener
{
public:
    explicit GestureCounter (juce::AudioProcessor& processorToHear) : processor (processorToHear)
    {
        processor.addListener (this);
    }

    ~GestureCounter() override { stopListening(); }

    void stopListening() { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        changed.push_back (index);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        begun.push_back (index);
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        ended.push_back (index);
    }

    void clear()
    {
        begun.clear();
        ended.clear();
        changed.clear();
    }

    std::vector<int> begun, ended, changed;

private:
    juce::AudioProcessor& processor;
};

class ProductEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor = std::make_unique<VennbrookTemplateAudioProcessorEditor> (*processor);
        editor->stopFrames();
    }

    void TearDown() override
    {
        juce::ModifierKeys::currentModifiers = {};
        editor.reset();
        processor.reset();
    }

    void frames (int count = 1)
    {
        for (int i = 0; i < count; ++i)
            editor->timerCallback();
    }

    struct WheelControl
    {
        juce::Component& component;
        int index;
        int notchUpMovesTowardsMaximum;   // the drag boxes list their items top-down
    };

    // Every control that takes wheel notches.
    std::vector<WheelControl> wheelControls()
    {
        auto& bands = editor->getBands();
        auto& output = editor->getOutput();
        return {
            { output.outGainSlider, PP::outGain, 1 },    { output.outDriveSlider, PP::outSatDrive, 1 },
            { bands.hpFreqKnob, PP::hpFreq, 1 },         { bands.lowGainKnob, PP::lowBandGain, 1 },
            { bands.lowFreqKnob, PP::lowBandFreq, 1 },   { bands.midGainKnob, PP::midBandGain, 1 },
            { bands.midFreqKnob, PP::midBandFreq, 1 },   { bands.highGainKnob, PP::highBandGain, 1 },
            { bands.highFreqKnob, PP::highBandFreq, 1 }, { output.outStageBox, PP::outSatModel, -1 },
            { bands.eqModelBox, PP::eqModel, -1 },
        };
    }

    // The editor in a window of its own past its opening curtain, for real input.
    bool showForInput (XTestInput& input)
    {
        const bool shown = input.showOnDesktop (*editor, { 200, 200 });
        frames (4);
        return shown;
    }

    // A new editor, frames by hand, and its drag box of the parameter.
    juce::ComboBox& reopenWithBox (int index)
    {
        editor = std::make_unique<VennbrookTemplateAudioProcessorEditor> (*processor);
        editor->stopFrames();
        auto& output = editor->getOutput();
        if (index == PP::eqModel)
            return editor->getBands().eqModelBox;
        if (index == PP::mode)
            return output.modeBox;
        if (index == PP::quality)
            return output.qualityBox;
        return output.outStageBox;
    }

    // Clicks the box and returns its list once it shows (null when it does not).
    juce::Component* openList (XTestInput& input, juce::ComboBox& box)
    {
        juce::Component* list = nullptr;
        if (input.click (box.getScreenBounds().getCentre()))
            pumpMessagesUntil (
                [&list]
                {
                    auto& desktop = juce::Desktop::getInstance();
                    for (int i = 0; i < desktop.getNumComponents(); ++i)
                        if (auto* c = desktop.getComponent (i); c->getName() == "menu" && c->isShowing())
                            list = c;
                    return list != nullptr;
                });
        return list;
    }

    // Puts the pointer on the list's item, in time for the list to take a click there,
    // and returns where it is.
    juce::Point<int> pointAtItem (XTestInput& input, juce::Component& list, int item)
    {
        EXPECT_GT (list.getNumChildComponents(), item);
        const auto at = list.getChildComponent (item)->getScreenBounds().getCentre();
        EXPECT_TRUE (input.moveTo (at));
        // The list takes no click in its first quarter second.
        pumpMessages (300);
        return at;
    }

    ParamController& params() { return processor->getParamController(); }
    Parameter& param (int index) { return params().getParamManager().getParam (index); }

    // A change as the host makes it: no undo entry, the editor follows on its next frame.
    void setFromHost (int index, double value)
    {
        processor->getHostParameter (index)->setValueNotifyingHost (param (index).valueToNormalised (value));
    }

    // Holds the button down on the knob's face, still, while the host's automation thread
    // sets the knob's parameter to the value, and runs the frame that shows it.
    void holdKnobWhileTheHostSets (XTestInput& input, BetterSlider& knob, double value)
    {
        ASSERT_TRUE (input.moveTo (knob.getScreenBounds().withHeight (knob.getWidth()).getCentre()));
        ASSERT_TRUE (input.press());
        ASSERT_TRUE (pumpMessagesUntil ([&] { return knob.isMouseButtonDown(); }));
        std::thread automation ([&] { setFromHost (knob.getParameterIndex(), value); });
        automation.join();
        frames();
    }

    // Plays a 441 Hz sine of the amplitude, so the processor holds that peak.
    void playSine (float amplitude)
    {
        processor->prepareToPlay (44100.0, 441);
        juce::AudioBuffer<float> buffer (2, 441);
        juce::MidiBuffer midi;

        for (int block = 0; block < 20; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 441; ++i)
                    buffer.setSample (ch, i,
                                      amplitude * std::sin (juce::MathConstants<float>::twoPi * (float) i / 100.0f));
            processor->processBlock (buffer, midi);
        }
    }

    // Frames until the editor holds the processor's peak (a request is answered on the
    // frame after it was made).
    void framesUntilPeakArrives()
    {
        for (int i = 0; i < 5 && editor->getHeldPeak() != processor->getHeldPeak(); ++i)
            frames();
    }

    std::unique_ptr<VennbrookTemplateAudioProcessor> processor = std::make_unique<VennbrookTemplateAudioProcessor>();
    std::unique_ptr<VennbrookTemplateAudioProcessorEditor> editor;
};

struct Cell
{
    const char* name;
    juce::Component* (*find) (VennbrookTemplateAudioProcessorEditor&);
    float x, y, w, h;
};

#define BAND(member) \
    [] (VennbrookTemplateAudioProcessorEditor& e) -> juce::Component* { return &e.getBands().member; }
#define OUT(member) \
    [] (VennbrookTemplateAudioProcessorEditor& e) -> juce::Component* { return &e.getOutput().member; }

// The panel's layout at scale 1, y below the top bar.
const Cell panelCells[] = {
    { "lowDragLabel", BAND (lowDragLabel), 165, 12, 60, 24 },
    { "midDragLabel", BAND (midDragLabel), 339, 66, 60, 24 },
    { "highDragLabel", BAND (highDragLabel), 508, 12, 60, 24 },
    { "hpFreqKnob", BAND (hpFreqKnob), 20, 109, 50, 72 },
    { "lowGainKnob", BAND (lowGainKnob), 192, 35, 70, 90 },
    { "lowFreqKnob", BAND (lowFreqKnob), 108, 35, 70, 90 },
    { "midGainKnob", BAND (midGainKnob), 364, 89, 70, 90 },
    { "midFreqKnob", BAND (midFreqKnob), 280, 89, 70, 90 },
    { "highGainKnob", BAND (highGainKnob), 537, 35, 70, 90 },
    { "highFreqKnob", BAND (highFreqKnob), 453, 35, 70, 90 },
    { "outDriveSlider", OUT (outDriveSlider), 641, 91, 54, 21 },
    { "outGainSlider", OUT (outGainSlider), 641, 139, 54, 21 },
    { "eqModelBox", BAND (eqModelBox), 316, 14, 84, 20 },
    { "outStageBox", OUT (outStageBox), 641, 25, 54, 21 },
    { "lowBellButton", BAND (lowBellButton), 142, 149, 27, 20 },
    { "highBellButton", BAND (highBellButton), 544, 149, 27, 20 },
    { "lowShelfButton", BAND (lowShelfButton), 114, 149, 27, 20 },
    { "highShelfButton", BAND (highShelfButton), 572, 149, 27, 20 },
    { "eqSatButton", BAND (eqSatButton), 320, 38, 76, 20 },
    { "eqModelNextButton", BAND (eqModelNextButton), 399, 14, 22, 20 },
    { "eqModelPrevButton", BAND (eqModelPrevButton), 295, 14, 22, 20 },
    { "outStageDownButton", OUT (outStageDownButton), 668, 49, 27, 20 },
    { "outStageUpButton", OUT (outStageUpButton), 642, 49, 27, 20 },
    { "autoGainButton", OUT (autoGainButton), 642, 163, 55, 20 },
    { "lowBandButton", BAND (lowBandButton), 173, 107, 23, 15 },
    { "midBandButton", BAND (midBandButton), 345, 161, 23, 15 },
    { "highBandButton", BAND (highBandButton), 518, 107, 23, 15 },
    { "lowShelfLed", BAND (lowShelfLed), 116, 126, 23, 23 },
    { "lowBellLed", BAND (lowBellLed), 144, 126, 23, 23 },
    { "highBellLed", BAND (highBellLed), 546, 126, 23, 23 },
    { "highShelfLed", BAND (highShelfLed), 574, 126, 23, 23 },
    { "clipLed", OUT (clipLed), 691, 137, 23, 23 },
    { "autoGainLed", OUT (autoGainLed), 691, 160, 23, 23 },
};

// What reaches the host for one parameter, in order: 'b' gesture begin, 'c' change,
// 'e' gesture end.
class HostEventLog : public juce::AudioProcessorListener
{
public:
    explicit HostEventLog (int parameterIndex) : index (parameterIndex) {}

    void audioProcessorParameterChanged (juce::AudioProcessor*, int i, float) override { add (i, 'c'); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int i) override { add (i, 'b'); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int i) override { add (i, 'e'); }

    // The gestures in which the value changed; -1 when a change came outside a gesture
    // or a gesture was left open.
    int gesturesWithChanges() const
    {
        int count = 0;
        bool open = false, changed = false;
        for (auto event : events)
        {
            if (event == 'b')
            {
                open = true;
                changed = false;
            }
            else if (event == 'c')
            {
                if (! open)
                    return -1;
                changed = true;
            }
            else
            {
                count += changed ? 1 : 0;
                open = false;
            }
        }
        return open ? -1 : count;
    }

    juce::String events;

private:
    void add (int i, char event)
    {
        if (i == index)
            events << juce::String::charToString (event);
    }

    int index;
};

// The text box of a slider (JUCE's label that opens a text field when clicked).
juce::Label* valueBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* box = dynamic_cast<juce::Label*> (child))
            return box;
    return nullptr;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

int rounded (float v, float s) { return (int) std::floor (v * s + 0.5f); }
}   // namespace

TEST_F (ProductEditor, EveryChildSitsWhereTheLayoutTablePutsItAtEachScale)
{
    const struct
    {
        float scale;
        int width, height, top;
    } sizes[] = { { 1.0f, 715, 223, 28 }, { 1.25f, 894, 279, 35 }, { 1.5f, 1073, 335, 42 } };

    for (const auto& size : sizes)
    {
        editor->setUiScale (size.scale);
        const float s = size.scale;
        SCOPED_TRACE (s);
        EXPECT_EQ (editor->getWidth(), size.width);
        EXPECT_EQ (editor->getHeight(), size.height);
        EXPECT_EQ (editor->getToolbarHeight(), size.top);

        for (const auto& cell : panelCells)
            EXPECT_EQ (cell.find (*editor)->getBounds(),
                       juce::Rectangle<int> (rounded (cell.x, s), rounded (cell.y, s) + size.top, rounded (cell.w, s),
                                             rounded (cell.h, s)))
                << cell.name;

        // The product's top-bar controls line up leftwards from the help button.
        auto* help = editor->findChildWithID ("help");
        ASSERT_NE (help, nullptr);
        auto& out = editor->getOutput();
        EXPECT_EQ (out.bypassButton.getBounds(), juce::Rectangle<int> (help->getX() - rounded (64, s), rounded (4, s),
                                                                       rounded (55, s), rounded (23, s)));
        EXPECT_EQ (out.modeBox.getBounds(), juce::Rectangle<int> (out.bypassButton.getX() - rounded (68, s),
                                                                  rounded (3, s), rounded (55, s), rounded (22, s)));
        EXPECT_EQ (out.qualityBox.getBounds(), juce::Rectangle<int> (out.modeBox.getX() - rounded (56, s),
                                                                     rounded (3, s), rounded (55, s), rounded (22, s)));

        // Captions: 10 px wider each side, 21 px above the control at scale 1, truncated.
        for (auto* caption : editor->getControlLabels())
        {
            const auto c = caption->getControl().getBounds();
            const auto t = [s] (float v) { return (int) (v * s); };
            EXPECT_EQ (caption->getBounds(), juce::Rectangle<int> (c.getX() - t (10.5f), c.getY() - t (21.5f),
                                                                   c.getWidth() + 2 * t (10.5f), t (20.5f)));
        }
    }

    editor->setUiScale (1.25f);
    EXPECT_EQ (editor->getBands().lowGainKnob.getPosition(), juce::Point<int> (240, 79));
    editor->setUiScale (1.0f);
    EXPECT_EQ (editor->getBands().lowGainKnob.getPosition(), juce::Point<int> (192, 63));
}

TEST_F (ProductEditor, OnlyTheTenNamedControlsHaveCaptionsAndTheCalibrateButtonStartsHidden)
{
    juce::StringArray texts;
    for (auto* caption : editor->getControlLabels())
        texts.add (caption->getText());

    EXPECT_EQ (texts.joinIntoString ("|"), "HP FREQ|GAIN|FREQ|GAIN|FREQ|GAIN|FREQ|CALIBRATE|OUT GAIN|OUT STAGE");
    EXPECT_EQ (editor->getIndexOfChildComponent (&editor->getCalibration().calibrateButton), -1);
    EXPECT_GE (editor->getIndexOfChildComponent (&editor->getOutput().outGainSlider), 0);
}

TEST_F (ProductEditor, CustomModelsReadWithTheirNamesAndAStarForAnExpression)
{
    const struct
    {
        const char* name;
        const char* expression;
        const char* itemText;
    } cases[] = {
        { "My Console", "x*2", "My Console*" }, { "", "x*2", "German*" }, { "Mine", "", "Mine" }, { "", "", "German" }
    };

    for (const auto& c : cases)
    {
        juce::XmlElement preset ("preset");
        preset.setAttribute ("CUSTOM_MODEL_German_NAME", c.name);
        preset.setAttribute ("CUSTOM_MODEL_German_EXPRESSION", c.expression);
        params().importPresetXml (preset);
        params().markChanged (PP::eqModel, Parameter::changedEditor);
        frames();
        EXPECT_EQ (editor->getBands().eqModelBox.getItemText (2), c.itemText);
    }
}

TEST_F (ProductEditor, TheErrorBannerClosesOnceTheExpressionIsFixed)
{
    // The user edits the model's expression; the frames bring it to the engine.
    const auto useExpression = [this] (const char* expression)
    {
        params().getParamManager().mergeDataStrings ({ { "CUSTOM_MODEL_German_EXPRESSION", expression } });
        params().markChanged (PP::eqModel, Parameter::changedEngine);
        frames (4);
    };
    setFromHost (PP::eqModel, 2);   // German
    frames (4);
    ASSERT_EQ (editor->getBanner(), nullptr);

    useExpression ("nosuch(1)");
    ASSERT_NE (editor->getBanner(), nullptr);

    setFromHost (PP::midBandGain, 5.0);   // the error comes again: the banner stays
    frames (4);
    ASSERT_NE (editor->getBanner(), nullptr);

    useExpression ("filter(band, peak(gain, 0.7, freq))");
    EXPECT_EQ (editor->getBanner(), nullptr);

    // Another banner is no business of the engine message.
    useExpression ("nosuch(1)");
    ASSERT_NE (editor->getBanner(), nullptr);
    editor->showBanner (juce::Colours::yellowgreen, "Version 9 now available!", "updateNotificationBanner_download", 0);
    auto* notice = editor->getBanner();
    useExpression ("filter(band, peak(gain, 0.7, freq))");
    EXPECT_EQ (editor->getBanner(), notice);
}

// A host closes and opens the editor as the user asks; the expression stays broken.
TEST_F (ProductEditor, AnExpressionErrorStillStandingShowsInEveryEditorOpenedAfterIt)
{
    editor.reset();
    processor = std::make_unique<VennbrookTemplateAudioProcessor> (
        [] (VennbrookTemplateAudioProcessor& owner) -> juce::AudioProcessorEditor*
        {
            auto* opened = new VennbrookTemplateAudioProcessorEditor (owner);
            opened->stopFrames();
            return opened;
        });
    // As a host's wrapper closes it: the processor hears of it first.
    const auto close = [this]
    {
        if (editor != nullptr)
            processor->editorBeingDeleted (editor.get());
        editor.reset();
    };
    const auto open = [this, close]
    {
        close();
        editor.reset (dynamic_cast<VennbrookTemplateAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        frames (4);
    };
    const auto useExpression = [this] (const char* expression)
    {
        params().getParamManager().mergeDataStrings ({ { "CUSTOM_MODEL_German_EXPRESSION", expression } });
        params().markChanged (PP::eqModel, Parameter::changedEngine);
        frames (4);
    };

    open();
    setFromHost (PP::eqModel, 2);   // German
    useExpression ("nosuch(1)");
    ASSERT_NE (editor->getBanner(), nullptr);

    for (int reopening = 1; reopening <= 2; ++reopening)
    {
        open();
        EXPECT_NE (editor->getBanner(), nullptr) << "opened again, time " << reopening;
    }

    // Over once fixed: it closes, and the next editor has nothing to show.
    useExpression ("filter(band, peak(gain, 0.7, freq))");
    EXPECT_EQ (editor->getBanner(), nullptr);
    open();
    EXPECT_EQ (editor->getBanner(), nullptr);
    close();
}

TEST_F (ProductEditor, CalibrationReadOutShowsTheGapToFullScale)
{
    const struct
    {
        double peak;
        const char* text;
        juce::uint32 colour;
    } cases[] = { { 0.0, "no audio", 0xff40e0d0 },
                  { 0.5, "+6.0 dB", 0xff40e0d0 },
                  { 1.0, "0.0 dB", 0xff40e0d0 },
                  { 2.0, "-6.0 dB", 0xffff0000 },
                  { 10.0, "-18.0 dB", 0xffff0000 } };

    for (const auto& c : cases)
    {
        const auto readOut = CalibrationSection::readOutFor (c.peak, -18.0, 18.0);
        EXPECT_EQ (readOut.text, c.text) << c.peak;
        EXPECT_EQ (readOut.colour.getARGB(), c.colour) << c.peak;
    }
}

TEST_F (ProductEditor, ClickingTheReadOutCalibratesOutGainAndClearsThePeak)
{
    playSine (0.5f);
    ASSERT_NEAR (processor->getHeldPeak(), 0.5, 0.005);
    framesUntilPeakArrives();

    auto& button = editor->getCalibration().calibrateButton;
    EXPECT_EQ (button.getButtonText(), "+6.0 dB");

    editor->getCalibration().show (true, *editor, editor->getOutput().outGainSlider);
    sendClick (button, button.getLocalBounds().getCentre().toFloat());

    EXPECT_NEAR (param (PP::outGain).getValue(), 5.97, 0.02);
    EXPECT_EQ (processor->getHeldPeak(), 0.0);
    EXPECT_EQ (editor->getIndexOfChildComponent (&button), -1);
    frames (3);
    EXPECT_EQ (button.getButtonText(), "no audio");
}

TEST_F (ProductEditor, ADoubleClickOnTheReadOutCalibratesOnceAndOutGainKeepsTheTrim)
{
    // The first click puts OUT GAIN back under the pointer in the read-out's place, and
    // the next frame shows the trim on it: the second click is no double click on the
    // bar, which would reset the trim just applied. However slow the machine, the two
    // clicks make one double click here.
    const auto doubleClickTime = juce::MouseEvent::getDoubleClickTimeout();
    juce::MouseEvent::setDoubleClickTimeout (60000);
    const juce::ScopeGuard restore { [doubleClickTime] { juce::MouseEvent::setDoubleClickTimeout (doubleClickTime); } };
    XTestInput input;
    ASSERT_TRUE (showForInput (input));
    playSine (0.5f);
    framesUntilPeakArrives();
    auto& bar = editor->getOutput().outGainSlider;
    ASSERT_TRUE (input.moveTo (editor->getOutput().clipLed.getScreenBounds().getCentre().translated (3, 0)));
    frames (5);
    ASSERT_TRUE (editor->getCalibration().isShowing());
    const auto readOut = editor->getCalibration().calibrateButton.getScreenBounds().getCentre();
    const auto undoable = params().getUndoHistory().undoCount();

    ASSERT_TRUE (input.click (readOut));
    frames();
    ASSERT_EQ (bar.getParentComponent(), editor.get());
    ASSERT_TRUE (input.click (readOut));
    ASSERT_EQ (juce::Desktop::getInstance().getMainMouseSource().getNumberOfMultipleClicks(), 2);

    EXPECT_NEAR (param (PP::outGain).getValue(), 5.97, 0.02);
    EXPECT_EQ (params().getUndoHistory().undoCount(), undoable + 1);
}

TEST_F (ProductEditor, AnUnlitLampHalvesEachFrameAndIsOutOnTheEighth)
{
    setFromHost (PP::lowBandShape, 0.0);
    frames (10);
    auto& shelf = editor->getBands().lowShelfLed;
    auto& bell = editor->getBands().lowBellLed;
    ASSERT_EQ (shelf.getBrightness(), 1.0f);

    setFromHost (PP::lowBandShape, 1.0);
    std::vector<float> seen;
    for (int i = 0; i < 8; ++i)
    {
        frames();
        seen.push_back (shelf.getBrightness());
        EXPECT_EQ (bell.getBrightness(), 1.0f);
    }

    const std::vector<float> expected { 0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f, 0.015625f, 0.0078125f, 0.0f };
    EXPECT_EQ (seen, expected);
}

TEST_F (ProductEditor, TheClipLampStaysLitUntilClickedAndItsHelpSaysSo)
{
    playSine (2.0f);
    ASSERT_GT (processor->getHeldPeak(), 1.0);
    framesUntilPeakArrives();
    auto& clip = editor->getOutput().clipLed;

    frames (100);   // four seconds at the default rate: no fading
    EXPECT_EQ (clip.getBrightness(), 1.0f);

    sendClick (clip, clip.getLocalBounds().getCentre().toFloat());
    frames (10);
    EXPECT_EQ (processor->getHeldPeak(), 0.0);
    EXPECT_EQ (clip.getBrightness(), 0.0f);

    DynamicHelpOverlay help;
    ASSERT_NE (help.getProductHelp(), nullptr);
    const auto* entry = help.getProductHelp()->getChildByName ("outGainTrim");
    ASSERT_NE (entry, nullptr);
    const auto text = entry->getAllSubText();
    EXPECT_TRUE (text.contains ("stays lit until you click it")) << text;
    EXPECT_TRUE (text.contains ("Click the read-out to apply the trim")) << text;
    EXPECT_FALSE (text.containsIgnoreCase ("fade")) << text;
}

TEST_F (ProductEditor, EachModelPaintsItsBackgroundAndTintsTheButtons)
{
    const char* colours[] = { "violet", "gold", "blue", "red" };

    for (int model = 0; model < 4; ++model)
    {
        setFromHost (PP::eqModel, model);
        frames (5);   // past the opening curtain
        const auto background = PanelImages::load (juce::String ("background_100_") + colours[model] + "_png");
        ASSERT_TRUE (background.isValid());

        const auto shot = paintComponent (*editor);
        // A spot of bare panel, left of the HP knob.
        const juce::Point<int> spot (8, 60);
        EXPECT_TRUE (coloursMatch (pixelAt (shot, spot.x, spot.y + 28), background.getPixelAt (spot.x, spot.y), 2))
            << colours[model];
    }

    setFromHost (PP::eqModel, 3);
    frames();
    auto& next = editor->getBands().eqModelNextButton;
    sendClick (next, next.getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (params().getValueAsInt (PP::eqModel), 0);
    frames();

    EXPECT_EQ (editor->getBands().eqModelBox.getSelectedId(), 1);
    EXPECT_TRUE (
        samePixels (editor->getBands().eqSatButton.getNormalImage(), PanelImages::load ("eqsat_up_100_s4_png")));
    EXPECT_FALSE (
        samePixels (editor->getBands().eqSatButton.getNormalImage(), PanelImages::load ("eqsat_up_100_s2_png")));
    EXPECT_TRUE (
        samePixels (editor->getOutput().bypassButton.getDownImage(), PanelImages::load ("bypass_down_100_s4_png")));
}

TEST_F (ProductEditor, BandKeysLightWhileTheirBandIsActive)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                            .getParentDirectory()
                            .getChildFile ("snapshots/band_keys");
    folder.createDirectory();

    // Pixels of the key's lamp while lit: the model's colour, bright.
    const auto litPixels = [] (const juce::Image& shot, juce::Rectangle<int> key)
    {
        return countPixels (shot, key,
                            [] (juce::Colour c) { return c.getSaturation() > 0.3f && c.getBrightness() > 0.6f; });
    };
    auto& bands = editor->getBands();
    const std::pair<juce::Button*, int> keys[] = { { &bands.lowBandButton, PP::lowBandBypass },
                                                   { &bands.midBandButton, PP::midBandBypass },
                                                   { &bands.highBandButton, PP::highBandBypass } };

    for (float s : scales)
    {
        editor->setUiScale (s);
        for (int model = 0; model < 4; ++model)
        {
            setFromHost (PP::eqModel, model);
            setFromHost (PP::midBandBypass, 1.0);   // LOW and HIGH active, MID bypassed
            frames (5);   // past the opening curtain
            auto shot = paintComponent (*editor);
            const auto name = "s" + juce::String (s) + " model " + juce::String (model);

            for (const auto& [key, bypassIndex] : keys)
            {
                const auto lit = litPixels (shot, key->getBounds());
                EXPECT_EQ (key->getToggleState(), bypassIndex == PP::midBandBypass) << name;
                if (bypassIndex == PP::midBandBypass)
                    EXPECT_EQ (lit, 0) << name << " bypassed band";
                else
                    EXPECT_GE (lit, juce::roundToInt (8 * s * s)) << name << " active band";
            }

            saveImage (shot.getClippedImage (bands.lowBandButton.getBounds()
                                                 .getUnion (bands.midBandButton.getBounds())
                                                 .getUnion (bands.highBandButton.getBounds())
                                                 .expanded (4)),
                       folder.getChildFile ("keys_" + juce::String (model) + PanelImages::scaleSuffix (s) + ".png"));
            setFromHost (PP::midBandBypass, 0.0);
        }
    }

    editor->setUiScale (1.0f);   // the scale is stored for the next editor
}

TEST_F (ProductEditor, AltClickOnBypassResetsTheMainSettingsAndLeavesBypass)
{
    for (int index : { (int) PP::lowBandGain, (int) PP::midBandGain, (int) PP::highBandGain, (int) PP::outGain })
        setFromHost (index, 6.0);
    frames();

    juce::Button& bypass = editor->getOutput().bypassButton;
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::altModifier;
    sendClick (bypass, bypass.getLocalBounds().getCentre().toFloat(),
               juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
    juce::ModifierKeys::currentModifiers = {};

    for (int index : { (int) PP::lowBandGain, (int) PP::midBandGain, (int) PP::highBandGain, (int) PP::outGain })
        EXPECT_EQ (param (index).getValue(), param (index).getDefault()) << index;
    EXPECT_FALSE (params().getValueAsBool (PP::bypass));
    EXPECT_FALSE (bypass.getToggleState());

    sendClick (bypass, bypass.getLocalBounds().getCentre().toFloat());
    EXPECT_TRUE (params().getValueAsBool (PP::bypass));
}

TEST_F (ProductEditor, EachClickOfADoubleClickOnAModelArrowIsAStep)
{
    // Both clicks come before the next frame (a low frame rate, a busy machine), the one
    // that shows the first step in the box.
    XTestInput input;
    ASSERT_TRUE (showForInput (input));
    auto& bands = editor->getBands();
    auto& output = editor->getOutput();

    struct Arrow
    {
        const char* name;
        juce::Button& button;
        juce::ComboBox& box;
        int index;
        int direction;
    };
    const Arrow arrows[] = {
        { "model next", bands.eqModelNextButton, bands.eqModelBox, PP::eqModel, 1 },
        { "model previous", bands.eqModelPrevButton, bands.eqModelBox, PP::eqModel, -1 },
        { "stage down", output.outStageDownButton, output.outStageBox, PP::outSatModel, 1 },
        { "stage up", output.outStageUpButton, output.outStageBox, PP::outSatModel, -1 },
    };

    for (const auto& arrow : arrows)
    {
        SCOPED_TRACE (arrow.name);
        const auto count = arrow.box.getNumItems();
        ASSERT_GT (count, 2);
        const auto expected = (params().getValueAsInt (arrow.index) + 2 * arrow.direction + count) % count;

        // An image button takes a click only where its image was painted.
        auto& button = arrow.button;
        ASSERT_TRUE (
            pumpMessagesUntil ([&button] { return button.hitTest (button.getWidth() / 2, button.getHeight() / 2); }));
        ASSERT_TRUE (input.doubleClick (arrow.button.getScreenBounds().getCentre()));
        EXPECT_EQ (params().getValueAsInt (arrow.index), expected);
        frames();
        EXPECT_EQ (arrow.box.getSelectedId(), expected + 1);
    }
}

TEST_F (ProductEditor, TheLastOfTwoQuickClicksOnABandsShapeButtonsAndLampsSetsTheShape)
{
    // Both clicks come before the next frame, as with a low frame rate. Each pair takes
    // the shape away and back.
    XTestInput input;
    ASSERT_TRUE (showForInput (input));
    auto& b = editor->getBands();
    using Row = std::tuple<const char*, juce::Button*, juce::Button*, int, bool>;

    for (const auto& [name, first, second, index, bell] :
         { Row { "low shelf, bell", &b.lowShelfButton, &b.lowBellButton, PP::lowBandShape, true },
           Row { "low bell, shelf", &b.lowBellButton, &b.lowShelfButton, PP::lowBandShape, false },
           Row { "low shelf lamp, bell", &b.lowShelfLed, &b.lowBellButton, PP::lowBandShape, true },
           Row { "high shelf, bell", &b.highShelfButton, &b.highBellButton, PP::highBandShape, true },
           Row { "high bell lamp, shelf", &b.highBellLed, &b.highShelfButton, PP::highBandShape, false } })
    {
        SCOPED_TRACE (name);
        setFromHost (index, bell ? 1.0 : 0.0);
        frames();
        const auto undoable = params().getUndoHistory().undoCount();

        for (auto* button : { first, second })
        {
            // An image button takes a click only where its image was painted.
            ASSERT_TRUE (pumpMessagesUntil (
                [button] { return button->hitTest (button->getWidth() / 2, button->getHeight() / 2); }));
            ASSERT_TRUE (input.click (button->getScreenBounds().getCentre()));
        }

        EXPECT_EQ (params().getValueAsBool (index), bell);
        EXPECT_EQ (params().getUndoHistory().undoCount(), undoable);
        frames();
        const bool low = index == PP::lowBandShape;
        EXPECT_EQ ((low ? b.lowBellButton : b.highBellButton).getToggleState(), bell);
        EXPECT_EQ ((low ? b.lowShelfButton : b.highShelfButton).getToggleState(), ! bell);
    }
}

TEST_F (ProductEditor, AClickOnASwitchRightAfterAnUndoSwitchesFromTheValueTheUndoLeft)
{
    // The undo and the click come before the next frame, as with a low frame rate.
    XTestInput input;
    ASSERT_TRUE (showForInput (input));
    auto* undo = dynamic_cast<juce::Button*> (editor->findChildWithID ("undo"));
    ASSERT_NE (undo, nullptr);
    auto& b = editor->getBands();
    auto& o = editor->getOutput();

    const auto click = [&input] (juce::Button& button)
    {
        // An image button takes a click only where its image was painted.
        return pumpMessagesUntil ([&button] { return button.hitTest (button.getWidth() / 2, button.getHeight() / 2); })
               && input.click (button.getScreenBounds().getCentre());
    };

    for (const auto& [button, index] : { std::pair<juce::Button*, int> { &b.eqSatButton, PP::eqSat },
                                         { &b.lowBandButton, PP::lowBandBypass },
                                         { &b.midBandButton, PP::midBandBypass },
                                         { &b.highBandButton, PP::highBandBypass },
                                         { &b.lowBellButton, PP::lowBandShape },
                                         { &b.highShelfButton, PP::highBandShape },
                                         { &o.autoGainButton, PP::autoGain },
                                         { &o.bypassButton, PP::bypass } })
    {
        SCOPED_TRACE (param (index).getName());
        const bool before = params().getValueAsBool (index);
        ASSERT_TRUE (click (*button));
        ASSERT_NE (params().getValueAsBool (index), before);
        frames();

        ASSERT_TRUE (click (*undo));
        ASSERT_EQ (params().getValueAsBool (index), before);
        ASSERT_TRUE (click (*button));
        EXPECT_NE (params().getValueAsBool (index), before);
        frames();
    }
}

TEST_F (ProductEditor, ControlsWithoutEffectAreDimmed)
{
    auto& bands = editor->getBands();
    frames();
    EXPECT_EQ (bands.eqModelBox.getAlpha(), 1.0f);

    for (int index : { (int) PP::lowBandBypass, (int) PP::midBandBypass, (int) PP::highBandBypass })
        setFromHost (index, 1.0);
    frames();

    for (juce::Component* c : { (juce::Component*) &bands.eqModelBox, (juce::Component*) &bands.eqModelNextButton,
                                (juce::Component*) &bands.eqModelPrevButton, (juce::Component*) &bands.eqSatButton,
                                (juce::Component*) &bands.lowGainKnob, (juce::Component*) &bands.midDragLabel })
        EXPECT_NEAR (c->getAlpha(), 0.3f, 0.005f);

    // Captions follow their controls.
    for (auto* caption : editor->getControlLabels())
        EXPECT_EQ (caption->getAlpha(), caption->getControl().getAlpha());
}

TEST_F (ProductEditor, AKnobDragIsOneHostGestureAndOneUndoStep)
{
    GestureCounter gestures (*processor);
    auto& knob = editor->getBands().lowGainKnob;
    const auto before = param (PP::lowBandGain).getNormalisedValue();
    const auto centre = knob.getLocalBounds().getCentre().toFloat().withY (30.0f);

    sendMouseDown (knob, centre);
    sendMouseDrag (knob, centre, centre.translated (0.0f, -40.0f));
    sendMouseUp (knob, centre.translated (0.0f, -40.0f), centre);
    gestures.stopListening();

    EXPECT_GT (param (PP::lowBandGain).getNormalisedValue(), before);
    EXPECT_FLOAT_EQ (processor->getHostParameter (PP::lowBandGain)->getValue(),
                     param (PP::lowBandGain).getNormalisedValue());
    EXPECT_EQ (gestures.begun, std::vector<int> { PP::lowBandGain });
    EXPECT_EQ (gestures.ended, std::vector<int> { PP::lowBandGain });

    EXPECT_TRUE (params().undo());
    EXPECT_FLOAT_EQ (param (PP::lowBandGain).getNormalisedValue(), before);
    EXPECT_FALSE (params().canUndo());
}

TEST_F (ProductEditor, OneWheelNotchIsOneStepOneHostGestureAndOneUndoStepOnEveryControl)
{
    XTestInput input;
    ASSERT_TRUE (showForInput (input));
    GestureCounter gestures (*processor);

    // The bar sliders show their value over their whole face; the knobs below it.
    auto& bands = editor->getBands();
    auto& output = editor->getOutput();
    for (auto* slider :
         { &output.outGainSlider, &output.outDriveSlider, &bands.hpFreqKnob, &bands.lowGainKnob, &bands.lowFreqKnob,
           &bands.midGainKnob, &bands.midFreqKnob, &bands.highGainKnob, &bands.highFreqKnob })
    {
        const auto index = slider->getParameterIndex();
        SCOPED_TRACE (param (index).getName());
        const auto step = slider->getInterval() > 0.0 ? slider->getInterval() : slider->getWheelStep();
        const auto before = param (index).getNormalisedValue();
        const auto undoable = params().getUndoHistory().undoCount();
        gestures.begun.clear();
        gestures.ended.clear();

        ASSERT_TRUE (input.turnWheel (slider->getScreenBounds().getCentre(), 1));

        EXPECT_NEAR (param (index).getNormalisedValue(), before + step, 1e-5);
        EXPECT_EQ (gestures.begun, std::vector<int> { index });
        EXPECT_EQ (gestures.ended, std::vector<int> { index });
        EXPECT_EQ (params().getUndoHistory().undoCount(), undoable + 1);
    }
}

TEST_F (ProductEditor, AWheelNotchOrADragRightAfterTheHostMovedAKnobStepsFromTheNewValue)
{
    // The host (its automation, a preset it selects) or a paste moves the value, and the
    // notch or the drag comes before the editor's next frame shows it on the knob.
    XTestInput input;
    ASSERT_TRUE (showForInput (input));
    // Linear, unstepped drags: each pixel moves a knob or a bar by 1 / 550 of its range.
    // The pointer stays on the control, whose value box is a bar's face.
    editor->setMouseConfiguration (true, 100, 0);
    auto& bands = editor->getBands();

    for (auto* knob : { &bands.lowGainKnob, &bands.midFreqKnob, &bands.hpFreqKnob, &editor->getOutput().outGainSlider })
    {
        for (const bool drag : { false, true })
        {
            const auto index = knob->getParameterIndex();
            SCOPED_TRACE (param (index).getName() + (drag ? " drag" : " wheel"));
            const auto step = knob->getInterval() > 0.0 ? knob->getInterval() : knob->getWheelStep();
            setFromHost (index,
                         param (index).normalisedToValue (param (index).getNormalisedValue() < 0.5f ? 0.75f : 0.25f));
            const auto moved = param (index).getNormalisedValue();
            ASSERT_NE (knob->getValue(), moved);

            if (drag)
            {
                const auto face = knob->isBar() ? knob->getScreenBounds().getCentre()
                                                : knob->getScreenBounds().withHeight (knob->getWidth()).getCentre();
                ASSERT_TRUE (input.moveTo (face));
                ASSERT_TRUE (input.press());
                ASSERT_TRUE (input.moveTo (face.translated (0, knob->isBar() ? -9 : -20)));
                ASSERT_TRUE (pumpMessagesUntil ([&] { return param (index).getNormalisedValue() != moved; }));
                ASSERT_TRUE (input.release());
                EXPECT_GT (param (index).getNormalisedValue(), moved);
                EXPECT_LT (param (index).getNormalisedValue(), moved + 0.1f);
            }
            else
            {
                ASSERT_TRUE (input.turnWheel (knob->getScreenBounds().getCentre(), 1));
                EXPECT_NEAR (param (index).getNormalisedValue(), moved + step, 1e-5);
            }
            frames();
        }
    }
}

TEST_F (ProductEditor, AWheelNotchOrADragRightAfterTheHostMovedADragBoxStepsFromTheNewItem)
{
    // The host or a paste moves the value, and the notch or the drag comes before the
    // editor's next frame shows it in the box.
    XTestInput input;
    ASSERT_TRUE (showForInput (input));
    juce::ComboBox& modelBox = editor->getBands().eqModelBox;
    juce::ComboBox& stageBox = editor->getOutput().outStageBox;

    for (const auto& [name, box, index, drag] : { std::tuple { "model wheel", &modelBox, (int) PP::eqModel, false },
                                                  std::tuple { "stage wheel", &stageBox, (int) PP::outSatModel, false },
                                                  std::tuple { "stage drag", &stageBox, (int) PP::outSatModel, true } })
    {
        SCOPED_TRACE (name);
        const auto shown = box->getSelectedItemIndex();
        setFromHost (index, shown == 1 ? 2 : 1);
        const auto moved = param (index).getValueAsInt();
        ASSERT_NE (moved, shown);

        if (drag)
        {
            const auto at = box->getLocalBounds().getCentre().toFloat();
            sendMouseDown (*box, at);
            sendMouseDrag (*box, at, at.translated (0.0f, 60.0f));
            sendMouseUp (*box, at.translated (0.0f, 60.0f), at);
        }
        else
        {
            ASSERT_TRUE (input.turnWheel (box->getScreenBounds().getCentre(), -1));
        }

        EXPECT_EQ (param (index).getValueAsInt(), moved + 1);
        frames();
    }
}

TEST_F (ProductEditor, AnArrowKeyOnABarRightAfterTheHostMovedItStepsFromTheNewValueInAGestureOfItsOwn)
{
    // A press on a bar leaves the keyboard focus on its value box, where an arrow key steps
    // the bar. The host's automation thread moves the parameter before the editor's next
    // frame shows it on the bar: the step goes from the new value, and is one gesture
    // for the host and one undo step, as a wheel notch is.
    XTestInput input;
    ASSERT_TRUE (showForInput (input));
    ASSERT_TRUE (input.focus (*editor));
    auto& output = editor->getOutput();

    for (auto* bar : { &output.outGainSlider, &output.outDriveSlider })
    {
        const auto index = bar->getParameterIndex();
        auto& p = param (index);
        SCOPED_TRACE (p.getName());
        const auto centre = bar->getScreenBounds().getCentre();
        const auto before = p.getNormalisedValue();
        ASSERT_TRUE (input.moveTo (centre));
        ASSERT_TRUE (input.press());
        input.moveTo (centre.translated (0, -6));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return p.getNormalisedValue() != before; }));
        ASSERT_TRUE (input.release());
        frames();
        ASSERT_TRUE (valueBoxOf (*bar)->hasKeyboardFocus (false));

        std::thread automation (
            [&] { setFromHost (index, p.normalisedToValue (p.getNormalisedValue() < 0.5f ? 0.8f : 0.2f)); });
        automation.join();
        const auto moved = p.getNormalisedValue();
        const auto undoable = params().getUndoHistory().undoCount();
        HostEventLog host (index);
        processor->addListener (&host);

        ASSERT_TRUE (input.typeKey (*bar, juce::KeyPress::upKey));
        processor->removeListener (&host);

        // JUCE's step for a key: a hundredth of the range.
        EXPECT_NEAR (p.getNormalisedValue(), moved + (bar->getMaximum() - bar->getMinimum()) * 0.01, 1.0e-5);
        EXPECT_EQ (host.gesturesWithChanges(), 1) << host.events;
        EXPECT_EQ (params().getUndoHistory().undoCount(), undoable + 1);
        EXPECT_TRUE (params().undo());
        EXPECT_EQ (p.getNormalisedValue(), moved);
        frames();
    }
}

TEST_F (ProductEditor, ClosingTheEditorRightAfterAWheelNotchOnADragBoxKeepsTheNotch)
{
    // The host's window closes the editor as soon as the notch has been through it, before
    // anything else reaches the message thread.
    struct CloseOnWheel : juce::MouseListener
    {
        std::function<void()> close;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { close(); }
    };

    XTestInput input;

    for (auto index : { (int) PP::eqModel, (int) PP::outSatModel })
    {
        SCOPED_TRACE (param (index).getName());
        auto& box = reopenWithBox (index);
        juce::Component window;
        window.setSize (editor->getWidth(), editor->getHeight());
        window.addAndMakeVisible (*editor);
        CloseOnWheel closer;
        closer.close = [this] { editor.reset(); };
        window.addMouseListener (&closer, true);
        ASSERT_TRUE (input.showOnDesktop (window, { 200, 200 }));
        frames (4);
        const auto before = param (index).getValueAsInt();

        ASSERT_TRUE (input.turnWheel (box.getScreenBounds().getCentre(), -1));
        ASSERT_EQ (editor, nullptr);
        EXPECT_EQ (param (index).getValueAsInt(), before + 1);
    }
}

TEST_F (ProductEditor, ClosingTheEditorRightAfterAChoiceFromABoxListKeepsTheChoice)
{
    // The host's window closes the editor as soon as the list has taken the click on its
    // item, before anything else reaches the message thread.
    CloseOnListRelease closer;
    XTestInput input;

    for (auto index : { (int) PP::eqModel, (int) PP::outSatModel, (int) PP::mode, (int) PP::quality })
    {
        SCOPED_TRACE (param (index).getName());
        auto& box = reopenWithBox (index);
        ASSERT_TRUE (showForInput (input));
        const auto chosen = box.getSelectedItemIndex() == 1 ? 2 : 1;

        auto* list = openList (input, box);
        ASSERT_NE (list, nullptr);
        const auto item = pointAtItem (input, *list, chosen);
        // Told after the list itself, which hears its items' events first.
        closer.close = [this] { editor.reset(); };
        list->addMouseListener (&closer, true);

        ASSERT_TRUE (input.click (item));
        pumpMessages (30);
        ASSERT_EQ (editor, nullptr);
        EXPECT_EQ (param (index).getValueAsInt() - param (index).getMinInt(), chosen);
    }
}

TEST_F (ProductEditor, AnItemChosenFromABoxListRightAfterTheHostMovedItsParameterIsTaken)
{
    // The host's automation thread moves the parameter while the list is open, and the
    // item the box still shows is chosen before the editor's next frame shows the new
    // one: the choice looked like no change to the box and was dropped.
    XTestInput input;
    ASSERT_TRUE (showForInput (input));
    auto& output = editor->getOutput();
    const std::pair<juce::ComboBox*, int> boxes[] = { { &editor->getBands().eqModelBox, PP::eqModel },
                                                      { &output.outStageBox, PP::outSatModel },
                                                      { &output.modeBox, PP::mode },
                                                      { &output.qualityBox, PP::quality } };

    for (auto [box, index] : boxes)
    {
        SCOPED_TRACE (param (index).getName());
        const auto shown = box->getSelectedItemIndex();
        auto* list = openList (input, *box);
        ASSERT_NE (list, nullptr);
        std::thread automation ([&, index = index]
                                { setFromHost (index, param (index).getMinInt() + (shown == 0 ? 1 : 0)); });
        automation.join();
        const auto item = pointAtItem (input, *list, shown);
        const auto undoable = params().getUndoHistory().undoCount();

        ASSERT_TRUE (input.click (item));
        ASSERT_TRUE (pumpMessagesUntil ([box = box] { return ! box->isPopupActive(); }));
        EXPECT_EQ (param (index).getValueAsInt() - param (index).getMinInt(), shown);
        EXPECT_EQ (params().getUndoHistory().undoCount(), undoable + 1);
        frames();
        EXPECT_EQ (box->getSelectedItemIndex(), shown);
    }
}

TEST_F (ProductEditor, AWheelNotchPastAnEndOfTheRangeSendsNothingAndKeepsTheUndoHistory)
{
    XTestInput input;
    ASSERT_TRUE (showForInput (input));
    GestureCounter gestures (*processor);

    for (const auto& control : wheelControls())
    {
        for (const bool atMaximum : { false, true })
        {
            auto& p = param (control.index);
            SCOPED_TRACE (p.getName() + (atMaximum ? " at its maximum" : " at its minimum"));
            setFromHost (control.index, atMaximum ? p.getVisibleHigh() : p.getVisibleLow());
            frames();

            // One step the user can redo: an edit on another control, undone.
            const int other = control.index == PP::autoGain ? PP::bypass : PP::autoGain;
            params().beginGesture (other);
            params().setParameterFromEditor (other, 1.0 - param (other).getNormalisedValue());
            params().endGesture (other);
            ASSERT_TRUE (params().undo());
            frames();
            // What the undo left for the host goes out first.
            processor->notifyHostOfChangedParameters();
            pumpMessages (20);

            const auto value = p.getNormalisedValue();
            const auto undoable = params().getUndoHistory().undoCount();
            const auto redoable = params().getUndoHistory().redoCount();
            ASSERT_GT (redoable, 0);
            gestures.clear();

            const auto notches = atMaximum ? control.notchUpMovesTowardsMaximum : -control.notchUpMovesTowardsMaximum;
            ASSERT_TRUE (input.turnWheel (control.component.getScreenBounds().getCentre(), notches));
            frames();

            EXPECT_EQ (p.getNormalisedValue(), value);
            EXPECT_TRUE (gestures.begun.empty());
            EXPECT_TRUE (gestures.ended.empty());
            EXPECT_TRUE (gestures.changed.empty());
            EXPECT_EQ (params().getUndoHistory().undoCount(), undoable);
            EXPECT_EQ (params().getUndoHistory().redoCount(), redoable);

            // The notch did land on the control: the other way moves it.
            ASSERT_TRUE (input.turnWheel (control.component.getScreenBounds().getCentre(), -notches));
            EXPECT_TRUE (pumpMessagesUntil ([&] { return p.getNormalisedValue() != value; }));
        }
    }
}

TEST_F (ProductEditor, InSteppedModeAWheelNotchPastTheSnapValuesOfAWidenedRangeLeavesTheKnobAlone)
{
    // A custom model that widens a band's gain range keeps the product's snap values,
    // which stop at 18 dB: above them a notch up has nothing further to step to.
    {
        const juce::ScopedLock lock (params().getLock());
        params().getParamManager().mergeDataStrings (
            { { "CUSTOM_MODEL_German_LOW_GAIN_MIN", "-24" }, { "CUSTOM_MODEL_German_LOW_GAIN_MAX", "24" } });
    }
    setFromHost (PP::eqModel, 2.0);
    frames (2);
    auto& p = param (PP::lowBandGain);
    ASSERT_EQ (p.getMax(), 24.0);

    XTestInput input;
    ASSERT_TRUE (showForInput (input));
    editor->setMouseConfiguration (false, 100, 1);
    auto& knob = editor->getBands().lowGainKnob;

    struct Case
    {
        double from;
        int notches;
        double to;
    };

    for (const auto& c : { Case { 24.0, 1, 24.0 }, Case { 21.0, 1, 21.0 }, Case { 21.0, -1, 18.0 },
                           Case { -24.0, -1, -24.0 }, Case { -21.0, 1, -18.0 } })
    {
        SCOPED_TRACE (juce::String (c.from) + " dB, " + juce::String (c.notches));
        setFromHost (PP::lowBandGain, c.from);
        frames();
        processor->notifyHostOfChangedParameters();
        pumpMessages (20);
        HostEventLog host (PP::lowBandGain);
        processor->addListener (&host);

        ASSERT_TRUE (input.turnWheel (knob.getScreenBounds().getCentre(), c.notches));
        frames();
        processor->removeListener (&host);

        EXPECT_NEAR (p.getValue(), c.to, 1e-4);
        EXPECT_EQ (host.gesturesWithChanges(), c.to == c.from ? 0 : 1) << host.events;
    }
}

TEST_F (ProductEditor, DoubleClickAndAltClickResetTheBarSlidersAsTheKnobsWithNoTextFieldLeftOpen)
{
    XTestInput input;
    ASSERT_TRUE (showForInput (input));
    auto& output = editor->getOutput();
    const juce::ModifierKeys alt (juce::ModifierKeys::altModifier);

    for (auto* slider : { &output.outGainSlider, &output.outDriveSlider, &editor->getBands().lowGainKnob })
    {
        const auto index = slider->getParameterIndex();
        auto& p = param (index);
        auto* box = valueBoxOf (*slider);
        ASSERT_NE (box, nullptr);
        // Over the bar's value, or the knob's face.
        const auto where = slider->isBar() ? slider->getScreenBounds().getCentre()
                                           : slider->getScreenBounds().withHeight (slider->getWidth()).getCentre();

        const std::pair<const char*, std::function<bool()>> resets[] = {
            { "double-click", [&] { return input.doubleClick (where); } },
            { "alt-click", [&] { return input.click (where, 1, alt); } },
        };

        for (const auto& [how, reset] : resets)
        {
            SCOPED_TRACE (p.getName() + " " + how);
            box->hideEditor (true);   // whatever a case before left open
            setFromHost (index, p.getDefault() + 0.5 * (p.getVisibleHigh() - p.getDefault()));
            frames();
            const auto moved = p.getNormalisedValue();
            ASSERT_NE (moved, p.valueToNormalised (p.getDefault()));
            const auto undoable = params().getUndoHistory().undoCount();
            HostEventLog host (index);
            processor->addListener (&host);

            ASSERT_TRUE (reset());
            pumpMessages (20);
            processor->removeListener (&host);

            EXPECT_FLOAT_EQ (p.getNormalisedValue(), p.valueToNormalised (p.getDefault()));
            EXPECT_FALSE (box->isBeingEdited());
            EXPECT_EQ (host.gesturesWithChanges(), 1) << host.events;
            EXPECT_EQ (params().getUndoHistory().undoCount(), undoable + 1);
            EXPECT_TRUE (params().undo());
            EXPECT_FLOAT_EQ (p.getNormalisedValue(), moved);
            frames();
        }
    }

    // A single click on a bar still opens its text field and changes nothing.
    auto& bar = output.outGainSlider;
    const auto before = param (bar.getParameterIndex()).getNormalisedValue();
    ASSERT_TRUE (input.click (bar.getScreenBounds().getCentre()));
    EXPECT_TRUE (valueBoxOf (bar)->isBeingEdited());
    EXPECT_EQ (param (bar.getParameterIndex()).getNormalisedValue(), before);
    ASSERT_TRUE (input.strikeKey (juce::KeyPress::escapeKey, [&bar] { return ! valueBoxOf (bar)->isBeingEdited(); }));
}

TEST_F (ProductEditor, AValueTypedIntoOutGainWithThePointerOnTheClipLampStaysInItsFieldUntilReturn)
{
    // The pointer resting on the clip lamp swaps OUT GAIN for the calibration read-out.
    // While a value is being typed into OUT GAIN the field stays: the swap would close
    // it on the half-typed value and hand the keys that follow to the preset box.
    XTestInput input;
    ASSERT_TRUE (showForInput (input));
    auto& output = editor->getOutput();
    auto& bar = output.outGainSlider;
    auto& p = param (PP::outGain);
    auto* readOut = &editor->getCalibration().calibrateButton;

    for (const auto s : scales)
    {
        SCOPED_TRACE (s);
        editor->setUiScale (s);
        setFromHost (PP::outGain, 0.0);
        frames();
        const auto undoable = params().getUndoHistory().undoCount();
        HostEventLog host (PP::outGain);
        processor->addListener (&host);

        // Clear of the last case's click, which would make this one its second.
        pumpMessages (500);
        ASSERT_TRUE (input.click (bar.getScreenBounds().getCentre()));
        auto* field = valueBoxOf (bar)->getCurrentTextEditor();
        ASSERT_NE (field, nullptr);
        ASSERT_TRUE (input.typeKey (*field, '5'));

        ASSERT_TRUE (input.moveTo (output.clipLed.getScreenBounds().getCentre().translated (3, 0)));
        frames (5);
        pumpMessages (20);
        ASSERT_EQ (valueBoxOf (bar)->getCurrentTextEditor(), field);
        EXPECT_EQ (bar.getParentComponent(), editor.get());
        EXPECT_EQ (p.getValue(), 0.0);

        ASSERT_TRUE (input.typeKey (*field, '.'));
        ASSERT_TRUE (input.typeKey (*field, '5'));
        ASSERT_TRUE (input.strikeKey (juce::KeyPress::returnKey, [&] { return ! valueBoxOf (bar)->isBeingEdited(); }));
        pumpMessages (20);
        processor->removeListener (&host);

        EXPECT_NEAR (p.getValue(), 5.5, 1e-5);
        EXPECT_EQ (host.gesturesWithChanges(), 1) << host.events;
        EXPECT_EQ (params().getUndoHistory().undoCount(), undoable + 1);

        // With the field closed, the resting pointer brings up the read-out as before.
        frames (5);
        EXPECT_EQ (readOut->getParentComponent(), editor.get());
        ASSERT_TRUE (input.moveTo (editor->getScreenBounds().getTopLeft().translated (5, 100)));
        frames();
        ASSERT_EQ (bar.getParentComponent(), editor.get());
    }

    // A drag leaves the keyboard focus on the bar's value box, with no field open: the
    // read-out still comes.
    const auto start = bar.getScreenBounds().getCentre();
    ASSERT_TRUE (input.moveTo (start));
    ASSERT_TRUE (input.press());
    input.moveTo (start.translated (0, -6));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return p.getValue() != 5.5; }));
    ASSERT_TRUE (input.release());
    ASSERT_TRUE (input.moveTo (output.clipLed.getScreenBounds().getCentre().translated (3, 0)));
    frames (5);
    EXPECT_EQ (readOut->getParentComponent(), editor.get());

    editor->setUiScale (1.0f);   // the scale is stored for the next editor
}

// A value box shows its value centred; the text field a click opens on it, with the same
// text in the same font, put it against its left edge and top.
TEST_F (ProductEditor, ATextFieldOpenedOnAValueBoxKeepsTheValueCentred)
{
    XTestInput input;
    ASSERT_TRUE (showForInput (input));
    auto& bands = editor->getBands();
    const auto isText = [] (juce::Colour c) { return c.getAlpha() > 128 && c.getBrightness() < 0.3f; };

    for (const auto s : scales)
    {
        editor->setUiScale (s);
        frames();

        for (auto* slider : { &bands.lowGainKnob, &bands.hpFreqKnob, &editor->getOutput().outGainSlider })
        {
            SCOPED_TRACE (juce::String (s) + " " + slider->getName());
            // Clear of the last case's click, which would make this one its second.
            pumpMessages (500);
            auto* box = valueBoxOf (*slider);
            ASSERT_TRUE (input.click (box->getScreenBounds().getCentre()));
            auto* field = box->getCurrentTextEditor();
            ASSERT_NE (field, nullptr);

            const auto text = inkBounds (paintComponent (*field), isText);
            ASSERT_FALSE (text.isEmpty());
            EXPECT_NEAR (text.getCentreX(), field->getWidth() / 2, 3) << text.toString();
            EXPECT_NEAR (text.getCentreY(), field->getHeight() / 2, 3) << text.toString();
            ASSERT_TRUE (input.strikeKey (0x1b, [box] { return ! box->isBeingEdited(); }));
        }
    }

    editor->setUiScale (1.0f);   // the scale is stored for the next editor
}

TEST_F (ProductEditor, OutGainStaysInPlaceWhileADragOnItRunsOverTheClipLamp)
{
    // A drag to the right on OUT GAIN takes the pointer onto the clip lamp beside it. The
    // bar stays while it is dragged, and the read-out comes only after the drag.
    XTestInput input;
    ASSERT_TRUE (showForInput (input));
    auto& output = editor->getOutput();
    auto& bar = output.outGainSlider;
    auto& p = param (PP::outGain);
    const auto lamp = output.clipLed.getScreenBounds().getCentre().translated (3, 0);
    HostEventLog host (PP::outGain);
    processor->addListener (&host);

    const auto before = p.getNormalisedValue();
    ASSERT_TRUE (input.moveTo (bar.getScreenBounds().getCentre()));
    ASSERT_TRUE (input.press());
    input.moveTo (lamp);   // JUCE keeps the pointer on the bar while its button is down
    ASSERT_TRUE (pumpMessagesUntil ([&] { return p.getNormalisedValue() != before; }));
    frames (5);
    EXPECT_EQ (bar.getParentComponent(), editor.get());
    EXPECT_FALSE (editor->getCalibration().isShowing());

    ASSERT_TRUE (input.release());
    pumpMessages (20);
    frames (5);
    processor->removeListener (&host);
    EXPECT_EQ (host.gesturesWithChanges(), 1) << host.events;

    // The release puts the hidden pointer back on the bar; resting on the lamp again
    // brings up the read-out as before.
    ASSERT_TRUE (input.moveTo (lamp));
    frames (5);
    EXPECT_TRUE (editor->getCalibration().isShowing());
}

TEST_F (ProductEditor, AReturnMeantForTheHostActsOnNoControlTheUserDidNotChoose)
{
    // Keyboard focus that falls to the window (the window focused again, a focused
    // control hidden or taken out) stays with the editor: JUCE gave it to the first
    // control that takes it, and the next Return clicked the undo button. The key goes
    // on to the editor, and from there to the host.
    XTestInput input;
    ASSERT_TRUE (showForInput (input));
    juce::Component elsewhere;   // another program's window
    elsewhere.setSize (40, 40);
    ASSERT_TRUE (input.showOnDesktop (elsewhere, { 20, 20 }));
    auto& bar = editor->getOutput().outGainSlider;

    const std::pair<const char*, std::function<void()>> ways[] = {
        { "the window focused again",
          [&]
          {
              ASSERT_TRUE (input.focus (elsewhere));
              ASSERT_TRUE (input.focus (*editor));
          } },
        { "the A/B button clicked, which hides it",
          [&] { ASSERT_TRUE (input.click (editor->findChildWithID ("stateA")->getScreenBounds().getCentre())); } },
        { "OUT GAIN dragged, then the read-out in its place",
          [&]
          {
              // The drag leaves the keyboard focus on the bar's value box.
              const auto before = param (PP::outGain).getNormalisedValue();
              ASSERT_TRUE (input.moveTo (bar.getScreenBounds().getCentre()));
              ASSERT_TRUE (input.press());
              input.moveTo (bar.getScreenBounds().getCentre().translated (0, -6));
              ASSERT_TRUE (pumpMessagesUntil ([&] { return param (PP::outGain).getNormalisedValue() != before; }));
              ASSERT_TRUE (input.release());
              ASSERT_TRUE (input.moveTo (editor->getOutput().clipLed.getScreenBounds().getCentre().translated (3, 0)));
              frames (5);
              ASSERT_TRUE (editor->getCalibration().isShowing());
          } },
    };

    for (const auto& [name, way] : ways)
    {
        SCOPED_TRACE (name);
        // A step the undo button could take back.
        params().beginGesture (PP::lowBandGain);
        params().setParameterFromEditor (PP::lowBandGain,
                                         param (PP::lowBandGain).getNormalisedValue() < 0.5f ? 0.8 : 0.2);
        params().endGesture (PP::lowBandGain);
        frames();

        way();
        frames();
        const auto undoable = params().getUndoHistory().undoCount();

        EXPECT_TRUE (input.typeKey (*editor, '\r'));
        frames();
        EXPECT_EQ (params().getUndoHistory().undoCount(), undoable);
    }
}

TEST_F (ProductEditor, HostAutomationMovesEachControlOnTheNextFrame)
{
    frames();
    auto& bands = editor->getBands();
    auto& out = editor->getOutput();

    setFromHost (PP::midBandFreq, 1000.0);
    setFromHost (PP::outGain, -6.0);
    setFromHost (PP::outSatModel, 2.0);
    setFromHost (PP::eqSat, 1.0);
    setFromHost (PP::quality, 0.0);
    frames();

    EXPECT_FLOAT_EQ ((float) bands.midFreqKnob.getValue(), param (PP::midBandFreq).getNormalisedValue());
    EXPECT_FLOAT_EQ ((float) out.outGainSlider.getValue(), param (PP::outGain).getNormalisedValue());
    EXPECT_EQ (out.outStageBox.getSelectedId(), 3);
    EXPECT_EQ (out.qualityBox.getSelectedId(), 1);
    EXPECT_TRUE (bands.eqSatButton.getToggleState());
}

TEST_F (ProductEditor, AKnobHeldStillInSteppedModeShowsTheValueTheHostAutomationSets)
{
    // Stepped mode snaps the user's drags; a value the host's automation thread sets
    // while the button is held on the knob is the processor's, and the knob shows it.
    params().setSetting ("sliderIncrement", "mode", "1");
    XTestInput input;
    ASSERT_TRUE (showForInput (input));
    auto& knob = editor->getBands().lowGainKnob;
    ASSERT_TRUE (knob.getSteppedIncrement());

    ASSERT_NO_FATAL_FAILURE (holdKnobWhileTheHostSets (input, knob, 3.0));
    EXPECT_FLOAT_EQ ((float) knob.getValue(), param (PP::lowBandGain).getNormalisedValue());

    EXPECT_TRUE (input.release());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! knob.isMouseButtonDown(); }));
    frames();
    EXPECT_NEAR (param (PP::lowBandGain).getValue(), 3.0, 1.0e-4);
    EXPECT_FLOAT_EQ ((float) knob.getValue(), param (PP::lowBandGain).getNormalisedValue());
    params().setSetting ("sliderIncrement", "mode", "0");
}

TEST_F (ProductEditor, AKnobPressedAndReleasedWhileTheHostAutomationMovesItLeavesNoUndoStep)
{
    // The user changed nothing: a step would put back the value the automation had set
    // before the press.
    XTestInput input;
    ASSERT_TRUE (showForInput (input));
    auto& knob = editor->getBands().lowGainKnob;
    setFromHost (PP::lowBandGain, -4.0);
    frames();
    const auto undoable = params().getUndoHistory().undoCount();

    ASSERT_NO_FATAL_FAILURE (holdKnobWhileTheHostSets (input, knob, 6.0));
    EXPECT_TRUE (input.release());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! knob.isMouseButtonDown(); }));

    EXPECT_NEAR (param (PP::lowBandGain).getValue(), 6.0, 1.0e-4);
    EXPECT_EQ (params().getUndoHistory().undoCount(), undoable);
}

TEST_F (ProductEditor, AValueBeingTypedIntoAKnobOrABarStaysWhileTheHostAutomationMovesIt)
{
    // The host's automation thread moves the parameter while the user types a value into
    // the control's text field: the field stays with what was typed, Return sets that
    // value, and the control then shows what the processor holds.
    XTestInput input;
    ASSERT_TRUE (showForInput (input));

    for (auto* slider : { &editor->getBands().lowGainKnob, &editor->getOutput().outGainSlider })
    {
        const auto index = slider->getParameterIndex();
        SCOPED_TRACE (param (index).getName());
        auto* box = valueBoxOf (*slider);
        ASSERT_TRUE (input.click (box->getScreenBounds().getCentre()));
        auto* field = box->getCurrentTextEditor();
        ASSERT_NE (field, nullptr);
        ASSERT_TRUE (input.typeKey (*field, '5'));

        std::thread automation ([&] { setFromHost (index, -3.0); });
        automation.join();
        frames();
        ASSERT_EQ (box->getCurrentTextEditor(), field);

        ASSERT_TRUE (input.strikeKey (juce::KeyPress::returnKey, [&] { return ! box->isBeingEdited(); }));
        frames();
        EXPECT_NEAR (param (index).getValue(), 5.0, 1.0e-5);
        EXPECT_FLOAT_EQ ((float) slider->getValue(), param (index).getNormalisedValue());
    }
}

TEST_F (ProductEditor, RightClickOnADragLabelChangesNothing)
{
    auto& label = editor->getBands().midDragLabel;
    const auto before = param (PP::midBandFreq).getValue();
    const auto centre = label.getLocalBounds().getCentre().toFloat();
    sendMouseDown (label, centre, juce::ModifierKeys::rightButtonModifier);
    juce::PopupMenu::dismissAllActiveMenus();
    // The dismissed menu's window goes on the message loop; it must not outlive the test.
    EXPECT_TRUE (
        pumpMessagesUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }));
    EXPECT_EQ (param (PP::midBandFreq).getValue(), before);
}

TEST_F (ProductEditor, DraggingABandLabelMovesFrequencyAndGain)
{
    auto& label = editor->getBands().highDragLabel;
    const auto freq = param (PP::highBandFreq).getNormalisedValue();
    const auto gain = param (PP::highBandGain).getNormalisedValue();
    const auto centre = label.getLocalBounds().getCentre().toFloat();

    sendMouseDown (label, centre);
    sendMouseDrag (label, centre, centre.translated (-20.0f, -20.0f));
    sendMouseUp (label, centre.translated (-20.0f, -20.0f), centre);

    EXPECT_LT (param (PP::highBandFreq).getNormalisedValue(), freq);
    EXPECT_GT (param (PP::highBandGain).getNormalisedValue(), gain);
}

TEST_F (ProductEditor, AClickOnABandLabelLeavesNoUndoStepAndADragOneForEachParameterItMoved)
{
    XTestInput input;
    ASSERT_TRUE (showForInput (input));
    const juce::ModifierKeys alt (juce::ModifierKeys::altModifier);
    auto& bands = editor->getBands();

    for (auto* label : { &bands.lowDragLabel, &bands.midDragLabel, &bands.highDragLabel })
    {
        SCOPED_TRACE (label->getText());
        const auto centre = label->getScreenBounds().getCentre();
        const auto undoable = params().getUndoHistory().undoCount();

        ASSERT_TRUE (input.click (centre));
        ASSERT_TRUE (input.doubleClick (centre));
        ASSERT_TRUE (input.click (centre, 1, alt));
        EXPECT_EQ (params().getUndoHistory().undoCount(), undoable);

        // A drag that moves one parameter, or leaves it where it was, leaves one step,
        // and that step brings both back.
        const std::vector<juce::Point<int>> paths[] = {
            { { -8, 0 } },
            { { 0, -8 } },
            { { -8, 0 }, { -8, -8 }, { 0, -8 } },
        };
        for (const auto& path : paths)
        {
            SCOPED_TRACE (path.size());
            const auto& x = param (label->getXParameterIndex());
            const auto& y = param (label->getYParameterIndex());
            const auto startX = x.getNormalisedValue();
            const auto startY = y.getNormalisedValue();
            ASSERT_TRUE (input.moveTo (centre));
            ASSERT_TRUE (input.press());
            for (const auto offset : path)
            {
                input.moveTo (centre + offset);
                ASSERT_TRUE (pumpMessagesUntil (
                    [&]
                    {
                        return (x.getNormalisedValue() != startX) == (offset.x != 0)
                               && (y.getNormalisedValue() != startY) == (offset.y != 0);
                    }));
            }
            ASSERT_TRUE (input.release());
            EXPECT_EQ (params().getUndoHistory().undoCount(), undoable + 1);
            EXPECT_TRUE (params().undo());
            EXPECT_EQ (x.getNormalisedValue(), startX);
            EXPECT_EQ (y.getNormalisedValue(), startY);
            EXPECT_EQ (params().getUndoHistory().undoCount(), undoable);
            frames();
        }
    }
}

TEST_F (ProductEditor, AnEditorClosedMidDragEndsTheGesturesTheDragOpened)
{
    // The host closes the editor while the user still holds the button on a knob or a
    // band label: the gestures the drag opened end with the editor, so the host is not
    // left waiting for the end and later edits of the parameters stay undoable.
    XTestInput input;
    struct Case
    {
        const char* name;
        juce::Component& (*find) (VennbrookTemplateAudioProcessorEditor&);
        std::vector<int> indices;
        bool hostGesture;
    };
    const Case cases[] = {
        { "knob", [] (auto& e) -> juce::Component& { return e.getBands().lowGainKnob; }, { PP::lowBandGain }, true },
        { "band label",
          [] (auto& e) -> juce::Component& { return e.getBands().highDragLabel; },
          { PP::highBandFreq, PP::highBandGain },
          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The host's window stays while it deletes the editor in it, and hears the release.
        juce::Component window;
        window.setSize (editor->getWidth(), editor->getHeight());
        window.addAndMakeVisible (*editor);
        ASSERT_TRUE (input.showOnDesktop (window, { 200, 200 }));
        frames (4);

        GestureCounter gestures (*processor);
        std::vector<float> before;
        for (auto index : c.indices)
            before.push_back (param (index).getNormalisedValue());

        const auto start = c.find (*editor).getScreenBounds().getCentre();
        ASSERT_TRUE (input.moveTo (start));
        ASSERT_TRUE (input.press());
        input.moveTo (start.translated (4, -8));
        ASSERT_TRUE (
            pumpMessagesUntil ([&] { return param (c.indices.back()).getNormalisedValue() != before.back(); }));

        editor.reset();
        EXPECT_TRUE (input.release());
        gestures.stopListening();

        EXPECT_EQ (gestures.begun, c.hostGesture ? c.indices : std::vector<int>());
        EXPECT_EQ (gestures.ended, gestures.begun);

        // Every step undone, a later edit from the editor is an undo step again.
        while (params().undo())
            ;
        for (auto index : c.indices)
        {
            params().setParameterFromEditor (index, param (index).getNormalisedValue() < 0.5f ? 0.9 : 0.1);
            EXPECT_TRUE (params().canUndo()) << param (index).getName();
            while (params().undo())
                ;
        }

        window.removeFromDesktop();
        editor = std::make_unique<VennbrookTemplateAudioProcessorEditor> (*processor);
        editor->stopFrames();
    }
}

TEST_F (ProductEditor, APresetOrStateThatArrivesMidDragIsNotWrittenOverByTheRestOfTheDrag)
{
    // The host selects another preset, or the user pastes a state with Ctrl+V, while the
    // button is still held on a knob, a bar or a band label. The new values stay: the
    // drag measured every later step from the value its press found, and wrote the old
    // value back over the new one.
    XTestInput input;
    ASSERT_TRUE (showForInput (input));
    processor->setCurrentProgram (1);
    editor->copyStateToClipboard();

    struct Control
    {
        const char* name;
        juce::Component& (*find) (VennbrookTemplateAudioProcessorEditor&);
        std::vector<int> indices;
    };
    const Control controls[] = {
        { "knob", [] (auto& e) -> juce::Component& { return e.getBands().lowGainKnob; }, { PP::lowBandGain } },
        { "bar", [] (auto& e) -> juce::Component& { return e.getOutput().outGainSlider; }, { PP::outGain } },
        { "band label",
          [] (auto& e) -> juce::Component& { return e.getBands().highDragLabel; },
          { PP::highBandFreq, PP::highBandGain } },
    };
    const std::pair<const char*, std::function<void()>> arrivals[] = {
        { "preset from the host", [&] { processor->setCurrentProgram (1); } },
        { "Ctrl+V", [&] { EXPECT_TRUE (input.typeKey (*editor, 'v', juce::ModifierKeys::ctrlModifier)); } },
    };

    for (const auto& c : controls)
    {
        for (const auto& [arrivalName, arrive] : arrivals)
        {
            SCOPED_TRACE (juce::String (c.name) + ", " + arrivalName);
            processor->setCurrentProgram (0);
            frames();
            auto& moved = param (c.indices.back());
            const auto before = moved.getNormalisedValue();
            auto& control = c.find (*editor);
            // A knob's face, or the middle of a bar or a label.
            auto* slider = dynamic_cast<juce::Slider*> (&control);
            const auto start = slider != nullptr && ! slider->isBar()
                                   ? control.getScreenBounds().withHeight (control.getWidth()).getCentre()
                                   : control.getScreenBounds().getCentre();
            HostEventLog host (c.indices.back());
            processor->addListener (&host);

            ASSERT_TRUE (input.moveTo (start));
            ASSERT_TRUE (input.press());
            input.moveTo (start.translated (0, -6));
            ASSERT_TRUE (pumpMessagesUntil ([&] { return moved.getNormalisedValue() != before; }));

            const auto dragged = moved.getNormalisedValue();
            arrive();
            frames();
            std::vector<float> arrived;
            for (auto index : c.indices)
                arrived.push_back (param (index).getNormalisedValue());
            ASSERT_NE (arrived.back(), dragged);

            input.moveTo (start.translated (0, -14));
            pumpMessages (20);
            frames();
            EXPECT_TRUE (input.release());
            pumpMessages (20);
            processor->removeListener (&host);

            for (size_t i = 0; i < c.indices.size(); ++i)
                EXPECT_EQ (param (c.indices[i]).getNormalisedValue(), arrived[i]) << param (c.indices[i]).getName();
            // No gesture is left open for the host.
            EXPECT_EQ (host.events.removeCharacters ("ce").length(), host.events.removeCharacters ("cb").length())
                << host.events;
            frames();
        }
    }
}

TEST_F (ProductEditor, ADragHeldWhileAnotherInstanceChangesTheScaleEndsItsGestureAndLeavesTheWheelWorking)
{
    // A new scale lays the sliders out again, and JUCE makes each value box anew. A bar's
    // box covers the bar, so the press on a bar is the box's: the release is lost with
    // it. A knob's press is the knob's own and its drag goes on.
    XTestInput input;
    ASSERT_TRUE (showForInput (input));
    auto& output = editor->getOutput();
    auto& bands = editor->getBands();

    for (auto* slider : { &output.outGainSlider, &output.outDriveSlider, &bands.lowGainKnob })
    {
        const auto index = slider->getParameterIndex();
        auto& p = param (index);
        SCOPED_TRACE (p.getName());
        const auto before = p.getNormalisedValue();
        const auto start = slider->isBar() ? slider->getScreenBounds().getCentre()
                                           : slider->getScreenBounds().withHeight (slider->getWidth()).getCentre();
        HostEventLog host (index);
        processor->addListener (&host);

        ASSERT_TRUE (input.moveTo (start));
        ASSERT_TRUE (input.press());
        input.moveTo (start.translated (0, -6));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return p.getNormalisedValue() != before; }));

        const auto newScale = editor->getUiScale() == 1.25f ? "1.5" : "1.25";
        VennbrookTemplateAudioProcessor().getParamController().setSetting ("ui_scale", "scale", newScale);
        frames (2);
        ASSERT_EQ (editor->getUiScale(), parseStoredUiScale (newScale));
        EXPECT_TRUE (input.release());
        pumpMessages (20);
        processor->removeListener (&host);

        EXPECT_EQ (host.gesturesWithChanges(), 1) << host.events;

        // The next wheel notch moves the control again.
        const auto dragged = p.getNormalisedValue();
        ASSERT_TRUE (input.turnWheel (slider->getScreenBounds().getCentre(), dragged > 0.5f ? -1 : 1));
        EXPECT_TRUE (pumpMessagesUntil ([&] { return p.getNormalisedValue() != dragged; }));
    }

    params().setSetting ("ui_scale", "scale", "1.0");
}

TEST_F (ProductEditor, ALinearDragMovesKnobsAndBarsBySensitivityAloneAtEveryScale)
{
    // At 100 % sensitivity 550 pixels of travel span the range, whatever the control's size.
    processor->getGlobalParams()
        .getParam (GlobalParamList::sliderMode)
        .setNormalisedValue (1.0f, true, Parameter::maskEditor);
    XTestInput input;
    ASSERT_TRUE (showForInput (input));
    ASSERT_FALSE (editor->getBands().lowGainKnob.getVelocityBasedMode());
    auto& output = editor->getOutput();
    // Short enough to stay on a bar, where JUCE finds the pointer as it moves.
    constexpr int travel = 8;

    for (const auto s : scales)
    {
        editor->setUiScale (s);
        for (auto* slider : { &editor->getBands().lowGainKnob, &output.outGainSlider, &output.outDriveSlider })
        {
            auto& p = param (slider->getParameterIndex());
            SCOPED_TRACE (juce::String (s) + " " + p.getName());
            setFromHost (slider->getParameterIndex(), p.normalisedToValue (0.5f));
            frames();
            const auto start = slider->isBar() ? slider->getScreenBounds().getCentre()
                                               : slider->getScreenBounds().withHeight (slider->getWidth()).getCentre();
            // Clear of the last press, which would make this one its second click.
            pumpMessages (500);

            ASSERT_TRUE (input.moveTo (start));
            ASSERT_TRUE (input.press());
            ASSERT_TRUE (input.moveTo (start.translated (0, -travel)));
            ASSERT_TRUE (input.release());

            EXPECT_NEAR (p.getNormalisedValue(), 0.5 + travel / 550.0, 1e-4);
            EXPECT_FALSE (slider->isValueBoxBeingEdited());
        }
    }

    editor->setUiScale (1.0f);   // the scale is stored for the next editor
}

TEST_F (ProductEditor, HelpAreasCoverTheirControls)
{
    const auto rows = editor->getHelpAreas();
    ASSERT_EQ (rows.size(), 22u);
    EXPECT_EQ (rows.front().helpId, "eqModel");
    EXPECT_EQ (rows.front().area, juce::Rectangle<int> (295, 42, 126, 20));

    for (const auto& row : rows)
    {
        EXPECT_FALSE (row.area.isEmpty()) << row.helpId;
        EXPECT_TRUE (editor->getLocalBounds().intersects (row.area)) << row.helpId;
    }
}

TEST_F (ProductEditor, EachCaptionLiesInItsControlsHelpAreaAtEveryScale)
{
    // The help overlay shows a control's tip while the pointer rests on its caption too.
    for (const auto s : scales)
    {
        editor->setUiScale (s);
        const auto rows = editor->getHelpAreas();

        for (auto* caption : editor->getControlLabels())
        {
            SCOPED_TRACE (juce::String (s) + " " + caption->getText());
            const auto control = caption->getControl().getBounds();
            const auto row = std::find_if (rows.begin(), rows.end(),
                                           [control] (const HelpArea& r) { return r.area.contains (control); });
            ASSERT_NE (row, rows.end());
            const auto text = inkBoundsByAlpha (paintComponent (*caption)) + caption->getPosition();
            EXPECT_TRUE (row->area.contains (text)) << row->area.toString() << " " << text.toString();
        }
    }

    editor->setUiScale (1.0f);   // the scale is stored for the next editor
}

TEST_F (ProductEditor, SnapshotsOfEveryModelAtEveryScale)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                            .getParentDirectory()
                            .getChildFile ("snapshots/product_editor");
    folder.createDirectory();

    setFromHost (PP::eqSat, 1.0);
    setFromHost (PP::outSatModel, 2.0);
    setFromHost (PP::lowBandGain, 4.0);
    setFromHost (PP::highBandGain, -3.0);

    for (float s : scales)
    {
        editor->setUiScale (s);
        for (int model = 0; model < 4; ++model)
        {
            setFromHost (PP::eqModel, model);
            frames (40);   // past the opening curtain
            const auto shot = editor->createComponentSnapshot (editor->getLocalBounds());
            EXPECT_EQ (shot.getWidth(), editor->getWidth());
            EXPECT_TRUE (saveImage (shot, folder.getChildFile ("editor_" + juce::String (model) + "_"
                                                               + PanelImages::scaleSuffix (s).substring (1) + ".png")));
        }
    }
}

// An alt-click on the bypass button resets the panel's gains at once: all of them reach
// the engine before the next audio block's first sample. Left to the frames, one a
// frame, the output gain came back from -18 dB while the bands still played 18 dB up.
TEST_F (ProductEditor, AnAltClickOnBypassResetsThePanelWithinTheNextAudioBlock)
{
    const int gains[] = { PP::lowBandGain, PP::midBandGain, PP::highBandGain, PP::outGain };
    for (const auto index : gains)
        setFromHost (index, index == PP::outGain ? -18.0 : 18.0);
    processor->setRateAndBufferSizeDetails (44100.0, 64);
    processor->prepareToPlay (44100.0, 64);
    XTestInput input;
    ASSERT_TRUE (showForInput (input));

    // An image button takes a click only where its image was painted.
    juce::Button& bypass = editor->getOutput().bypassButton;
    ASSERT_TRUE (
        pumpMessagesUntil ([&bypass] { return bypass.hitTest (bypass.getWidth() / 2, bypass.getHeight() / 2); }));
    const auto where = bypass.getScreenBounds().getCentre();
    ASSERT_TRUE (input.click (where, 1, juce::ModifierKeys (juce::ModifierKeys::altModifier)));
    ASSERT_TRUE (pumpMessagesUntil ([this] { return param (PP::outGain).getValue() == 0.0; }));
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    juce::MidiBuffer midi;
    {
        const juce::ScopedLock lock (processor->getCallbackLock());
        processor->processBlock (block, midi);
    }

    for (const auto index : gains)
        EXPECT_FALSE (param (index).isChanged (Parameter::changedEngine)) << index;
}
