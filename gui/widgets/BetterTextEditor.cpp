/*
 * Turns off mouse-activity repaints and sends both gaining and losing focus through TextEditor's
 * focus-lost handling.
 */
#include "gui/widgets/BetterTextEditor.h"

BetterTextEditor::BetterTextEditor() { setRepaintsOnMouseActivity (false); }

void BetterTextEditor::focusGained (FocusChangeType cause) { juce::TextEditor::focusLost (cause); }

void BetterTextEditor::focusLost (FocusChangeType cause) { juce::TextEditor::focusLost (cause); }
