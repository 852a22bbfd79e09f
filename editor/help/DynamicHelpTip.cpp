#include "editor/help/DynamicHelpTip.h"

#include "gui/text/SharedTypefaces.h"

namespace
{
// How far a rectangle on the screen moves to lie within the displays it reaches into, the
// last of them having the last word; not at all when it reaches into none.
juce::Point<int> nudgeOntoDisplays (juce::Rectangle<int> onScreen)
{
    int dx = 0, dy = 0;

    for (auto& display : juce::Desktop::getInstance().getDisplays().displays)
    {
        const auto area = display.userArea;

        if (! area.intersects (onScreen))
            continue;

        if (onScreen.getY() < area.getY())
            dy = area.getY() - onScreen.getY();
        else if (onScreen.getBottom() > area.getBottom())
            dy = area.getBottom() - onScreen.getBottom();

        if (onScreen.getX() < area.getX())
            dx = area.getX() - onScreen.getX();
        else if (onScreen.getRight() > area.getRight())
            dx = area.getRight() - onScreen.getRight();
    }

    return { dx, dy };
}

// How far a rectangle on the screen moves to lie within every display it reaches into,
// along each axis where one move does that (monitors of different sizes leave corners
// that none of them shows); along an axis where none does, as nudgeOntoDisplays moves it.
juce::Point<int> nudgeIntoEveryDisplayReached (juce::Rectangle<int> onScreen)
{
    auto lowX = std::numeric_limits<int>::min(), highX = std::numeric_limits<int>::max();
    auto lowY = lowX, highY = highX;

    for (auto& display : juce::Desktop::getInstance().getDisplays().displays)
    {
        const auto area = display.userArea;

        if (! area.intersects (onScreen))
            continue;

        lowX = juce::jmax (lowX, area.getX() - onScreen.getX());
        highX = juce::jmin (highX, area.getRight() - onScreen.getRight());
        lowY = juce::jmax (lowY, area.getY() - onScreen.getY());
        highY = juce::jmin (highY, area.getBottom() - onScreen.getBottom());
    }

    const auto fallback = nudgeOntoDisplays (onScreen);
    return { lowX <= highX ? juce::jlimit (lowX, highX, 0) : fallback.x,
             lowY <= highY ? juce::jlimit (lowY, highY, 0) : fallback.y };
}
}   // namespace

DynamicHelpTip::DynamicHelpTip()
{
    textEditor.setLookAndFeel (&textLook);
    textEditor.setMultiLine (true, true);
    textEditor.setReadOnly (true);
    textEditor.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (textEditor);
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
}

DynamicHelpTip::~DynamicHelpTip() { textEditor.setLookAndFeel (nullptr); }

int DynamicHelpTip::chooseSide() const
{
    if (side != -1 || reference == nullptr)
        return side;

    // Controls near the window's left or right edge get their tip towards that edge's
    // inside; the others above when in the lower half, below when in the upper half.
    const auto* top = reference->getTopLevelComponent();
    const int x = top->getX(), y = top->getY(), w = top->getWidth(), h = top->getHeight();
    const int tx = targetArea.getX(), ty = targetArea.getY();

    if (tx < (int) (w * 0.18f) || tx > (int) (w * 0.82f))
        return tx < x + w / 2 ? 1 : 3;

    return ty < y + h / 2 ? 2 : 0;
}

juce::Rectangle<int> DynamicHelpTip::placeOnSide (int placement, int w, int h) const
{
    const int gap = scaled (14.0f);
    const int tx = targetArea.getX(), ty = targetArea.getY();
    const int tw = targetArea.getWidth(), th = targetArea.getHeight();

    switch (placement)
    {
        case 0:
            return { tx + tw / 2 - w / 2, ty + th + gap, w, h };
        case 1:
            return { tx - gap - w, ty + th / 2 - h / 2, w, h };
        case 2:
            return { tx + tw / 2 - w / 2, ty - gap - h + 1, w, h };
        case 3:
            return { tx + tw + gap, ty + th / 2 - h / 2, w, h };
        case 4:
            return { tx + tw / 2 - w / 2, ty + th / 2 + gap, w, h };
        default:
            return { 0, 0, w, h };
    }
}

juce::Rectangle<int> DynamicHelpTip::computeBounds()
{
    const int pad = scaled (9.0f);
    const int w = juce::jmax (scaled (180.0f), juce::jmin (scaled ((float) maxWidth), textEditor.getWidth() + 2 * pad));
    const int h = textEditor.getHeight() + getHeightAroundText();

    textEditor.setIndents (0, 0);
    textEditor.setTopLeftPosition (pad + scaled (14.0f) - framelessShift(),
                                   scaled (14.0f) + scaled (20.0f) + scaled (18.0f) - framelessShift());

    const int placement = chooseSide();
    auto bubble = placeOnSide (placement, w, h);

    if (reference == nullptr)
        return bubble;

    const auto onScreen = reference->localAreaToGlobal (bubble);
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto userAreas = displays.getRectangleList (true);

    if (userAreas.containsRectangle (onScreen))
    {
        arrowOffset = {};
        return bubble;
    }

    bool fitsVertically = true, fitsHorizontally = true;

    for (auto& display : displays.displays)
    {
        const auto area = display.userArea;
        fitsVertically = fitsVertically && onScreen.getY() >= area.getY() && onScreen.getBottom() <= area.getBottom();
        fitsHorizontally = fitsHorizontally && onScreen.getX() >= area.getX() && onScreen.getRight() <= area.getRight();
    }

    const auto nudge = nudgeOntoDisplays (onScreen);
    const int dx = nudge.x, dy = nudge.y;
    arrowOffset = nudge;

    // A tip that does not fit goes to the other side of its control where that helps,
    // and slides along the edge where it does not, so it still points at the control.
    int flipped = placement;
    int moveX = 0, moveY = 0;

    if (! fitsHorizontally)
    {
        if (placement == 0 || placement == 2)
            moveX = dx;
        else if (placement == 1)
            flipped = 3;
        else if (placement == 3)
            flipped = 1;
    }

    if (! fitsVertically)
    {
        if (flipped == 0)
            flipped = 2;
        else if (flipped == 2)
            flipped = 0;
        else if (flipped == 1 || flipped == 3)
            moveY = dy;
    }

    // A flipped bubble slides along the other axis as it lies after the flip: before it,
    // it may have lain wholly beyond the screen's edge, in no display to slide onto. Where
    // it then reaches across two monitors, it slides to where both show it. The
    // arrow keeps pointing straight at the control along the flipped axis; only the
    // nudge along the other axis remains as the arrow's offset.
    if (flipped != placement)
    {
        const auto flippedNudge =
            nudgeIntoEveryDisplayReached (reference->localAreaToGlobal (placeOnSide (flipped, w, h)));

        if (flipped == 1 || flipped == 3)
            moveY = fitsVertically ? 0 : flippedNudge.y;
        else
            moveX = fitsHorizontally ? 0 : flippedNudge.x;

        arrowOffset = { moveX, moveY };
    }

    return placeOnSide (flipped, w, h).translated (moveX, moveY);
}

void DynamicHelpTip::paint (juce::Graphics& g)
{
    if (seeThrough)
        paintFrame (g);
    else
        paintBubbleAlone (g);

    const int shift = framelessShift();
    g.setColour (juce::Colours::black);
    g.setFont (getSemiBoldFont ((float) scaled (16.0f)));
    g.drawText (title, scaled (24.0f) - shift, scaled (22.0f) - shift, getWidth() - 2 * (scaled (23.0f) - shift),
                scaled (20.0f), juce::Justification::centredLeft, true);
}

void DynamicHelpTip::paintBubbleAlone (juce::Graphics& g)
{
    // Square corners and an edge in the shadow's tone: nothing of the window is left
    // for the desktop to show through.
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colour (0x30000000));
    g.drawRect (getLocalBounds());
}

void DynamicHelpTip::paintFrame (juce::Graphics& g)
{
    // The bubble lies inside the frame, which grows with the scale as the gap between
    // the bubble and its control does: the arrow crosses the frame to the control.
    const int width = getWidth(), height = getHeight(), frameWidth = getFrameWidth();
    const int bodyW = juce::jmax (0, width - 2 * frameWidth), bodyH = juce::jmax (0, height - 2 * frameWidth);
    const auto inset = (float) frameWidth;
    const auto ox = (float) arrowOffset.x, oy = (float) arrowOffset.y;
    const float a = (float) (scaled (8.0f) / 2);
    const float fw = (float) width, fh = (float) height;

    juce::Path path;

    if (reference != nullptr)
    {
        const auto target = reference->localAreaToGlobal (targetArea).getCentre();
        const auto bounds = getScreenBounds();

        if (target.x >= bounds.getX() && target.x <= bounds.getRight())
        {
            if (target.y < bounds.getCentreY())
                path.addTriangle (fw / 2 - a - ox, inset, fw / 2 + a - ox, inset, fw / 2 - ox, 0.0f);
            else
                path.addTriangle (fw / 2 - a - ox, (float) bodyH + inset, fw / 2 + a - ox, (float) bodyH + inset,
                                  fw / 2 - ox, fh);
        }
        else if (target.x < bounds.getCentreX())
            path.addTriangle (inset, fh / 2 - a - oy, inset, fh / 2 + a - oy, 0.0f, fh / 2 - oy);
        else
            path.addTriangle ((float) bodyW + inset, fh / 2 - a - oy, (float) bodyW + inset, fh / 2 + a - oy, fw,
                              fh / 2 - oy);
    }

    path.addRoundedRectangle (inset, inset, (float) bodyW, (float) bodyH, (float) scaled (4.0f));

    // A soft shadow: darker just above and beside the bubble, lighter further below.
    const auto r = [] (float v) { return (float) std::floor (v + 0.5f); };
    g.setColour (juce::Colour (0x30000000));
    for (auto [x, y] : { std::pair { 0.0f, r (-scale) }, { r (-scale), 0.0f }, { r (scale), 0.0f } })
        g.fillPath (path, juce::AffineTransform::translation (x, y));

    g.setColour (juce::Colour (0x15000000));
    for (auto [x, y] :
         { std::pair { 0.0f, r (scale) }, { r (scale), r (scale) }, { r (2.0f * scale), r (2.0f * scale) } })
        g.fillPath (path, juce::AffineTransform::translation (x, y));

    g.setColour (juce::Colours::white);
    g.fillPath (path);
}
