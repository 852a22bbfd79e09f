#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Keeps the editor's dialog window where the editor puts it: centred on the editor,
// moved as little as needed to lie wholly inside the user area of its monitor (less the
// margin JUCE's own windows keep). It places the window when it starts to follow it and
// again whenever the window's size changes (a new interface scale, whichever way it
// came), and then repaints the window whole: the window grows where it stands, and only
// part of it would be drawn again.
class DialogPlacement : private juce::ComponentListener
{
public:
    explicit DialogPlacement (juce::Component& editorToCentreOn);
    ~DialogPlacement() override;

    // Places the window now and follows its size from then on; null follows none.
    void follow (juce::Component* window);

    // Where a window of that size goes for the editor now.
    juce::Rectangle<int> placeFor (juce::Point<int> size) const;

    // Where a window of that size goes, for an editor with those screen bounds. A window
    // larger than the user area keeps its top-left corner, and so its title bar, on it.
    static juce::Rectangle<int> placeOnScreen (juce::Point<int> size, juce::Rectangle<int> centredOn);

private:
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void place();

    juce::Component& editor;
    juce::Component::SafePointer<juce::Component> followed;

    JUCE_DECLARE_NON_COPYABLE (DialogPlacement)
};
