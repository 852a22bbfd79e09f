/*
 * Tests GlowingComboBox used as a slider. Vertical drags step its selection, alt-click selects the
 * reset item, wheel events step it only when passed up from its label child, and a disabled box
 * ignores all of these. The fixture fills the box with four items, selects the first, and sends
 * synthetic mouse events from a fixed point in the middle of the 120 by 24 box. Drag and release
 * positions are vertical offsets from that point. TearDown closes any list a release left open.
 */
#include "gui/widgets/GlowingComboBox.h"

#include "tests/gui/widgets/widget_test_support.h"

using namespace widget_test;

namespace
{
class ComboSliderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        box.addItemList ({ "First", "Second", "Third", "Fourth" }, 1);
        box.setSelectedItemIndex (0, juce::dontSendNotification);
        box.setSize (120, 24);
    }

    void TearDown() override { box.hidePopup(); }

    // Treats the box's first child as its label, the component the wheel tests route events
    // through.
    juce::Component& label() { return *box.getChildComponent (0); }

    void press (ModifierKeys mods = ModifierKeys (ModifierKeys::leftButtonModifier))
    {
        sendMouseDown (box, start, mods);
    }

    void dragTo (float from, float to)
    {
        sendMouseDrag (box, start.translated (0.0f, from), start.translated (0.0f, to));
    }

    // Releases at the given offset, with the mouse-down position still at the start point.
    void release (float dy = 0.0f) { sendMouseUp (box, start.translated (0.0f, dy), start); }

    GlowingComboBox box;
    const juce::Point<float> start { 60.0f, 12.0f };
};
}   // namespace

TEST_F (ComboSliderTest, DragStepsOneItemPer51PixelsFromTheLastStep)
{
    struct Case
    {
        std::vector<float> drags;
        int from, to;
    };

    // A step needs 51 pixels of travel since the last step. At 51 it moves 0 to 1; at 101 it has
    // moved only 50 more, so it stays at 1; at 102 it reaches 2. The selection clamps at the ends:
    // 400 stops at 3, and -200 from 0 stays at 0.
    for (const auto& c : { Case { { 50.0f }, 0, 0 }, Case { { 51.0f }, 0, 1 }, Case { { 51.0f, 101.0f }, 0, 1 },
                           Case { { 51.0f, 102.0f }, 0, 2 }, Case { { -51.0f }, 2, 1 }, Case { { -50.0f }, 2, 2 },
                           Case { { 51.0f, 102.0f, 153.0f, 204.0f, 400.0f }, 0, 3 }, Case { { -200.0f }, 0, 0 } })
    {
        SCOPED_TRACE (c.drags.back());
        box.setSelectedItemIndex (c.from, juce::dontSendNotification);
        press();

        // Holds the previous offset, so each drag continues from where the last one ended.
        auto from = 0.0f;

        for (auto to : c.drags)
        {
            dragTo (from, to);   // pixel by pixel, as a pointer moves
            from = to;
        }

        EXPECT_EQ (box.getSelectedItemIndex(), c.to);
        release (c.drags.back());

        // The list opens on release only when the drag never stepped.
        EXPECT_EQ (box.isPopupActive(), c.from == c.to);
        // Closes the list so the next case starts with no popup open.
        box.hidePopup();
    }
}

TEST_F (ComboSliderTest, AltClickSelectsTheResetItemAndOpensNothing)
{
    box.setSelectedItemIndex (3, juce::dontSendNotification);
    box.setResetIndex (1);
    // With reset index 1, this alt-press moves the selection from 3 straight to 1.
    press (ModifierKeys (ModifierKeys::altModifier | ModifierKeys::leftButtonModifier));
    release();
    EXPECT_EQ (box.getSelectedItemIndex(), 1);
    EXPECT_FALSE (box.isPopupActive());

    // The next plain click opens the list again.
    press();
    release();
    EXPECT_TRUE (box.isPopupActive());
}

TEST_F (ComboSliderTest, WheelStepsOnlyForEventsPassedUpFromTheLabel)
{
    box.setSelectedItemIndex (1, juce::dontSendNotification);

    struct Case
    {
        float deltaY;
        bool smooth, reversed, fromLabel;
        int to;
    };

    // Rolling up moves towards the start, whatever the size of the step.
    for (const auto& c : { Case { 0.2f, false, false, true, 0 }, Case { -0.05f, false, false, true, 2 },
                           Case { 0.2f, false, true, true, 2 }, Case { 0.2f, true, false, true, 1 },
                           Case { 0.2f, false, false, false, 1 }, Case { 0.0f, false, false, true, 1 } })
    {
        // Each case starts again from the middle item, so both up and down steps can be seen.
        box.setSelectedItemIndex (1, juce::dontSendNotification);

        if (c.fromLabel)
            label().mouseWheelMove (passedUp (label(), label()), wheel (c.deltaY, c.smooth, c.reversed));
        else
            box.mouseWheelMove (makeMouseEvent (box, start, {}, 0), wheel (c.deltaY, c.smooth, c.reversed));

        EXPECT_EQ (box.getSelectedItemIndex(), c.to) << c.deltaY << c.smooth << c.reversed << c.fromLabel;
    }

    // The box also hears the label's events as its mouse listener: those do not count.
    box.mouseWheelMove (passedUp (label(), label()), wheel (0.2f));
    EXPECT_EQ (box.getSelectedItemIndex(), 1);
}

TEST_F (ComboSliderTest, DisabledBoxKeepsItsSelection)
{
    // Alt-click with a reset index, a 60-pixel drag (more than one step) and a wheel roll down
    // must all leave index 0 untouched.
    box.setEnabled (false);
    box.setResetIndex (2);
    press (ModifierKeys (ModifierKeys::altModifier | ModifierKeys::leftButtonModifier));
    release();
    press();
    dragTo (0.0f, 60.0f);
    release (60.0f);
    label().mouseWheelMove (passedUp (label(), label()), wheel (-0.2f));
    EXPECT_EQ (box.getSelectedItemIndex(), 0);
    EXPECT_FALSE (box.isPopupActive());
}
