/*
 * Tests the dialog that puts an overlay in a desktop window: the window's size around its content
 * at three scales, the shadow an overlay paints along the top of its body, and how the close
 * button tells listeners. The fixture installs a look-and-feel as the process default for each
 * test and clears it again. PlainOverlay is a sized overlay with no content of its own, and
 * MessageCounter counts every change or action message the overlay sends.
 */
#include "editor/overlays/VBKDialog.h"
#include "tests/gui/support/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct PlainOverlay : WindowOverlay
{
    PlainOverlay (int w, int h) : WindowOverlay ("PLAIN") { setSize (w, h); }
};

struct MessageCounter : juce::ChangeListener, juce::ActionListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++messages; }
    void actionListenerCallback (const juce::String&) override { ++messages; }
    int messages = 0;
};

class VBKDialogTest : public ::testing::Test
{
protected:
    // The editor makes its overlay look the process's default; the dialog relies on it.
    VBKDialogTest() { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
    // The default is cleared here, before the member `look` is destroyed, so it never points at a
    // dead object.
    ~VBKDialogTest() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    LookAndFeelOverlay look;
};

TEST_F (VBKDialogTest, WindowWrapsContentWithTitleBarAndBorder)
{
    struct Case
    {
        float scale;
        int titleBar;
    };

    for (const auto c : { Case { 1.0f, 30 }, Case { 1.25f, 38 }, Case { 1.5f, 45 } })
    {
        SCOPED_TRACE (c.scale);
        VBKDialog dialog ("PLAIN", std::make_unique<PlainOverlay> (360, 140), c.scale);

        EXPECT_EQ (dialog.getTitleBarHeight(), c.titleBar);
        // The window is 360 content pixels plus a 1-pixel border on each side. Its height adds the
        // title bar and both borders: 140 + 30 + 2 = 172 at scale 1.0, with the content placed at
        // (1, 31).
        EXPECT_EQ (dialog.getWidth(), 362);
        EXPECT_EQ (dialog.getHeight(), 140 + c.titleBar + 2);
        EXPECT_EQ (dialog.getContentComponent()->getBounds(), juce::Rectangle<int> (1, 1 + c.titleBar, 360, 140));
        EXPECT_TRUE (dialog.isOnDesktop());
        EXPECT_TRUE (dialog.isVisible());
        EXPECT_TRUE (dialog.isCurrentlyModal());
        EXPECT_FALSE (dialog.isAlwaysOnTop());
        EXPECT_EQ (dialog.getDesktopWindowStyleFlags() & juce::ComponentPeer::windowAppearsOnTaskbar, 0);
    }
}

TEST_F (VBKDialogTest, WindowBodyShadowRows)
{
    // Grey levels of column 50 (rows 0..5) and of column 0 (row 1): four rows from
    // the left edge at scale 1.0, five rows starting one pixel in otherwise.
    struct Case
    {
        float scale;
        int rows[6];
        int leftEdgeRow1;
    };

    for (const auto& c : { Case { 1.0f, { 244, 159, 206, 222, 238, 238 }, 159 },
                           Case { 1.25f, { 244, 163, 208, 223, 230, 238 }, 238 } })
    {
        SCOPED_TRACE (c.scale);
        PlainOverlay overlay (100, 20);
        overlay.setScale (c.scale);
        // Sized again after the scale, so that the painted image is 100 by 20 pixels at every
        // scale.
        overlay.setSize (100, 20);

        const auto image = GuiTestSupport::paintComponent (overlay);

        for (int y = 0; y < 6; ++y)
            EXPECT_NEAR (GuiTestSupport::pixelAt (image, 50, y).getRed(), c.rows[y], 2) << "row " << y;

        EXPECT_NEAR (GuiTestSupport::pixelAt (image, 0, 1).getRed(), c.leftEdgeRow1, 2);
    }
}

struct ClosingListener : VBKDialog::Listener
{
    ClosingListener (std::vector<int>& callsToUse, int idToUse) : calls (callsToUse), id (idToUse) {}

    void dialogClosed (VBKDialog*) override
    {
        calls.push_back (id);

        // Resets the unique_ptr, which deletes the dialog from inside its own callback; the test
        // expects no later listener to be called after that.
        if (deletes)
            deletes->reset();
    }

    std::vector<int>& calls;
    int id;
    std::unique_ptr<VBKDialog>* deletes = nullptr;
};

TEST_F (VBKDialogTest, CloseButtonTellsListenersLastFirstUntilOneDeletesTheDialog)
{
    for (const auto deleter : { 0, 2 })
    {
        SCOPED_TRACE (deleter);
        std::vector<int> calls;
        ClosingListener first (calls, 1), second (calls, 2), third (calls, 3);

        auto overlay = std::make_unique<PlainOverlay> (360, 140);
        MessageCounter counter;
        overlay->addChangeListener (&counter);
        overlay->addActionListener (&counter);

        auto dialog = std::make_unique<VBKDialog> ("PLAIN", std::move (overlay), 1.0f);

        // `first` is added twice, yet the expected order 3, 2, 1 holds only one call for it,
        // newest listener first.
        for (auto* l : { &first, &second, &third, &first })
            dialog->addListener (l);

        if (deleter == 2)
            second.deletes = &dialog;

        dialog->getCloseButton()->triggerClick();
        // Lets any message queued by the click arrive before the calls and the counter are
        // checked.
        GuiTestSupport::pumpMessages (200);

        const std::vector<int> expected = deleter == 2 ? std::vector<int> { 3, 2 } : std::vector<int> { 3, 2, 1 };
        EXPECT_EQ (calls, expected);
        EXPECT_EQ (dialog == nullptr, deleter == 2);
        // Closing through the button makes the overlay send no change or action message.
        EXPECT_EQ (counter.messages, 0);
    }
}
}   // namespace
