#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A text editor that treats gaining keyboard focus like losing it: clicking into the
    field never selects its text, and listeners hear textEditorFocusLost both when the
    field gains and when it loses focus (posted, so it arrives asynchronously). The
    overlays use that to check a typed name as soon as the user returns to it. */
class BetterTextEditor : public juce::TextEditor
{
public:
    BetterTextEditor();

    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BetterTextEditor)
};
