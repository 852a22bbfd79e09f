/*
 * Paints a rotary knob in layers, each drawn by a helper that takes the same square body
 * rectangle, the scale and, where the layer turns, the value's angle. drawRotaryKnob picks a size
 * class from the unscaled width and fits the square body into the area. It then draws the shadows
 * and body, then the ridges, pointer, star cap and metallic centre inside one saved graphics
 * state, and the noise texture last. Images come from the resource cache; a missing one is left
 * out.
 */
#include "gui/painters/KnobPainter.h"

#include "gui/painters/ResourceImagePainter.h"

namespace
{
using juce::Colour;
using juce::ColourGradient;
using juce::Path;
using juce::Point;
using juce::Rectangle;

// Per size class: ridge count, pointer half-width (radians), star points and the
// two proportions of the metallic centre.
struct KnobClass
{
    // Ridge count around the full circle; more ridges give a finer knurl.
    int ridges;
    // Half the pointer's angular width in radians: 0.042 gives a pointer about 4.8 degrees wide.
    float pointerHalfWidth;
    int starPoints;
    // Fractions of the body's diameter trimmed from each side to get the centre's dark ring and
    // the grey cap inside it. The cap fraction is larger, so the cap sits within the ring.
    float centreRing, centreCap;
};

// Indexed by getKnobSizeClass, which returns only 0 to 3, from the narrowest knobs to the widest.
constexpr KnobClass knobClasses[] = { { 43, 0.042f, 13, 0.25439408f, 0.26746574f },
                                      { 63, 0.028f, 17, 0.23913044f, 0.25141779f },
                                      { 71, 0.028f, 21, 0.22774328f, 0.23944552f },
                                      { 83, 0.028f, 17, 0.22774328f, 0.23944552f } };

// Clockwise from 12 o'clock. An empty range has no proportion: it rests at the minimum.
float knobAngle (const juce::Slider& slider)
{
    const auto span = (float) (slider.getMaximum() - slider.getMinimum());
    // A minimum equal to the maximum would divide by zero, so that case gives proportion 0. Values
    // outside the range are not clamped and swing past the ends.
    const auto proportion = span != 0.0f ? (float) (slider.getValue() - slider.getMinimum()) / span : 0.0f;
    // Maps proportion 0 to −132°, 0.5 to 0° (straight up) and 1 to +132°, then converts the result
    // to radians.
    return (proportion * 264.0f - 132.0f) * (juce::MathConstants<float>::pi / 180.0f);
}

// Wider knobs get finer detail; the classes are measured in unscaled pixels.
int getKnobSizeClass (int width, float scale) noexcept
{
    const auto unscaled = (float) width / scale;
    // Example: width 80 at scale 1.25 is 64 unscaled, below 67, so class 0. At scale 1 the same
    // width is 80, which gives class 2.
    return unscaled < 67.0f ? 0 : unscaled < 77.0f ? 1 : unscaled < 88.0f ? 2 : 3;
}

void fillEllipse (juce::Graphics& g, Rectangle<float> r)
{
    Path p;
    p.addEllipse (r);
    g.fillPath (p);
}

void fillEllipse (juce::Graphics& g, Rectangle<float> r, Colour colour)
{
    g.setColour (colour);
    fillEllipse (g, r);
}

void setGradient (juce::Graphics& g, juce::uint32 from, Point<float> p1, juce::uint32 to, Point<float> p2)
{
    g.setGradientFill (ColourGradient (Colour (from), p1, Colour (to), p2, false));
}

Path star (int points, float innerRadius, float outerRadius)
{
    Path p;
    p.addStar ({}, points, innerRadius, outerRadius, 0.0f);
    return p;
}

void drawBodyAndShadows (juce::Graphics& g, Rectangle<float> b, float sc)
{
    const auto d = b.getWidth();
    const auto topLeft = b.getTopLeft();

    // Four translucent black ellipses build the soft shadow: a halo slightly larger than the body,
    // then three copies offset down-right, which share the colour set once.
    fillEllipse (g, b.expanded (sc), Colour (0x10000000));
    g.setColour (Colour (0x25000000));
    fillEllipse (g, b.reduced (sc).translated (2 * sc, 2 * sc));
    fillEllipse (g, b.expanded (sc).translated (2 * sc, 2 * sc));
    fillEllipse (g, b.translated (sc, sc));

    // Two stacked gradient rims run from light at the top-left to dark, the second half a scale
    // unit inside the first, under the face.
    setGradient (g, 0xffa0a0a0, topLeft, 0xff080808, topLeft + Point<float> (0.6f * d, 0.6f * d));
    fillEllipse (g, b);

    setGradient (g, 0xffcacaca, topLeft, 0xff1e1e1e, topLeft + Point<float> (0.5f * d, 0.5f * d));
    fillEllipse (g, b.reduced (0.5f * sc));

    // The face gradient darkens along the full diagonal, with extra stops at 0.5 and 0.8 so most
    // of the lower half is near black.
    ColourGradient face (Colour (0xff7e7e7e), topLeft, Colour (0xff262626), topLeft + Point<float> (d, d), false);
    face.addColour (0.5, Colour (0xff262626));
    face.addColour (0.8, Colour (0xff060606));
    g.setGradientFill (face);
    fillEllipse (g, b.reduced (1.2f * sc));
}

void drawRidgesAndPointer (juce::Graphics& g, Rectangle<float> b, float sc, float angle, const KnobClass& kc)
{
    // Ridges and pointer sit on a ring 1.5 scale units inside the body, with the inner 40% of the
    // radius left open.
    const auto ring = b.reduced (1.5f * sc);
    const auto pitch = juce::MathConstants<float>::twoPi / (float) kc.ridges;

    // One path for all ridges, filled once.
    Path ridges;
    for (int i = 0; i < kc.ridges; ++i)
        ridges.addPieSegment (ring, angle + ((float) i + 0.24f) * pitch, angle + ((float) i + 0.6f) * pitch, 0.4f);

    setGradient (g, 0x84101010, ring.getTopLeft(), 0x84000000, ring.getBottomRight());
    g.fillPath (ridges);

    Path pointer;
    // Centred on the value's angle, on the same ring and hole as the ridges, and filled after them
    // so it stays on top.
    pointer.addPieSegment (ring, angle - kc.pointerHalfWidth, angle + kc.pointerHalfWidth, 0.4f);
    g.setColour (juce::Colours::white);
    g.fillPath (pointer);
}

// The star cap turns with the value; its gradients are fixed in the component, so
// the light does not turn with it.
void drawGripCap (juce::Graphics& g, Rectangle<float> b, float sc, float angle, const KnobClass& kc)
{
    const auto d = b.getWidth();
    const auto r = d * 0.5f;
    const auto cap = b.reduced (0.189f * d);
    const auto cx = cap.getX(), cy = cap.getY(), cw = cap.getWidth();
    const auto right = cap.getRight(), bottom = cap.getBottom();
    // The stars are built around the origin, so rotation comes first and the move to the body's
    // centre second; the reverse order would swing them around the component's corner.
    const auto turn = juce::AffineTransform::rotation (angle).translated (b.getCentre());
    const auto n = kc.starPoints;

    const auto outer = star (n, 0.605f * r, 0.64f * r);
    g.setColour (Colour (0x25000000));
    // Two shadow copies of the outer star, offset one and three scale units down-right.
    g.fillPath (outer, turn.translated (sc, sc));
    g.fillPath (outer, turn.translated (3 * sc, 3 * sc));

    // The gradient end points come from the unrotated cap box, which is why the shading stays put
    // while the star turns.
    setGradient (g, 0xff999999, { cx, cy }, 0xff101010, { 0.8f * right, 0.8f * bottom });
    g.fillPath (outer, turn);
    setGradient (g, 0xffffffff, { cx, cy }, 0x00ffffff, { 0.5f * right, 0.5f * bottom });
    g.fillPath (outer, turn);

    setGradient (g, 0xffdddddd, { cx, cy }, 0xff222222, { 0.9f * (cx + cw / 2), 0.9f * (cy + cw / 2) });
    // Each later star shrinks its radii by further factors, so the layers nest inside the first as
    // a stepped bevel.
    g.fillPath (star (n, 0.605f * 0.99f * r, 0.64f * 0.94f * r), turn);

    setGradient (g, 0xff303030, { cx + 0.45f * cw, cy + 0.45f * cw }, 0xff292929, { right, bottom });
    g.fillPath (star (n, 0.605f * 0.92f * 1.02f * r, 0.64f * 0.92f * r), turn);

    setGradient (g, 0x99141414, { cx + 0.6f * cw, cy + 0.65f * cw }, 0x99ffffff, { right, bottom });
    g.fillPath (star (n, 0.605f * 0.92f * 1.02f * 1.01f * 0.935f * r, 0.64f * 0.92f * 0.935f * r), turn);
}

void drawMetallicCentre (juce::Graphics& g, Rectangle<float> b, float sc, const KnobClass& kc)
{
    const auto d = b.getWidth();
    const auto cap = b.reduced (0.189f * d);

    // These centre layers ignore the angle, so they stay still while the ridges and star turn.
    setGradient (g, 0xff000000, cap.getTopLeft(), 0xffb3b3b3, cap.getBottomRight());
    fillEllipse (g, b.reduced (d * kc.centreRing));

    const auto centre = b.reduced (d * kc.centreCap);
    // Side length of the cap, clamped at 0 for a degenerate body; it sizes both the image crop and
    // the drawn highlight.
    const auto side = juce::jmax (0.0f, d - 2 * d * kc.centreCap);
    fillEllipse (g, centre, Colour (0xff808080));

    const auto highlight = getResourceImage ("Knob_Metallic_Highlight_png");
    if (! highlight.isValid())
        return;

    Path clip;
    clip.addEllipse (centre);
    // This clip is not restored here. drawRotaryKnob's saved state undoes it, so the noise pass is
    // not confined to the centre.
    g.reduceClipRegion (clip);

    // Crops a square of that side from offset (200 − side) / 2 on both axes, so for side 40 the
    // crop starts at 80. The crop is drawn 3 scale units larger than the cap on every side.
    const auto source = (int) ((200.0f - side) / 2);
    const auto destSide = (int) (side + 6 * sc);
    g.drawImage (highlight, (int) (centre.getX() - 3 * sc), (int) (centre.getY() - 3 * sc), destSide, destSide, source,
                 source, (int) side, (int) side);
}

void drawNoise (juce::Graphics& g, Rectangle<float> b, float sc, float angle)
{
    const auto noise = getResourceImage ("Knob_Noise_png");
    if (! noise.isValid())
        return;

    // Keeps the ellipse clip and the 0.14 opacity from leaking into the caller's later drawing.
    juce::Graphics::ScopedSaveState state (g);
    Path clip;
    clip.addEllipse (b);
    g.reduceClipRegion (clip);
    g.setOpacity (0.14f);

    // The crop always starts at the image's top-left and is 10 scale units wider than the body. It
    // is rotated about the knob's centre, so it turns with the value.
    const auto side = (int) (b.getWidth() + 10 * sc);
    g.drawImageTransformed (noise.getClippedImage ({ 0, 0, side, side }),
                            juce::AffineTransform::rotation (angle, b.getCentreX(), b.getCentreY()));
}
}   // namespace

void drawRotaryKnob (juce::Graphics& g, int x, int y, int width, int height, juce::Slider& slider, float scale)
{
    const auto sc = scale;
    const auto angle = knobAngle (slider);
    const auto& kc = knobClasses[getKnobSizeClass (width, sc)];

    // A wide area centres the knob in the component's width; a tall one keeps it at the top.
    const auto side = (float) juce::jmin (width, height);
    // Example: width 100 and height 60 give left = (int) ((100.5 − 60) × 0.5) = 20, centring a
    // 60-pixel square. This branch ignores x; the other branch uses it.
    const auto left = width > height ? (float) (int) (((float) width + 0.5f - (float) height) * 0.5f) : (float) x;

    // The body keeps side / 13.2 plus one scale unit of margin for the shadows. For side 60 at
    // scale 1, the inset is about 5.55 and d = 58 − 9.09 ≈ 48.9; d never goes below 0.
    const auto inset = sc + side / 13.2f;
    const auto d = juce::jmax (0.0f, juce::jmax (0.0f, side - 2 * sc) - 2 * side / 13.2f);
    const Rectangle<float> body (left + inset, (float) y + inset, d, d);

    drawBodyAndShadows (g, body, sc);

    {
        // One saved state wraps the three middle layers, so the clip set by drawMetallicCentre is
        // dropped before the noise is drawn.
        juce::Graphics::ScopedSaveState state (g);
        drawRidgesAndPointer (g, body, sc, angle, kc);
        drawGripCap (g, body, sc, angle, kc);
        drawMetallicCentre (g, body, sc, kc);
    }

    // Drawn last, over every other layer, at low opacity.
    drawNoise (g, body, sc, angle);
}
