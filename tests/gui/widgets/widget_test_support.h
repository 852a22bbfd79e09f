#pragma once

// Shared set-up of the widget tests: wheel events of every kind, events passed up from a
// child, and a real ParamController holding a few parameters of the kinds the widgets
// must handle.

#include "params/control/ParamController.h"
#include "params/parameters/ParameterTypes.h"
#include "params/settings/SharedSettings.h"

#include "tests/support/FreshHomeTest.h"

#include "tests/gui/support/GuiTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace widget_test
{
using juce::ModifierKeys;
using namespace GuiTestSupport;

// A wheel event of the given kind (the harness's sendWheel sends classic wheels only).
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

// An event as eventComponent sees it after originalComponent first received it.
inline juce::MouseEvent passedUp (juce::Component& original, juce::Component& eventComponent)
{
    auto e = makeMouseEvent (eventComponent, {}, {}, 0);
    return { e.source, e.position,      e.mods,    e.pressure,  e.orientation,       e.rotation,      e.tiltX,
             e.tiltY,  &eventComponent, &original, e.eventTime, e.mouseDownPosition, e.mouseDownTime, 0,
             false };
}

// A vertical press-drag-release from the middle, moving by dy pixels (negative = up).
inline void dragVertically (juce::Component& c, float dy, ModifierKeys mods)
{
    const juce::Point<float> start (c.getWidth() / 2.0f, c.getHeight() / 2.0f);
    const auto end = start.translated (0.0f, dy);
    sendMouseDown (c, start, mods);
    sendMouseDrag (c, start, end, mods);
    sendMouseUp (c, end, start, mods);
}

// The ink bounding box within an area of the image, in image coordinates.
inline juce::Rectangle<int> inkBoundsIn (const juce::Image& image, juce::Rectangle<int> area,
                                         const std::function<bool (juce::Colour)>& isInk)
{
    const auto ink = inkBounds (image.getClippedImage (area), isInk);
    return ink.isEmpty() ? ink : ink + area.getPosition();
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

// A real ParamController (in a fresh HOME) for one test.
class WidgetTest : public FreshHomeTest
{
protected:
    void SetUp() override
    {
        FreshHomeTest::SetUp();
        auto manager = std::make_unique<ParamManager> (numTestParameters);
        manager->setParam (gain, std::make_unique<DecibelParameter> ("gain", "Gain", "dB", -18.0, 18.0, 0.0, "", 0));
        manager->setParam (inverted, std::make_unique<Parameter> ("inverted", "Inverted", "%", 0.0, 100.0, 50.0, 1, "",
                                                                  Parameter::flagInverted));
        manager->setParam (
            choice, std::make_unique<DiscreteParameter> ("choice", "Choice", "", 0, 3, 1, "One|Two|Three|Four", 0));
        manager->setParam (snapped, std::make_unique<Parameter> ("snapped", "Snapped", "", 0.0, 10.0, 5.0, 1, "", 0));
        manager->getParam (inverted).setVisibleRange (20.0, 80.0, 50.0, 1);
        manager->initPresetSlots();   // also gives the continuous ones their default snap values
        manager->getParam (snapped).setSnapValues ("3,5,7");
        controller =
            std::make_unique<ParamController> (std::move (manager), "widget tests.conf", [this] { return now; });
    }

    void TearDown() override
    {
        controller.reset();
        FreshHomeTest::TearDown();
    }

    Parameter& param (int index) { return controller->getParamManager().getParam (index); }

    juce::uint32 now = 10000;
    std::unique_ptr<ParamController> controller;
};
}   // namespace widget_test
