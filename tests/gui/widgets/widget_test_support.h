#pragma once

// Shared set-up of the widget tests: JUCE's GUI runtime, synthetic mouse and wheel
// events, painting a component into an image, and a real ParamController holding a
// few parameters of the kinds the widgets must handle.

#include "params/ParamController.h"
#include "params/ParameterTypes.h"
#include "params/SharedSettings.h"

#include "tests/support/FreshHomeTest.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace widget_test
{
using juce::ModifierKeys;

inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> position, ModifierKeys mods = {},
                                 juce::Point<float> downPosition = {}, int clicks = 1, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now,
             downPosition, now, clicks, dragged };
}

// An event as seen by eventComponent after originalComponent first received it.
inline juce::MouseEvent passedUp (juce::Component& original, juce::Component& eventComponent)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), {}, {}, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &eventComponent, &original, now, {}, now, 0, false };
}

inline juce::MouseWheelDetails wheel (float deltaY, bool smooth = false, bool reversed = false, float deltaX = 0.0f)
{
    juce::MouseWheelDetails details {};
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    details.isReversed = reversed;
    details.isSmooth = smooth;
    details.isInertial = false;
    return details;
}

// A vertical press-drag-release, the drag moving by dy pixels (negative = up).
inline void dragVertically (juce::Component& c, float dy, ModifierKeys mods = {})
{
    const juce::Point<float> start (c.getWidth() / 2.0f, c.getHeight() / 2.0f);
    const auto end = start.translated (0.0f, dy);
    c.mouseDown (mouseAt (c, start, mods, start));
    c.mouseDrag (mouseAt (c, end, mods, start, 1, true));
    c.mouseUp (mouseAt (c, end, mods, start, 1, true));
}

inline juce::Image paintToImage (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}

// The bounding box of the pixels inside the area whose colour passes the test.
template <typename Test>
juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> area, Test&& test)
{
    juce::Rectangle<int> bounds;
    bool found = false;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (test (image.getPixelAt (x, y)))
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                bounds = found ? bounds.getUnion (pixel) : pixel;
                found = true;
            }

    return bounds;
}

inline void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// The parameters the widget tests bind to.
enum TestParameter
{
    gain,   // -18..18 dB, default 0, one decimal
    inverted,   // 0..100, flag 0x20, visible 20..80
    choice,   // four items
    snapped,   // 0..10 with snap values 3, 5 and 7
    numTestParameters
};

// JUCE's GUI runtime and a real ParamController (in a fresh HOME) for one test.
class WidgetTest : public FreshHomeTest
{
protected:
    void SetUp() override
    {
        FreshHomeTest::SetUp();
        auto manager = std::make_unique<ParamManager> (numTestParameters);
        manager->setParam (gain, std::make_unique<DecibelParameter> ("gain", "Gain", "dB", -18.0, 18.0, 0.0, "", 0));
        manager->setParam (inverted, std::make_unique<Parameter> ("inverted", "Inverted", "%", 0.0, 100.0, 50.0, 1,
                                                                  "", Parameter::flagInverted));
        manager->setParam (choice, std::make_unique<DiscreteParameter> ("choice", "Choice", "", 0, 3, 1,
                                                                        "One|Two|Three|Four", 0));
        manager->setParam (snapped, std::make_unique<Parameter> ("snapped", "Snapped", "", 0.0, 10.0, 5.0, 1, "", 0));
        manager->getParam (inverted).setVisibleRange (20.0, 80.0, 50.0, 1);
        manager->initPresetSlots();   // also gives the continuous ones their default snap values
        manager->getParam (snapped).setSnapValues ("3,5,7");
        controller = std::make_unique<ParamController> (std::move (manager), "widget tests.conf",
                                                        [this]
                                                        { return now; });
    }

    void TearDown() override
    {
        controller.reset();
        FreshHomeTest::TearDown();
    }

    Parameter& param (int index) { return controller->getParamManager().getParam (index); }

    juce::ScopedJuceInitialiser_GUI gui;
    juce::uint32 now = 10000;
    std::unique_ptr<ParamController> controller;
};
}   // namespace widget_test
