#include "gui/widgets/BetterTextEditor.h"

#include "tests/gui/widgets/widget_test_support.h"

using namespace widget_test;

namespace
{
struct FocusListener : juce::TextEditor::Listener
{
    void textEditorFocusLost (juce::TextEditor&) override { ++focusLost; }
    int focusLost = 0;
};

}   // namespace

// The virtual display has no window manager, so the editor cannot take real keyboard
// focus there; JUCE's focus handlers are called as a focus change calls them.
TEST (BetterTextEditor, GainingFocusIsReportedAsAFocusLossAndSelectsNothing)
{
    struct Case
    {
        juce::Component::FocusChangeType cause;
        bool gained;
    };

    for (const auto& c : { Case { juce::Component::focusChangedByMouseClick, true },
                           Case { juce::Component::focusChangedByTabKey, true },
                           Case { juce::Component::focusChangedByMouseClick, false } })
    {
        BetterTextEditor editor;
        FocusListener listener;
        editor.setSize (200, 24);
        editor.setText ("Preset name", false);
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
        editor.removeListener (&listener);
    }
}
