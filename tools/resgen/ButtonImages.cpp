/*
 * Draws the editor's key images. drawButtonImages renders one image for each kind in the table,
 * each of up and down, each of three scales and each model palette, and names it from the kind's
 * base, the state, the scale mark and the palette suffix. drawButton starts from a transparent
 * canvas and asks keyState whether the key looks pressed and lit. It then paints the body with
 * drawBody and the word or symbol over it with drawSymbol. Symbols are paths from symbolPath,
 * measured in units of u around a centre so that one shape serves every scale.
 */
#include "tools/resgen/Artwork.h"

namespace
{
enum class Symbol
{
    word,
    bell,
    lowShelf,
    highShelf,
    power,
    arrowLeft,
    arrowRight,
    arrowUp,
    arrowDown
};

struct ButtonKind
{
    // base starts the image name; word is the text drawn only when symbol is Symbol::word.
    const char* base;
    Symbol symbol;
    const char* word;
    // Row s belongs to scales[s] and scaleMarks[s]; [s][0] is the width and [s][1] the height in
    // pixels.
    int up[3][2];   // width, height at scales 1, 1.25, 1.5
    int down[3][2];
};

// The sizes the editor lays its buttons out for; two "down" images are a pixel
// shorter than their "up" images, and the editor draws each centred at its own size.
const ButtonKind kinds[] = {
    { "auto", Symbol::word, "AUTO", { { 53, 20 }, { 66, 25 }, { 80, 30 } }, { { 53, 20 }, { 66, 25 }, { 80, 30 } } },
    { "bell", Symbol::bell, "", { { 27, 20 }, { 34, 25 }, { 40, 30 } }, { { 27, 20 }, { 34, 25 }, { 40, 30 } } },
    { "bypass",
      Symbol::word,
      "BYPASS",
      { { 52, 22 }, { 65, 28 }, { 78, 33 } },
      { { 52, 22 }, { 65, 27 }, { 78, 33 } } },
    { "down", Symbol::arrowDown, "", { { 27, 20 }, { 34, 25 }, { 41, 30 } }, { { 27, 20 }, { 34, 25 }, { 41, 30 } } },
    { "eqsat",
      Symbol::word,
      "EQ SAT",
      { { 76, 20 }, { 95, 25 }, { 114, 30 } },
      { { 76, 20 }, { 95, 25 }, { 114, 30 } } },
    { "highshelf",
      Symbol::highShelf,
      "",
      { { 27, 20 }, { 33, 25 }, { 41, 30 } },
      { { 27, 20 }, { 33, 25 }, { 41, 30 } } },
    { "left", Symbol::arrowLeft, "", { { 22, 20 }, { 28, 25 }, { 33, 30 } }, { { 22, 20 }, { 28, 25 }, { 33, 30 } } },
    { "lowshelf",
      Symbol::lowShelf,
      "",
      { { 27, 20 }, { 34, 25 }, { 41, 30 } },
      { { 27, 20 }, { 34, 25 }, { 41, 30 } } },
    { "on", Symbol::power, "", { { 23, 15 }, { 29, 19 }, { 34, 23 } }, { { 23, 15 }, { 29, 19 }, { 34, 22 } } },
    { "right", Symbol::arrowRight, "", { { 22, 20 }, { 27, 25 }, { 33, 30 } }, { { 22, 20 }, { 27, 25 }, { 33, 30 } } },
    { "up", Symbol::arrowUp, "", { { 27, 20 }, { 34, 25 }, { 40, 30 } }, { { 27, 20 }, { 34, 25 }, { 40, 30 } } },
};

// These two arrays and the kinds' size rows share one index, so index 1 pairs 1.25 with "_125".
const float scales[] = { 1.0f, 1.25f, 1.5f };
const char* scaleMarks[] = { "_100", "_125", "_150" };

// Coordinates are offsets from c scaled by u, so at u = 1.5 the bell spans 24 pixels (±8u) across;
// Symbol::word yields an empty path.
juce::Path symbolPath (Symbol symbol, juce::Point<float> c, float u)
{
    juce::Path p;

    switch (symbol)
    {
        case Symbol::bell:
            p.startNewSubPath (c.x - 8.0f * u, c.y + 3.5f * u);
            p.cubicTo (c.x - 3.5f * u, c.y + 3.5f * u, c.x - 3.0f * u, c.y - 4.0f * u, c.x, c.y - 4.0f * u);
            p.cubicTo (c.x + 3.0f * u, c.y - 4.0f * u, c.x + 3.5f * u, c.y + 3.5f * u, c.x + 8.0f * u, c.y + 3.5f * u);
            break;
        case Symbol::lowShelf:
        case Symbol::highShelf:
        {
            // flip mirrors x: the low shelf runs high on the left and low on the right, and the
            // high shelf runs the other way.
            const auto flip = symbol == Symbol::lowShelf ? 1.0f : -1.0f;
            p.startNewSubPath (c.x - 8.0f * u * flip, c.y - 3.5f * u);
            p.lineTo (c.x - 3.5f * u * flip, c.y - 3.5f * u);
            p.cubicTo (c.x - 0.5f * u * flip, c.y - 3.5f * u, c.x + 0.5f * u * flip, c.y + 3.5f * u,
                       c.x + 3.5f * u * flip, c.y + 3.5f * u);
            p.lineTo (c.x + 8.0f * u * flip, c.y + 3.5f * u);
            break;
        }
        case Symbol::power:
        {
            const auto r = 3.6f * u;
            const auto centre = c.translated (0.0f, 0.6f * u);
            // JUCE measures arc angles clockwise from twelve o'clock, so leaving out 0.75 rad on
            // each side opens the ring at the top, where the stem below is drawn.
            p.addCentredArc (centre.x, centre.y, r, r, 0.0f, 0.75f, juce::MathConstants<float>::twoPi - 0.75f, true);
            p.startNewSubPath (c.x, c.y - 4.4f * u);
            p.lineTo (c.x, c.y + 0.2f * u);
            break;
        }
        case Symbol::arrowLeft:
            p.addTriangle (c.x + 2.2f * u, c.y - 4.0f * u, c.x + 2.2f * u, c.y + 4.0f * u, c.x - 3.2f * u, c.y);
            break;
        case Symbol::arrowRight:
            p.addTriangle (c.x - 2.2f * u, c.y - 4.0f * u, c.x - 2.2f * u, c.y + 4.0f * u, c.x + 3.2f * u, c.y);
            break;
        case Symbol::arrowUp:
            p.addTriangle (c.x - 4.5f * u, c.y + 2.4f * u, c.x + 4.5f * u, c.y + 2.4f * u, c.x, c.y - 3.2f * u);
            break;
        case Symbol::arrowDown:
            p.addTriangle (c.x - 4.5f * u, c.y - 2.4f * u, c.x + 4.5f * u, c.y - 2.4f * u, c.x, c.y + 3.2f * u);
            break;
        case Symbol::word:
            break;
    }

    return p;
}

// Only the four arrows are filled; drawSymbol strokes every other path.
bool isFilled (Symbol symbol)
{
    return symbol == Symbol::arrowLeft || symbol == Symbol::arrowRight || symbol == Symbol::arrowUp
           || symbol == Symbol::arrowDown;
}

// How one image of a key looks: pressed in or resting, its lamp lit or dark.
struct KeyState
{
    bool pressed;
    bool lit;
};

// The band keys switch their band's bypass, so they are down while the band is off:
// their lamp is lit while they are up. Every other key lights while it is down.
KeyState keyState (const ButtonKind& kind, bool down)
{
    // lit is down XOR litWhenUp: a resting power key is lit and a pressed one dark, while a
    // pressed word key is lit.
    const auto litWhenUp = kind.symbol == Symbol::power;
    return { down, down != litWhenUp };
}

void drawBody (juce::Graphics& g, juce::Rectangle<float> r, float u, KeyState state, juce::Colour accent)
{
    // The outer fill forms a dark rim; the inner fill is 1 pixel smaller with a radius 1 smaller,
    // so the rim stays one pixel wide around the corners.
    const auto radius = 3.0f * u;
    g.setColour (juce::Colour (0xff0a0b0d));
    g.fillRoundedRectangle (r, radius);

    const auto inner = r.reduced (1.0f);
    const auto top = state.pressed ? juce::Colour (0xff17191c) : juce::Colour (0xff40444b);
    const auto bottom = state.pressed ? juce::Colour (0xff25282d) : juce::Colour (0xff282b30);
    g.setGradientFill (juce::ColourGradient::vertical (top, inner.getY(), bottom, inner.getBottom()));
    g.fillRoundedRectangle (inner, radius - 1.0f);

    if (state.lit)
    {
        // A lit key is tinted by the model's colour.
        g.setColour (accent.withAlpha (0.16f));
        g.fillRoundedRectangle (inner, radius - 1.0f);
    }

    if (state.pressed)
    {
        // A pressed key is shadowed along its top edge.
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        // The shadow is u high and inset by 0.6 × radius on each side so it stays off the rounded
        // corners.
        g.fillRect (inner.withHeight (u).reduced (radius * 0.6f, 0.0f));
    }
    else
    {
        g.setColour (juce::Colours::white.withAlpha (0.14f));
        g.fillRect (inner.withHeight (1.0f).reduced (radius * 0.6f, 0.0f));
    }

    // The model's colour as a lamp strip along the bottom edge: dim or lit.
    const auto strip =
        inner.withTop (inner.getBottom() - juce::jmax (1.0f, 1.2f * u)).reduced (radius, 0.0f).translated (0.0f, -u);
    // The strip is max(1, 1.2u) high, so 1.5 pixels at u = 1.25, inset by the radius and raised u
    // above the inner bottom edge.
    g.setColour (accent.withAlpha (state.lit ? 0.95f : 0.45f));
    g.fillRect (strip);
}

juce::Colour symbolInk (const ButtonKind& kind, KeyState state, juce::Colour accent)
{
    // A lit key draws its symbol in a brightened accent colour.
    if (state.lit)
        return accent.brighter (0.45f);

    // A dark power lamp reads as off; other resting keys keep a legible symbol.
    return kind.symbol == Symbol::power ? juce::Colour (0xff5c6068) : juce::Colour (0xffd8dce2);
}

void drawSymbol (juce::Graphics& g, const ButtonKind& kind, const juce::Typeface::Ptr& face, juce::Rectangle<float> r,
                 float u, KeyState state, juce::Colour accent)
{
    const auto ink = symbolInk (kind, state, accent);
    // Resting keys lift the symbol by half a unit, so pressing appears to move it down.
    const auto centre = r.getCentre().translated (0.0f, state.pressed ? 0.0f : -0.5f * u);

    if (kind.symbol == Symbol::word)
    {
        const auto font = juce::Font (face).withHeight (10.5f * u).withExtraKerningFactor (0.06f);
        // The text area is the whole key rectangle centred on the symbol centre and lifted a
        // further half unit.
        const auto area = r.withCentre (centre).translated (0.0f, -0.5f * u);

        if (state.lit)
        {
            // A lit word first gets a faint accent copy half a pixel lower, as a glow under the
            // ink.
            g.setColour (accent.withAlpha (0.35f));
            g.setFont (font);
            g.drawText (kind.word, area.translated (0.0f, 0.5f), juce::Justification::centred, false);
        }

        g.setColour (ink);
        g.setFont (font);
        g.drawText (kind.word, area, juce::Justification::centred, false);
        return;
    }

    // Path symbols sit another half unit higher than the word centre.
    const auto path = symbolPath (kind.symbol, centre.translated (0.0f, -0.5f * u), u);

    if (isFilled (kind.symbol))
    {
        g.setColour (ink);
        g.fillPath (path);
        return;
    }

    if (state.lit)
    {
        // A lit outline gets a 3.2u translucent stroke behind the 1.5u ink stroke.
        g.setColour (accent.withAlpha (0.3f));
        g.strokePath (path,
                      juce::PathStrokeType (3.2f * u, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    g.setColour (ink);
    g.strokePath (path, juce::PathStrokeType (1.5f * u, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Image drawButton (const ButtonKind& kind, const juce::Typeface::Ptr& face, int width, int height, float scale,
                        bool down, juce::Colour accent)
{
    auto image = makeCanvas (width, height);
    juce::Graphics g (image);
    // Symbols of the small "on" key are drawn a little smaller than on the 20-high keys.
    const auto u = kind.symbol == Symbol::power ? scale * 0.85f : scale;
    const auto bounds = image.getBounds().toFloat();
    const auto state = keyState (kind, down);
    drawBody (g, bounds, scale, state, accent);
    // Trimming 1.5 × scale off the bottom keeps the symbol clear of the lamp strip, so a 20-high
    // key at scale 1 centres its symbol in 18.5 pixels.
    drawSymbol (g, kind, face, bounds.withTrimmedBottom (1.5f * scale), u, state, accent);
    return image;
}
}

// Images are appended by kind, then state, then scale, then palette; for example bypass, down,
// scale index 1 and suffix "_s2" gives "bypass_down_125_s2_png" at 65 × 27.
void drawButtonImages (const juce::Typeface::Ptr& face, std::vector<NamedImage>& out)
{
    for (const auto& kind : kinds)
        for (int state = 0; state < 2; ++state)
            for (int s = 0; s < 3; ++s)
                for (const auto& palette : modelPalettes())
                {
                    const auto down = state == 1;
                    const auto* size = down ? kind.down[s] : kind.up[s];
                    const auto name =
                        juce::String (kind.base) + (down ? "_down" : "_up") + scaleMarks[s] + palette.suffix + "_png";
                    out.push_back (
                        { name, drawButton (kind, face, size[0], size[1], scales[s], down, palette.accent) });
                }
}
