#include "gui/painters/KnobPainter.h"

#include "tests/gui/support/GuiTestSupport.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <complex>

using namespace juce;

namespace
{
struct KnobFixture : ::testing::Test
{
    Slider slider { Slider::RotaryHorizontalVerticalDrag, Slider::NoTextBox };

    // The knob drawn into an area of that size, optionally magnified for fine detail.
    Image draw (int width, int height, float scale = 1.0f, int magnify = 1)
    {
        return GuiTestSupport::paintImage (width * magnify, height * magnify,
                                           [&] (Graphics& g)
                                           {
                                               g.addTransform (AffineTransform::scale ((float) magnify));
                                               drawRotaryKnob (g, 0, 0, width, height, slider, scale);
                                           });
    }
};

constexpr float degrees = MathConstants<float>::pi / 180.0f;

Point<float> onCircle (Point<float> centre, float radius, float angle)
{
    return centre.getPointOnCircumference (radius, angle);
}

bool isPointerWhite (Colour c) { return c.getAlpha() > 200 && c.getBrightness() > 0.8f; }

// The middle of the white arc found on a circle through the pointer, in degrees
// clockwise from 12 o'clock.
float probePointerAngle (const Image& image, Point<float> centre, float radius)
{
    float sum = 0.0f;
    int count = 0;
    for (float a = -180.0f; a < 180.0f; a += 0.25f)
    {
        const auto p = onCircle (centre, radius, a * degrees);
        if (isPointerWhite (image.getPixelAt (roundToInt (p.x), roundToInt (p.y))))
        {
            sum += a;
            ++count;
        }
    }
    return count > 0 ? sum / (float) count : 999.0f;
}

// The ridge count: the number of repeats around a circle through the ridges with
// the strongest share of the brightness, the face's own shading divided out.
int probeRidgeCount (const Image& image, Point<float> centre, float radius)
{
    constexpr int samples = 7200;
    std::vector<float> level (samples);
    for (int i = 0; i < samples; ++i)
    {
        const auto p = onCircle (centre, radius, (float) i * MathConstants<float>::twoPi / samples);
        level[(size_t) i] = image.getPixelAt (roundToInt (p.x), roundToInt (p.y)).getBrightness();
    }

    std::vector<float> ripple (samples, 0.0f);
    constexpr int window = 50;
    for (int i = 0; i < samples; ++i)
    {
        float mean = 0.0f;
        for (int j = -window; j <= window; ++j)
            mean += level[(size_t) ((i + j + samples) % samples)];
        mean /= (float) (2 * window + 1);
        ripple[(size_t) i] = mean > 0.02f ? level[(size_t) i] / mean - 1.0f : 0.0f;
    }

    int best = 0;
    double bestMagnitude = 0.0;
    for (int n = 20; n <= 120; ++n)
    {
        std::complex<double> sum;
        for (int i = 0; i < samples; ++i)
            sum += (double) ripple[(size_t) i] * std::polar (1.0, -MathConstants<double>::twoPi * n * i / samples);
        if (std::abs (sum) > bestMagnitude)
        {
            bestMagnitude = std::abs (sum);
            best = n;
        }
    }
    return best;
}

// Centre of a square knob area of that side at (left, top), and its ridge ring radius.
Point<float> knobCentre (float left, float top, float side, float scale)
{
    const auto inset = scale + side / 13.2f;
    const auto d = side - 2 * scale - 2 * side / 13.2f;
    return { left + inset + d / 2, top + inset + d / 2 };
}

float ringRadius (float side, float scale) { return (side - 2 * scale - 2 * side / 13.2f) / 2 - 1.5f * scale; }
}   // namespace

TEST_F (KnobFixture, PointerSweepsFromMinusToPlus132Degrees)
{
    slider.setRange (20.0, 20000.0);
    slider.setSkewFactorFromMidPoint (1000.0);

    struct Case
    {
        double value;
        float angle;
    };

    // Linear in the value: the slider's skew plays no part.
    for (const auto& c : { Case { 20.0, -132.0f }, Case { 10010.0, 0.0f }, Case { 20000.0, 132.0f } })
    {
        slider.setValue (c.value, dontSendNotification);
        const auto image = draw (100, 100, 1.0f, 4);
        EXPECT_NEAR (probePointerAngle (image, knobCentre (0, 0, 100, 1) * 4.0f, 3.4f * ringRadius (100, 1)), c.angle,
                     3.0f)
            << c.value;
    }
}

TEST_F (KnobFixture, EmptyRangeRestsAtTheMinimumAngle)
{
    // JUCE's slider asserts on an empty range (the GUI test logger reports it); the
    // knob must still draw.
    EXPECT_NONFATAL_FAILURE (slider.setRange (5.0, 5.0), "JUCE Assertion failure");
    const auto image = draw (100, 100, 1.0f, 4);
    EXPECT_NEAR (probePointerAngle (image, knobCentre (0, 0, 100, 1) * 4.0f, 3.4f * ringRadius (100, 1)), -132.0f,
                 3.0f);
}

TEST_F (KnobFixture, WiderKnobsGetFinerRidges)
{
    struct Case
    {
        int width;
        float scale;
        int ridges;
    };

    const Case cases[] = { { 66, 1.0f, 43 },  { 67, 1.0f, 63 },  { 87, 1.0f, 71 },  { 88, 1.0f, 83 },
                           { 100, 1.5f, 43 }, { 101, 1.5f, 63 }, { 116, 1.5f, 71 }, { 132, 1.5f, 83 } };

    for (const auto& c : cases)
    {
        slider.setRange (0.0, 1.0);
        slider.setValue (0.5, dontSendNotification);
        constexpr int magnify = 6;
        const auto side = (float) c.width;
        const auto image = draw (c.width, c.width, c.scale, magnify);
        const auto centre = knobCentre (0, 0, side, c.scale) * (float) magnify;
        EXPECT_EQ (probeRidgeCount (image, centre, 0.8f * ringRadius (side, c.scale) * (float) magnify), c.ridges)
            << c.width << " at " << c.scale;
    }
}

TEST_F (KnobFixture, WideAreasCentreTheKnobAndTallOnesKeepItAtTheTop)
{
    slider.setRange (0.0, 1.0);
    slider.setValue (0.5, dontSendNotification);

    struct Case
    {
        int width, height;
        float left;
    };

    // 100 x 60 starts the 60-pixel square at int (20.25); 60 x 100 keeps it at y 0.
    for (const auto& c : { Case { 100, 60, 20.0f }, Case { 60, 100, 0.0f } })
    {
        const auto image = draw (c.width, c.height, 1.0f, 4);
        const auto centre = knobCentre (c.left, 0, 60, 1) * 4.0f;
        EXPECT_NEAR (probePointerAngle (image, centre, 3.4f * ringRadius (60, 1)), 0.0f, 3.0f) << c.width;

        // Nothing below the knob in the tall area.
        for (int x = 0; x < image.getWidth(); ++x)
            EXPECT_EQ (image.getPixelAt (x, 66 * 4).getAlpha(), 0);
    }
}
