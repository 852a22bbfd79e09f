#pragma once

#include "gui/looks/LfBubbleTextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The help bubble: a headline, a wrapped description and an arrow towards the control
// it explains. It lives in a window of its own so it may reach beyond the editor, and
// it moves to the other side of its control rather than leave the screen.
class DynamicHelpTip : public juce::Component
{
public:
    DynamicHelpTip();
    ~DynamicHelpTip() override;

    // The bubble without its frame, relative to the reference component; also places
    // the text inside the tip and records how far the bubble had to move on screen.
    juce::Rectangle<int> computeBounds();

    void paint (juce::Graphics& g) override;

    // What the bubble adds to its text's height: the padding and the headline.
    int getHeightAroundText() const noexcept { return 3 * scaled (9.0f) + scaled (20.0f); }

    juce::Point<int> arrowOffset;
    LfBubbleTextEditor textLook;
    juce::TextEditor textEditor;
    juce::String title;
    int side = -1;
    juce::Rectangle<int> targetArea;
    int maxWidth = 300;
    juce::Component* reference = nullptr;
    float scale = 1.0f;

private:
    int scaled (float v) const noexcept { return (int) std::floor (v * scale + 0.5f); }
    int chooseSide() const;
    juce::Rectangle<int> placeOnSide (int placement, int w, int h) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicHelpTip)
};
