/*
 * Checks the test helpers themselves. A JUCE assertion counts as a non-fatal failure of the
 * running test. The message pump runs posted callbacks and gives up at its deadline. Painted
 * images can be probed by pixel, ink bounds and pixel count, and components take synthetic mouse
 * and wheel events. Clipboard reads that were abandoned early do not stop a later read from
 * getting the text.
 */
#include "tests/gui/support/ClipboardReading.h"
#include "tests/gui/support/GuiTestSupport.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace GuiTestSupport;

TEST (GuiTestSupport, JuceAssertionsFailTheRunningTest)
{
    EXPECT_NONFATAL_FAILURE (jassertfalse, "JUCE Assertion failure");
    // One raised inside JUCE's own compiled code: a file made from a relative path.
    EXPECT_NONFATAL_FAILURE (juce::File ("relative/path"), "JUCE Assertion failure in juce_File.cpp");
}

TEST (GuiTestSupport, MessagePumpRunsPostedCallbacksBeforeItsDeadline)
{
    bool called = false;
    juce::MessageManager::callAsync ([&called] { called = true; });
    // This passes only once the posted callback has run inside the pump. The next line needs a
    // predicate that never holds, to show the pump returns false when its short deadline of 20
    // runs out.
    EXPECT_TRUE (pumpMessagesUntil ([&called] { return called; }, 2000));
    EXPECT_FALSE (pumpMessagesUntil ([] { return false; }, 20));
}

TEST (GuiTestSupport, PaintedComponentsAreProbedByPixelAndInk)
{
    struct Square final : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.setColour (juce::Colours::red);
            g.fillRect (10, 6, 20, 8);
        }

        void mouseDown (const juce::MouseEvent& e) override { downAt = e.position; }
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel) override
        {
            wheelY += wheel.deltaY;
        }

        juce::Point<float> downAt;
        float wheelY = 0.0f;
    } square;

    square.setSize (40, 20);
    const auto image = paintComponent (square, 1.5f);
    // At scale 1.5 the 40 by 20 component paints to a 60 by 30 image. The red 20 by 8 rectangle at
    // (10, 6) becomes 30 by 12 at (15, 9), and every other pixel stays transparent: 1800 - 360 =
    // 1440.
    EXPECT_EQ (image.getWidth(), 60);
    EXPECT_EQ (inkBoundsByAlpha (image), juce::Rectangle<int> (15, 9, 30, 12));
    EXPECT_TRUE (coloursMatch (pixelAt (image, 20, 10), juce::Colours::red));
    EXPECT_EQ (countPixels (image, image.getBounds(), [] (juce::Colour c) { return c.getAlpha() == 0; }),
               60 * 30 - 30 * 12);

    sendMouseDown (square, { 12.0f, 7.0f });
    EXPECT_EQ (square.downAt, juce::Point<float> (12.0f, 7.0f));
    sendWheel (square, { 1.0f, 1.0f }, 0.25f);
    EXPECT_FLOAT_EQ (square.wheelY, 0.25f);
}

TEST (GuiTestSupport, AClipboardAnswerAfterTheReadersDeadlineLeavesTheProcessRunning)
{
    // This process owns the clipboard once its message loop has run; it answers only
    // while that loop runs, so reads that give up at once leave requests it answers later.
    juce::SystemClipboard::copyTextToClipboard ("answered late");
    ASSERT_TRUE (pumpMessagesUntil ([] { return readClipboardText (200) == "answered late"; }, 2000));

    for (int read = 0; read < 10; ++read)
        readClipboardText (0);

    // Pumping lets the process answer the ten stale requests before the last read, which must
    // still get the text and not a late answer to an earlier read.
    pumpMessages (200);
    EXPECT_EQ (readClipboardText (2000), "answered late");
}
