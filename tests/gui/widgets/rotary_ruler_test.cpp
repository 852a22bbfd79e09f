#include "gui/widgets/RotaryRuler.h"

#include "tests/gui/widgets/widget_test_support.h"

using namespace widget_test;

TEST (RotaryRuler, RingIsCentredInAWideRulerAndAtTheTopOfATallOne)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<float> ring;
    };

    for (const auto& c :
         { Case { 100, 60, { 20.25f, 0.0f, 60.0f, 60.0f } }, Case { 60, 100, { 0.0f, 0.0f, 60.0f, 60.0f } },
           Case { 80, 80, { 0.0f, 0.0f, 80.0f, 80.0f } } })
    {
        RotaryRuler ruler;
        ruler.setSize (c.w, c.h);
        EXPECT_EQ (ruler.getRingArea(), c.ring) << c.w << "x" << c.h;

        ruler.setScale (1.25f);   // the ring depends on the size alone
        EXPECT_EQ (ruler.getRingArea(), c.ring);
    }
}

TEST (RotaryRuler, SmallRingsGetWiderTicks)
{
    struct Case
    {
        float diameter;
        float halfWidth;
    };

    for (const auto& c : { Case { 40.0f, 0.0644f }, Case { 59.9f, 0.0644f }, Case { 60.0f, 0.0552f },
                           Case { 79.9f, 0.0552f }, Case { 80.0f, 0.046f }, Case { 120.0f, 0.046f } })
        EXPECT_EQ (RotaryRuler::tickWidthFor (c.diameter), c.halfWidth) << c.diameter;
}

TEST (RotaryRuler, MarkerDrawsALongTickAtItsValue)
{
    // 41 ticks leave the top of the ring free; the marker at the middle of the range
    // points straight up and reaches further in than an ordinary tick.
    RotaryRuler ruler;
    ruler.setSize (100, 100);
    ruler.setNumTicks (41);
    const auto alphaAtTop = [&ruler] { return paintComponent (ruler).getPixelAt (50, 5).getAlpha(); };

    EXPECT_LT (alphaAtTop(), 8);

    ruler.setMarker (0.5f);
    EXPECT_GT (alphaAtTop(), 150);

    // The same marker on a range of 0..2 sits a quarter of the way along the arc.
    ruler.setValueRange (0.0f, 2.0f);
    EXPECT_LT (alphaAtTop(), 8);

    ruler.setValueRange (0.0f, 1.0f);
    ruler.setMarker (0.0f);   // a marker at 0 or below is not drawn
    EXPECT_LT (alphaAtTop(), 8);

    // The ordinary ticks fade in from left to right.
    const auto image = paintComponent (ruler);
    const auto alphaSum = [&image] (int x0)
    {
        int sum = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = x0; x < x0 + 50; ++x)
                sum += image.getPixelAt (x, y).getAlpha();
        return sum;
    };
    EXPECT_GT (alphaSum (50), 2 * alphaSum (0));
}
