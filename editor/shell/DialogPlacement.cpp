/*
 * follow() moves the listener from the old window to the new one and places the new one. After
 * that, each resize of it calls place() again. placeOnScreen() centres on the editor and then
 * clamps into the monitor's user area less the margin.
 */
#include "editor/shell/DialogPlacement.h"

namespace
{
// JUCE's own windows keep this far from the edges of a monitor's user area.
constexpr int screenMargin = 12;
}

DialogPlacement::DialogPlacement (juce::Component& editorToCentreOn) : editor (editorToCentreOn) {}

// Stops listening so the window never calls back into a destroyed placement.
DialogPlacement::~DialogPlacement() { follow (nullptr); }

void DialogPlacement::follow (juce::Component* window)
{
    if (followed != nullptr)
        followed->removeComponentListener (this);

    followed = window;

    if (window == nullptr)
        return;

    place();
    window->addComponentListener (this);
}

juce::Rectangle<int> DialogPlacement::placeOnScreen (juce::Point<int> size, juce::Rectangle<int> centredOn)
{
    auto bounds = juce::Rectangle<int> (size.x, size.y).withCentre (centredOn.getCentre());
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (centredOn);

    // With no display found, the window stays centred and unclamped.
    if (display == nullptr)
        return bounds;

    const auto area = display->userArea.reduced (screenMargin);
    // The upper limit never drops below the area's left edge. For example, with the area 12..1908
    // and a window 400 wide at x 1700, the window clamps to x 1508. A window wider than the area
    // gets the area's left edge.
    const auto x =
        juce::jlimit (area.getX(), juce::jmax (area.getX(), area.getRight() - bounds.getWidth()), bounds.getX());
    const auto y =
        juce::jlimit (area.getY(), juce::jmax (area.getY(), area.getBottom() - bounds.getHeight()), bounds.getY());
    return bounds.withPosition (x, y);
}

void DialogPlacement::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // Moving the window does not bring it here again: only its size changes.
    if (! wasResized || &component != followed.getComponent())
        return;

    // place() keeps the size, so its own setBounds arrives here with wasResized false and returns
    // without looping.
    place();
    component.repaint();
}

juce::Rectangle<int> DialogPlacement::placeFor (juce::Point<int> size) const
{
    return placeOnScreen (size, editor.getScreenBounds());
}

void DialogPlacement::place() { followed->setBounds (placeFor ({ followed->getWidth(), followed->getHeight() })); }
