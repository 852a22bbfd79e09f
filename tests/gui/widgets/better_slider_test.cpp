#include "gui/widgets/BetterSlider.h"

#include "tests/gui/widgets/widget_test_support.h"

using namespace widget_test;

namespace
{
// What the editor does with a slider: drags become gestures, values go through undo.
struct GestureListener : juce::Slider::Listener
{
    // The fixture makes its controller in SetUp, after this listener exists.
    explicit GestureListener (std::unique_ptr<ParamController>& c) : controller (c) {}

    static int indexOf (juce::Slider* s) { return dynamic_cast<BetterSlider&> (*s).getParameterIndex(); }

    void sliderValueChanged (juce::Slider* s) override
    {
        ++changes;
        controller->setParameterFromEditor (indexOf (s), (float) s->getValue());
    }

    void sliderDragStarted (juce::Slider* s) override
    {
        ++starts;
        controller->beginGesture (indexOf (s));
    }

    void sliderDragEnded (juce::Slider* s) override
    {
        ++ends;
        controller->endGesture (indexOf (s));
    }

    std::unique_ptr<ParamController>& controller;
    int starts = 0, ends = 0, changes = 0;
};

class BetterSliderTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        slider.setVelocityModeParameters (1.0, 1, 0.0, false);
        slider.setSize (100, 100);
        slider.addListener (&listener);
    }

    void attach (int index, double value)
    {
        param (index).setValue (value, true);
        slider.attach (param (index), index);
    }

    void turnWheel (float notches, ModifierKeys mods = {}, bool smooth = false, bool reversed = false)
    {
        slider.mouseWheelMove (makeMouseEvent (slider, { 50.0f, 50.0f }, mods, 0),
                               wheel (notches * (float) BetterSlider::getWheelNotch(), smooth, reversed));
    }

    float normalised (int index, double value) { return param (index).valueToNormalised (value); }

    BetterSlider slider;
    GestureListener listener { controller };
};

const ModifierKeys ctrl (ModifierKeys::ctrlModifier | ModifierKeys::leftButtonModifier);
const auto right = ModifierKeys (ModifierKeys::rightButtonModifier);
const auto left = ModifierKeys (ModifierKeys::leftButtonModifier);
}   // namespace

TEST_F (BetterSliderTest, AttachTakesTheVisibleRangeInNormalisedUnits)
{
    struct Case
    {
        int index;
        double lo, hi, interval;
    };

    // The inverted parameter's visible 20..80 maps to 0.8..0.2: its ends are swapped.
    for (const auto& c : { Case { gain, 0.0, 1.0, 0.0 }, Case { inverted, 0.2, 0.8, 0.0 },
                           Case { choice, 0.0, 1.0, 1.0 / 3.0 }, Case { snapped, 0.0, 1.0, 0.0 } })
    {
        SCOPED_TRACE (c.index);
        BetterSlider fresh;
        fresh.attach (param (c.index), c.index);
        EXPECT_NEAR (fresh.getMinimum(), c.lo, 1e-6);
        EXPECT_NEAR (fresh.getMaximum(), c.hi, 1e-6);
        EXPECT_NEAR (fresh.getInterval(), c.interval, 1e-5);
        EXPECT_EQ (fresh.getRuler().getValueRange(),
                   juce::Range<float> ((float) fresh.getMinimum(), (float) fresh.getMaximum()));
        EXPECT_FLOAT_EQ ((float) fresh.getValue(), param (c.index).getNormalisedValue());
        EXPECT_EQ (fresh.getParameterIndex(), c.index);
    }

    // One wheel notch on a gain knob is its fine step of 0.5 dB.
    attach (gain, 0.0);
    EXPECT_NEAR (slider.getWheelStep(), 1.0 / 72.0, 1e-7);
    EXPECT_EQ (slider.getTextFromValue (normalised (gain, 3.5)), param (gain).valueToTextWithUnit (3.5));

    // An index outside the list binds the fallback parameter and keeps the index.
    slider.attach (param (17), 17);
    EXPECT_TRUE (slider.getParameter()->isInvalid());
    EXPECT_EQ (slider.getParameterIndex(), 17);
    EXPECT_EQ (slider.getMaximum(), 1.0);
}

TEST_F (BetterSliderTest, InvertedParameterFollowsItsValueAndReversesTheSteppedWheel)
{
    attach (inverted, 30.0);
    EXPECT_NEAR (slider.getValue(), 0.7, 1e-6);

    slider.setSteppedIncrement (false);
    turnWheel (1.0f);
    const auto up = slider.getValue();
    EXPECT_GT (up, 0.7);

    slider.setSteppedIncrement (true);
    turnWheel (1.0f, ModifierKeys (ModifierKeys::ctrlModifier));   // ctrl: no snapping, fine steps
    EXPECT_NEAR (slider.getValue(), 0.7, 1e-6);
}

TEST_F (BetterSliderTest, DiscreteParameterStepsOneItemPerNotchAndIgnoresASmoothWheel)
{
    attach (choice, 0.0);

    turnWheel (1.0f);
    EXPECT_NEAR (slider.getValue(), 1.0 / 3.0, 1e-5);
    EXPECT_EQ (param (choice).getValueAsInt(), 1);

    turnWheel (0.2f);   // a part of a notch still moves one item
    EXPECT_EQ (param (choice).getValueAsInt(), 2);

    turnWheel (3.0f, {}, true);
    EXPECT_EQ (param (choice).getValueAsInt(), 2);

    turnWheel (-1.0f);
    EXPECT_EQ (param (choice).getValueAsInt(), 1);
}

TEST_F (BetterSliderTest, DragSnapsWhenTheModeDiffersFromCtrlOrTheRightButton)
{
    struct Case
    {
        bool stepped;
        ModifierKeys mods;
        bool snaps;
    };

    // A drag of 30 pixels up moves 0.12 from 0.5 (250 pixels span the range).
    for (const auto& c : { Case { false, left, false }, Case { false, ctrl, true }, Case { false, right, true },
                           Case { true, left, true }, Case { true, ctrl, false }, Case { true, right, false } })
    {
        SCOPED_TRACE (juce::String (c.stepped ? "stepped " : "continuous ") + juce::String (c.mods.getRawFlags()));
        attach (snapped, 5.0);
        slider.setSteppedIncrement (c.stepped);
        dragVertically (slider, -30.0f, c.mods);
        EXPECT_NEAR (slider.getValue(), c.snaps ? 0.7 : 0.62, 1e-6);
        EXPECT_NEAR (param (snapped).getValue(), c.snaps ? 7.0 : 6.2, 1e-5);
    }

    // Nearer to the end than to the last snap value: the drag snaps to the end.
    attach (snapped, 8.0);
    slider.setSteppedIncrement (true);
    dragVertically (slider, -20.0f, left);
    EXPECT_EQ (slider.getValue(), 1.0);
}

TEST_F (BetterSliderTest, WheelMovesFineStepsATenthWithShiftAndWholeStepsWithShiftAndCtrl)
{
    struct Case
    {
        bool stepped;
        float notches;
        ModifierKeys mods;
        bool reversed;
        double decibels;
    };

    const ModifierKeys shift (ModifierKeys::shiftModifier);
    const ModifierKeys ctrlKey (ModifierKeys::ctrlModifier);
    const ModifierKeys shiftCtrl (ModifierKeys::shiftModifier | ModifierKeys::ctrlModifier);

    // In stepped mode ctrl leaves the snap values for fine steps.
    for (const auto& c : { Case { false, 1.0f, {}, false, 0.5 }, Case { false, 2.0f, {}, false, 1.0 },
                           Case { false, -1.0f, {}, false, -0.5 }, Case { false, 1.0f, {}, true, -0.5 },
                           Case { false, 1.0f, shift, false, 0.05 }, Case { true, 1.0f, ctrlKey, false, 0.5 },
                           Case { true, 1.0f, shiftCtrl, false, 0.5 } })
    {
        SCOPED_TRACE (juce::String (c.notches) + " " + juce::String (c.mods.getRawFlags()));
        attach (gain, 0.0);
        slider.setSteppedIncrement (c.stepped);
        turnWheel (c.notches, c.mods, false, c.reversed);
        EXPECT_NEAR (slider.getValue(), normalised (gain, c.decibels), 1e-6);
    }
}

TEST_F (BetterSliderTest, SteppedWheelLandsOnTheNextSnapValue)
{
    struct Case
    {
        double from;
        float notches;
        double to;
    };

    slider.setSteppedIncrement (true);

    // Just below a snap value, a step up lands on it, not on the one after.
    for (const auto& c : { Case { 4.9, 1.0f, 5.0 }, Case { 5.0, 1.0f, 7.0 }, Case { 5.0, -1.0f, 3.0 },
                           Case { 5.1, -1.0f, 5.0 }, Case { 0.0, -1.0f, 0.0 } })
    {
        SCOPED_TRACE (c.from);
        attach (snapped, c.from);
        turnWheel (c.notches);
        EXPECT_NEAR (param (snapped).getValue(), c.to, 1e-5);
    }

    // A list that stops short of an end (a colon-form list, or one kept after a custom
    // model widened the range): past its last value the wheel has nowhere further to go
    // that way, and a notch never moves the value against the wheel.
    param (snapped).setSnapValues (":3:7:2L");
    for (const auto& c :
         { Case { 9.0, 1.0f, 9.0 }, Case { 10.0, 1.0f, 10.0 }, Case { 9.0, -1.0f, 7.0 }, Case { 1.0, -1.0f, 1.0 },
           Case { 0.0, -1.0f, 0.0 }, Case { 1.0, 1.0f, 3.0 }, Case { 7.0, 1.0f, 7.0 }, Case { 3.0, -1.0f, 3.0 } })
    {
        SCOPED_TRACE ("3, 5, 7 from " + juce::String (c.from));
        attach (snapped, c.from);
        const auto starts = listener.starts;
        turnWheel (c.notches);
        EXPECT_NEAR (param (snapped).getValue(), c.to, 1e-5);
        // Nothing moved: no gesture either.
        EXPECT_EQ (listener.starts, c.to == c.from ? starts : starts + 1);
    }

    param (snapped).setSnapValues ("3,5,7");
    param (snapped).setRange (0.0, 20.0, 5.0, 1, true);
    for (const auto& c : { Case { 16.0, 1.0f, 16.0 }, Case { 20.0, 1.0f, 20.0 }, Case { 16.0, -1.0f, 10.0 } })
    {
        SCOPED_TRACE ("0, 3, 5, 7, 10 on 0..20 from " + juce::String (c.from));
        attach (snapped, c.from);
        turnWheel (c.notches);
        EXPECT_NEAR (param (snapped).getValue(), c.to, 1e-5);
    }
}

TEST_F (BetterSliderTest, EachWheelEventIsOneGestureAndOneUndoStep)
{
    attach (gain, 0.0);
    auto& history = controller->getUndoHistory();

    for (int i = 1; i <= 3; ++i)
    {
        turnWheel (1.0f);
        now += 10;   // within the merge window: gestures still keep their own steps
        EXPECT_EQ (listener.starts, i);
        EXPECT_EQ (listener.ends, i);
        EXPECT_EQ (history.undoCount(), i);
    }

    EXPECT_NEAR (param (gain).getValue(), 1.5, 1e-5);
    ASSERT_TRUE (controller->undo());
    EXPECT_NEAR (param (gain).getValue(), 1.0, 1e-5);

    // Only a sideways delta, or a disabled slider: no gesture at all.
    slider.mouseWheelMove (makeMouseEvent (slider, {}, {}, 0), wheel (0.0f, false, false, 0.5f));
    slider.setEnabled (false);
    turnWheel (1.0f);
    slider.setEnabled (true);
    EXPECT_EQ (listener.starts, 3);
    EXPECT_NEAR (param (gain).getValue(), 1.0, 1e-5);
}

TEST_F (BetterSliderTest, TheWheelsPressChangesNothingOnItsOwn)
{
    // A bar slider jumps to the pointer on a press; the wheel must move only by its step.
    // With alt held, the press would otherwise reset the knob to its default.
    for (const auto style : { juce::Slider::LinearBar, juce::Slider::Rotary, juce::Slider::LinearHorizontal })
    {
        SCOPED_TRACE (style);
        slider.setSliderStyle (style);
        attach (gain, 6.0);
        listener.changes = 0;

        slider.mouseWheelMove (makeMouseEvent (slider, { 2.0f, 2.0f }, ModifierKeys (ModifierKeys::altModifier), 0),
                               wheel ((float) BetterSlider::getWheelNotch()));
        EXPECT_EQ (listener.changes, 1);
        EXPECT_NEAR (param (gain).getValue(), 6.5, 1e-5);
        ASSERT_TRUE (controller->undo());
        EXPECT_NEAR (param (gain).getValue(), 6.0, 1e-5);
    }
}

TEST_F (BetterSliderTest, AltClickAndDoubleClickReturnToTheDefault)
{
    attach (gain, 6.0);
    const juce::Point<float> centre (50.0f, 50.0f);
    const ModifierKeys altLeft (ModifierKeys::altModifier | ModifierKeys::leftButtonModifier);
    sendClick (slider, centre, altLeft);
    EXPECT_NEAR (param (gain).getValue(), 0.0, 1e-5);

    attach (gain, -4.0);
    sendClick (slider, centre, left);
    sendClick (slider, centre, left, 2);
    EXPECT_NEAR (param (gain).getValue(), 0.0, 1e-5);
}

TEST_F (BetterSliderTest, TypedTextIsReadByTheParameterAndNonsenseKeepsTheValue)
{
    attach (gain, 6.0);
    EXPECT_NEAR (slider.getValueFromText ("3,5"), normalised (gain, 3.5), 1e-6);
    EXPECT_EQ (slider.getValueFromText ("loud"), slider.getValue());

    BetterSlider unattached;
    unattached.setValue (0.25);
    EXPECT_EQ (unattached.getTextFromValue (0.25), "0.25");
}

TEST_F (BetterSliderTest, RulerCoversTheKnobAboveTheTextBoxForRotaryStylesOnly)
{
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, true, 60, 18);
    slider.setSize (80, 100);
    slider.showRuler();
    EXPECT_TRUE (slider.getRuler().isVisible());
    EXPECT_EQ (slider.getRuler().getParentComponent(), &slider);
    EXPECT_EQ (slider.getRuler().getBounds(), juce::Rectangle<int> (0, 0, 80, 82));

    slider.setScale (1.5f);
    EXPECT_EQ (slider.getRuler().getScale(), 1.5f);

    BetterSlider bar;
    bar.setSliderStyle (juce::Slider::LinearBar);
    bar.showRuler();
    EXPECT_EQ (bar.getRuler().getParentComponent(), nullptr);
}
