/*
 * Runs every GUI test binary and gives its tests painting, pixel, input and message-loop helpers.
 * main installs a logger that turns JUCE assertion and leak reports into test failures, then runs
 * the tests inside a GUI initialiser. Helpers paint components into software images and measure
 * the drawn "ink" by scanning pixels. Mouse events are built by hand and handed straight to a
 * component's handlers, bypassing the desktop. ToleratedAssertion adds and removes locations in
 * the logger's list of reports it ignores, which is shared across threads under a spin lock.
 */
#include "tests/gui/support/GuiTestSupport.h"

#include "tests/gui/support/WindowManagerAtoms.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <iostream>

namespace
{
/** Turns JUCE's assertion reports (the leak detector's included) into failures of
    the running test; a report outside every test (at shut-down, say) ends the
    process with an error. */
class FailingLogger final : public juce::Logger
{
public:
    // Every message is printed, but only assertion and leak reports are judged. A report inside a
    // running test fails that test. One after main has its result ends the process at once. One in
    // between, during start-up or the initialiser's shut-down, is counted, and main turns the
    // count into a failing exit code.
    void logMessage (const juce::String& message) override
    {
        std::cerr << message << std::endl;

        if (! message.contains ("JUCE Assertion failure") && ! message.contains ("Leaked objects"))
            return;

        if (isTolerated (message))
            return;

        if (testing::UnitTest::GetInstance()->current_test_info() != nullptr)
        {
            ADD_FAILURE() << message;
            return;
        }

        // Once main has returned, a report from a static destructor can no longer change the exit
        // code, so the process stops here with a failure.
        if (testsFinished.load())
            std::_Exit (EXIT_FAILURE);

        ++failuresOutsideTests;
    }

    // Locked because reports, and so the list's readers, can run on any thread.
    void tolerate (const juce::String& location)
    {
        const juce::SpinLock::ScopedLockType lock (toleratedLock);
        tolerated.add (location);
    }

    void stopTolerating (const juce::String& location)
    {
        const juce::SpinLock::ScopedLockType lock (toleratedLock);
        tolerated.removeString (location);
    }

    // Written by main and read by logMessage, possibly on another thread, hence atomic.
    std::atomic<bool> testsFinished { false };
    std::atomic<int> failuresOutsideTests { 0 };

private:
    // Reports come from any thread (a plug-in's own message thread, say).
    bool isTolerated (const juce::String& message)
    {
        const juce::SpinLock::ScopedLockType lock (toleratedLock);

        // The space before the location anchors the match: location
        // "juce_VST3PluginFormat.cpp:3635" matches a report ending "...
        // juce_VST3PluginFormat.cpp:3635" but not one ending ":36350" or
        // "xjuce_VST3PluginFormat.cpp:3635".
        for (const auto& location : tolerated)
            if (message.endsWith (" " + location))
                return true;

        return false;
    }

    juce::SpinLock toleratedLock;
    juce::StringArray tolerated;
};

// Allocated and never deleted so it still exists when leak detectors report from static
// destructors.
FailingLogger& failingLogger()
{
    // Never destroyed: the leak detectors report from static destructors.
    static auto* logger = new FailingLogger();
    return *logger;
}

template <typename Visit>
void forEachPixel (const juce::Image& image, juce::Rectangle<int> area, Visit&& visit)
{
    // Clipping the area to the image means an area partly outside visits only the pixels inside,
    // and an area wholly outside visits none.
    area = area.getIntersection (image.getBounds());
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            visit (x, y, pixels.getPixelColour (x, y));
}

}

int main (int argc, char** argv)
{
    auto& logger = failingLogger();
    juce::Logger::setCurrentLogger (&logger);
    testing::InitGoogleTest (&argc, argv);
    // Alert boxes and dialogs go on the desktop of a display without a window manager.
    makeWindowManagerAtoms();

    int result = 0;
    {
        // Scoped so the initialiser shuts down before testsFinished is set; reports made during
        // that shut-down are still counted into the exit code.
        const juce::ScopedJuceInitialiser_GUI gui;
        result = RUN_ALL_TESTS();
    }

    logger.testsFinished = true;
    // The run fails when any test failed or any report came outside a test.
    return result != 0 || logger.failuresOutsideTests.load() > 0 ? EXIT_FAILURE : EXIT_SUCCESS;
}

namespace GuiTestSupport
{
juce::Image paintComponent (juce::Component& component, float scale)
{
    // Rounded to the nearest pixel: a 33-pixel-wide component at scale 1.25 gives 41.25, so the
    // image is 41 wide.
    const auto width = juce::roundToInt ((float) component.getWidth() * scale);
    const auto height = juce::roundToInt ((float) component.getHeight() * scale);
    return paintImage (width, height,
                       [&] (juce::Graphics& g)
                       {
                           // The scale lets the component paint in its own coordinates. The true
                           // argument makes JUCE ignore the component's alpha level.
                           g.addTransform (juce::AffineTransform::scale (scale));
                           component.paintEntireComponent (g, true);
                       });
}

juce::Image paintImage (int width, int height, const std::function<void (juce::Graphics&)>& painter,
                        juce::Colour background)
{
    // Each side is at least 1, so a zero or negative size still gives a 1×1 image. The image
    // starts cleared to transparent.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);

    // A transparent background needs no fill because the image is already cleared.
    if (! background.isTransparent())
        g.fillAll (background);

    painter (g);
    return image;
}

bool saveImage (const juce::Image& image, const juce::File& file)
{
    // FileOutputStream writes after an existing file's contents, so the old file goes first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

juce::Colour pixelAt (const juce::Image& image, int x, int y)
{
    // A probe outside the image gives transparent black instead of reading out of range.
    if (! image.getBounds().contains (x, y))
        return juce::Colours::transparentBlack;

    return image.getPixelAt (x, y);
}

bool coloursMatch (juce::Colour a, juce::Colour b, int tolerance)
{
    // Alpha counts too. With tolerance 8, red 100 matches 108 but not 109.
    return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
           && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
           && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance
           && std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= tolerance;
}

int countPixels (const juce::Image& image, juce::Rectangle<int> area,
                 const std::function<bool (juce::Colour)>& predicate)
{
    int count = 0;
    forEachPixel (image, area, [&] (int, int, juce::Colour colour) { count += predicate (colour) ? 1 : 0; });
    return count;
}

juce::Rectangle<int> inkBounds (const juce::Image& image, const std::function<bool (juce::Colour)>& isInk)
{
    // The extremes start beyond any pixel, so the first ink pixel sets all four. If right is still
    // -1 afterwards, no pixel was ink.
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;

    forEachPixel (image, image.getBounds(),
                  [&] (int x, int y, juce::Colour colour)
                  {
                      if (! isInk (colour))
                          return;

                      left = juce::jmin (left, x);
                      top = juce::jmin (top, y);
                      right = juce::jmax (right, x);
                      bottom = juce::jmax (bottom, y);
                  });

    if (right < 0)
        return {};

    // The limits are inclusive: ink in columns 3 to 7 gives x 3 and width 5.
    return { left, top, right - left + 1, bottom - top + 1 };
}

juce::Rectangle<int> inkBoundsByAlpha (const juce::Image& image, juce::uint8 minimumAlpha)
{
    return inkBounds (image, [minimumAlpha] (juce::Colour c) { return c.getAlpha() >= minimumAlpha; });
}

juce::Rectangle<int> inkBoundsAgainst (const juce::Image& image, juce::Colour background, int tolerance)
{
    return inkBounds (image,
                      [background, tolerance] (juce::Colour c) { return ! coloursMatch (c, background, tolerance); });
}

juce::Point<float> inkCentre (juce::Rectangle<int> ink)
{
    // For ink at x 3 with width 5, the centre x is 5.5.
    return { (float) ink.getX() + (float) ink.getWidth() * 0.5f, (float) ink.getY() + (float) ink.getHeight() * 0.5f };
}

juce::MouseEvent makeMouseEvent (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers,
                                 int numberOfClicks, juce::Point<float> mouseDownPosition, bool wasDragged)
{
    // {-1, -1} means no mouse-down position was given, so the event's own position stands in; a
    // real mouse-down at exactly (-1, -1) cannot be passed.
    if (mouseDownPosition == juce::Point<float> { -1.0f, -1.0f })
        mouseDownPosition = position;

    const auto now = juce::Time::getCurrentTime();
    // The event and mouse-down times are both now. The component is both the event's component and
    // its originator, and the main mouse source carries it.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, mouseDownPosition, now,
                             numberOfClicks, wasDragged);
}

void sendMouseDown (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers,
                    int numberOfClicks)
{
    component.mouseDown (makeMouseEvent (component, position, modifiers, numberOfClicks));
}

void sendMouseDrag (juce::Component& component, juce::Point<float> from, juce::Point<float> to,
                    juce::ModifierKeys modifiers)
{
    const auto delta = to - from;
    // The step count is the longer axis's distance, rounded and at least 1. From (0, 0) to (10, 4)
    // gives 10 steps of (1, 0.4); a zero-length drag gives one event at the target.
    const auto steps = juce::jmax (1, juce::roundToInt (juce::jmax (std::abs (delta.x), std::abs (delta.y))));

    for (int i = 1; i <= steps; ++i)
    {
        // The last step, i == steps, lands exactly on the target. Every event keeps the start as
        // its mouse-down position and is marked as dragged.
        const auto position = from + delta * ((float) i / (float) steps);
        component.mouseDrag (makeMouseEvent (component, position, modifiers, 1, from, true));
    }
}

// The release counts as dragged exactly when it happens away from the mouse-down position.
void sendMouseUp (juce::Component& component, juce::Point<float> position, juce::Point<float> mouseDownPosition,
                  juce::ModifierKeys modifiers, int numberOfClicks)
{
    // On release JUCE reports the button that was let go in the event's modifiers.
    component.mouseUp (makeMouseEvent (component, position, modifiers, numberOfClicks, mouseDownPosition,
                                       position != mouseDownPosition));
}

void sendClick (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers,
                int numberOfClicks)
{
    sendMouseDown (component, position, modifiers, numberOfClicks);
    sendMouseUp (component, position, position, modifiers, numberOfClicks);

    // A double click gets mouseDoubleClick only after its second down and up have carried a click
    // count of 2; no other count triggers it.
    if (numberOfClicks == 2)
        component.mouseDoubleClick (makeMouseEvent (component, position, modifiers, 2));
}

void sendMouseMove (juce::Component& component, juce::Point<float> position)
{
    // A move carries no modifiers, so no button is held.
    component.mouseMove (makeMouseEvent (component, position, {}));
}

void sendWheel (juce::Component& component, juce::Point<float> position, float deltaY, juce::ModifierKeys modifiers,
                float deltaX)
{
    // Every flag is set explicitly, giving a plain, unreversed, non-smooth notch; the event has a
    // click count of 0.
    juce::MouseWheelDetails wheel;
    wheel.deltaX = deltaX;
    wheel.deltaY = deltaY;
    wheel.isReversed = false;
    wheel.isSmooth = false;
    wheel.isInertial = false;
    component.mouseWheelMove (makeMouseEvent (component, position, modifiers, 0), wheel);
}

juce::Component* frontWindowOtherThan (const juce::Component& window)
{
    auto& desktop = juce::Desktop::getInstance();
    // The search runs from the last desktop index down and returns the first component that is not
    // the given window and is showing.
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* other = desktop.getComponent (i); other != &window && other->isShowing())
            return other;
    return nullptr;
}

bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    // A negative timeout counts as 0. At the deadline the condition is tested once more, so a
    // change from the last dispatch slice still counts.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMilliseconds);

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return condition();

        // Messages are dispatched in 5 ms slices, so the condition is tested about every 5 ms.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

void pumpMessages (int milliseconds)
{
    // At least one millisecond, so a zero or negative time still dispatches once.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (juce::jmax (1, milliseconds));
}
}

namespace GuiTestSupport
{
int countVisibleTooltipWindows()
{
    int count = 0;
    auto& desktop = juce::Desktop::getInstance();
    // Only TooltipWindow components on the desktop count, and only the visible ones.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<juce::TooltipWindow*> (desktop.getComponent (i)))
            count += window->isVisible() ? 1 : 0;
    return count;
}

// The location stays tolerated from construction until the destructor removes it.
ToleratedAssertion::ToleratedAssertion (const juce::String& sourceLocation) : location (sourceLocation)
{
    failingLogger().tolerate (location);
}

ToleratedAssertion::~ToleratedAssertion() { failingLogger().stopTolerating (location); }
}
