/*
 * Tests that BetterTextEditor reports a focus change, whether focus is gained or lost, to its
 * listeners as a focus loss. The call is posted to the message loop rather than made inside the
 * handler, and a gain leaves no text highlighted even with select-all-on-focus turned on. The
 * first test calls the focus handlers directly on a free-standing editor. The second places the
 * editor and a second focusable component in a desktop window and moves real keyboard focus
 * between them.
 */
#include "gui/widgets/BetterTextEditor.h"

#include "tests/gui/widgets/widget_test_support.h"

using namespace widget_test;

namespace
{
// Counts the focus-loss calls the editor makes; each test checks this count.
struct FocusListener : juce::TextEditor::Listener
{
    void textEditorFocusLost (juce::TextEditor&) override { ++focusLost; }
    int focusLost = 0;
};

}   // namespace

// The focus handlers as JUCE calls them, for each kind of focus change.
TEST (BetterTextEditor, GainingFocusIsReportedAsAFocusLossAndSelectsNothing)
{
    struct Case
    {
        juce::Component::FocusChangeType cause;
        bool gained;
    };

    // A click gain, a tab gain and a click loss; each must produce exactly one posted focus-loss
    // call.
    for (const auto& c : { Case { juce::Component::focusChangedByMouseClick, true },
                           Case { juce::Component::focusChangedByTabKey, true },
                           Case { juce::Component::focusChangedByMouseClick, false } })
    {
        BetterTextEditor editor;
        FocusListener listener;
        editor.setSize (200, 24);
        editor.setText ("Preset name", false);
        // Select-all is on, so an empty highlight after a gain shows that the editor overrides it.
        editor.setSelectAllWhenFocused (true);
        editor.addListener (&listener);

        if (c.gained)
            editor.focusGained (c.cause);
        else
            editor.focusLost (c.cause);

        EXPECT_EQ (listener.focusLost, 0);   // posted, not called at once
        pumpMessages (50);
        EXPECT_EQ (listener.focusLost, 1);
        EXPECT_TRUE (editor.getHighlightedRegion().isEmpty());
        // The listener was declared after the editor and is destroyed first, so it is removed
        // before the editor could still hold it.
        editor.removeListener (&listener);
    }
}

TEST (BetterTextEditor, ClickingIntoTheFieldAndLeavingItBothReportAFocusLoss)
{
    juce::Component window, other;
    BetterTextEditor editor;
    FocusListener listener;
    window.setSize (300, 60);
    editor.setBounds (10, 10, 200, 24);
    other.setBounds (220, 10, 60, 24);
    other.setWantsKeyboardFocus (true);
    window.addAndMakeVisible (editor);
    window.addAndMakeVisible (other);
    // Shown on the desktop so that the grabs below move real keyboard focus; the pump lets the
    // window settle first.
    window.addToDesktop (0);
    window.setVisible (true);
    editor.setText ("Preset name", false);
    editor.setSelectAllWhenFocused (true);
    editor.addListener (&listener);
    pumpMessages (100);

    editor.grabKeyboardFocus();
    // ASSERT stops the test here, so the second wait never runs if the first posted loss never
    // arrived.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return listener.focusLost == 1; }));
    EXPECT_TRUE (editor.hasKeyboardFocus (false));
    EXPECT_TRUE (editor.getHighlightedRegion().isEmpty());

    other.grabKeyboardFocus();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return listener.focusLost == 2; }));

    editor.removeListener (&listener);
    window.removeFromDesktop();
}
