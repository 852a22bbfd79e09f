#pragma once

#include "gui/looks/LfBubbleTextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The help bubble: a headline, a wrapped description and an arrow towards the control
// it explains. It lives in a window of its own so it may reach beyond the editor, and
// it moves to the other side of its control rather than leave the screen. The arrow and
// the soft shadow lie in a see-through frame around the bubble, which only a desktop
// that composites its windows shows as such: elsewhere (X11 without a compositor) the
// frame would be a black band, so there the window is the bubble alone.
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

    // How far the window reaches past the bubble on each side: the frame that holds the
    // arrow and the shadow, none where the window cannot be see-through.
    int getFrameWidth() const noexcept { return seeThrough ? (int) (scale * 14.5f) : 0; }

    juce::Point<int> arrowOffset;
    LfBubbleTextEditor textLook;
    juce::TextEditor textEditor;
    juce::String title;
    int side = -1;
    juce::Rectangle<int> targetArea;
    int maxWidth = 300;
    juce::Component* reference = nullptr;
    float scale = 1.0f;
    // Whether the window may have see-through parts (read from the desktop when made).
    bool seeThrough = juce::Desktop::canUseSemiTransparentWindows();

private:
    int scaled (float v) const noexcept { return (int) std::floor (v * scale + 0.5f); }
    // How far the bubble's contents move up and left when the window has no frame.
    int framelessShift() const noexcept { return seeThrough ? 0 : scaled (14.0f); }
    void paintFrame (juce::Graphics& g);
    void paintBubbleAlone (juce::Graphics& g);
    int chooseSide() const;
    juce::Rectangle<int> placeOnSide (int placement, int w, int h) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicHelpTip)
};
