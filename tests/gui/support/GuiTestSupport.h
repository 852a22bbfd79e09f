#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Helpers of the GUI test binaries. Every GUI test binary is linked with
    GuiTestSupport.cpp, whose main runs the tests inside a ScopedJuceInitialiser_GUI
    and installs a logger that fails the running test on a JUCE assertion failure or
    a leaked-object report (outside a test the process exits with an error). */
namespace GuiTestSupport
{
//==============================================================================
// Painting

/** Paints the component (and its children) into a new ARGB image of its size
    times the scale. */
juce::Image paintComponent (juce::Component& component, float scale = 1.0f);

/** Paints with the given function into a new ARGB image, transparent or filled
    with the background first. */
juce::Image paintImage (int width, int height, const std::function<void (juce::Graphics&)>& painter,
                        juce::Colour background = juce::Colours::transparentBlack);

/** Writes the image as PNG (for looking at a failing test's output). */
bool saveImage (const juce::Image& image, const juce::File& file);

//==============================================================================
// Pixel probes

/** The pixel at (x, y); transparent black outside the image. */
juce::Colour pixelAt (const juce::Image& image, int x, int y);

/** True when every channel of the two colours differs by at most the tolerance. */
bool coloursMatch (juce::Colour a, juce::Colour b, int tolerance = 8);

/** How many pixels of the area satisfy the predicate. */
int countPixels (const juce::Image& image, juce::Rectangle<int> area,
                 const std::function<bool (juce::Colour)>& predicate);

/** The smallest rectangle holding every pixel that satisfies the predicate (empty
    when none does). */
juce::Rectangle<int> inkBounds (const juce::Image& image, const std::function<bool (juce::Colour)>& isInk);

/** Ink = pixels with at least this alpha (for drawings on a transparent image). */
juce::Rectangle<int> inkBoundsByAlpha (const juce::Image& image, juce::uint8 minimumAlpha = 64);

/** Ink = pixels that differ from the background by more than the tolerance. */
juce::Rectangle<int> inkBoundsAgainst (const juce::Image& image, juce::Colour background, int tolerance = 24);

/** The centre of the ink's bounding box. */
juce::Point<float> inkCentre (juce::Rectangle<int> ink);

//==============================================================================
// Synthetic input, delivered straight to the component's handlers

juce::MouseEvent makeMouseEvent (juce::Component& component, juce::Point<float> position,
                                 juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier,
                                 int numberOfClicks = 1, juce::Point<float> mouseDownPosition = { -1.0f, -1.0f },
                                 bool wasDragged = false);

void sendMouseDown (juce::Component& component, juce::Point<float> position,
                    juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier, int numberOfClicks = 1);

/** A drag from the mouse-down position to the position, in steps of at most one pixel
    along the longer axis, as a real pointer delivers it. */
void sendMouseDrag (juce::Component& component, juce::Point<float> from, juce::Point<float> to,
                    juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier);

void sendMouseUp (juce::Component& component, juce::Point<float> position, juce::Point<float> mouseDownPosition,
                  juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier, int numberOfClicks = 1);

/** Down and up at one position (numberOfClicks 2 makes the second click of a
    double click, followed by mouseDoubleClick). */
void sendClick (juce::Component& component, juce::Point<float> position,
                juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier, int numberOfClicks = 1);

void sendMouseMove (juce::Component& component, juce::Point<float> position);

/** One wheel event; deltaY 1.0 is a large upward turn, mice send about 0.1 a notch. */
void sendWheel (juce::Component& component, juce::Point<float> position, float deltaY,
                juce::ModifierKeys modifiers = {}, float deltaX = 0.0f);

//==============================================================================
// Desktop windows

/** The most recently shown desktop window that shows now, other than the given one
    (an open popup menu, alert, tooltip or dialog); null when there is none. A popup
    menu's children are its items in menu order, separators and headers included. */
juce::Component* frontWindowOtherThan (const juce::Component& window);

//==============================================================================
// Message loop

/** Dispatches messages until the condition holds or the deadline passes; returns
    whether the condition held. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 2000);

/** Dispatches messages for the given time (posted callbacks, timers, async updates). */
void pumpMessages (int milliseconds = 50);

/** JUCE tooltip windows on the desktop showing a tip, whichever editor made them. */
int countVisibleTooltipWindows();

//==============================================================================
// Assertions

/** While it lives, an assertion report naming exactly this source location (for
    example "juce_VST3PluginFormat.cpp:3635") is printed but fails no test. Only for
    reports whose cause lies outside the code under test, with the reason beside it. */
class ToleratedAssertion
{
public:
    explicit ToleratedAssertion (const juce::String& sourceLocation);
    ~ToleratedAssertion();

    ToleratedAssertion (const ToleratedAssertion&) = delete;
    ToleratedAssertion& operator= (const ToleratedAssertion&) = delete;

private:
    juce::String location;
};
}
