#include "tools/resgen/Artwork.h"

namespace
{
// The panel below the top bar, in the editor's unscaled panel coordinates (715 x 195,
// the layout's own numbers). The places follow the editor's layout: knobs with their
// value boxes below and captions above, band labels, buttons, LEDs and boxes.
struct Knob
{
    float x, y, width, height;   // the slider's bounds (value box included)
};

constexpr float textBoxHeight = 21.0f;

const Knob knobs[] = {
    { 20, 109, 50, 72 },   // HP FREQ
    { 108, 35, 70, 90 },   // LOW FREQ
    { 192, 35, 70, 90 },   // LOW GAIN
    { 280, 89, 70, 90 },   // MID FREQ
    { 364, 89, 70, 90 },   // MID GAIN
    { 453, 35, 70, 90 },   // HIGH FREQ
    { 537, 35, 70, 90 },   // HIGH GAIN
};

// Sections of the panel: high-pass, the three bands, the output (its LEDs reach 714).
const juce::Rectangle<float> sections[] = {
    { 5.0f, 5.0f, 90.0f, 185.0f },    { 99.0f, 5.0f, 174.0f, 185.0f }, { 277.0f, 5.0f, 162.0f, 185.0f },
    { 443.0f, 5.0f, 174.0f, 185.0f }, { 621.0f, 5.0f, 92.0f, 185.0f },
};

// Recesses behind groups of small controls.
const juce::Rectangle<float> recesses[] = {
    { 111.0f, 127.0f, 61.0f, 45.0f },   // low shelf / bell buttons and their LEDs
    { 541.0f, 127.0f, 61.0f, 45.0f },   // high bell / shelf buttons and their LEDs
    { 291.0f, 10.0f, 134.0f, 51.0f },   // EQ model arrows, box and EQ Sat
    { 637.0f, 22.0f, 62.0f, 50.0f },   // output stage box and arrows
    { 637.0f, 88.0f, 62.0f, 27.0f },   // calibrate
    { 637.0f, 136.0f, 62.0f, 50.0f },   // output gain and auto gain
};

// The band labels that drag frequency and gain (LOW, MID, HIGH).
const juce::Rectangle<float> bandLabels[] = { { 165.0f, 12.0f, 60.0f, 24.0f },
                                              { 339.0f, 66.0f, 60.0f, 24.0f },
                                              { 508.0f, 12.0f, 60.0f, 24.0f } };

const juce::Point<float> leds[] = {
    { 116, 126 }, { 144, 126 }, { 546, 126 }, { 574, 126 }, { 691, 137 }, { 691, 160 }
};

struct Palette
{
    juce::Colour accent, panel;
};

juce::Path roundedRect (juce::Rectangle<float> r, float radius)
{
    juce::Path p;
    p.addRoundedRectangle (r, radius);
    return p;
}

void drawGround (juce::Graphics& g, const Palette& p)
{
    g.setGradientFill (juce::ColourGradient::vertical (p.panel.brighter (0.08f), 0.0f, p.panel.darker (0.45f), 195.0f));
    g.fillRect (0.0f, 0.0f, 715.0f, 195.0f);
}

void drawSection (juce::Graphics& g, juce::Rectangle<float> r, const Palette& p)
{
    const auto radius = 6.0f;
    // Engraved edge: dark above and left, light below and right.
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillPath (roundedRect (r.translated (-0.5f, -0.5f), radius));
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.fillPath (roundedRect (r.translated (0.5f, 0.8f), radius));

    g.setGradientFill (
        juce::ColourGradient::vertical (p.panel.brighter (0.22f), r.getY(), p.panel.darker (0.1f), r.getBottom()));
    g.fillPath (roundedRect (r, radius));

    // The model's colour as a thin rule along the top of every section.
    g.setColour (p.accent.withAlpha (0.7f));
    g.fillRoundedRectangle (r.getX() + 10.0f, r.getY() + 2.0f, r.getWidth() - 20.0f, 1.2f, 0.6f);
}

void drawKnobWell (juce::Graphics& g, const Knob& k, const Palette& p)
{
    const auto side = juce::jmin (k.width, k.height - textBoxHeight);
    const auto centre = juce::Point<float> (k.x + k.width * 0.5f, k.y + side * 0.5f);
    const auto outer = side * 0.5f + 3.0f;

    // A shallow dish: shadowed at the top, lit at the bottom edge.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha (0.6f), centre.y - outer,
                                                       juce::Colours::white.withAlpha (0.10f), centre.y + outer));
    g.fillEllipse (juce::Rectangle<float> (outer * 2.0f, outer * 2.0f).withCentre (centre));
    const auto inner = outer - 1.5f;
    g.setGradientFill (juce::ColourGradient (p.panel.darker (0.35f), centre.x, centre.y, p.panel.brighter (0.05f),
                                             centre.x, centre.y + inner, true));
    g.fillEllipse (juce::Rectangle<float> (inner * 2.0f, inner * 2.0f).withCentre (centre));

    // The value box's seat below the knob.
    const auto box = juce::Rectangle<float> (centre.x - 28.0f, k.y + k.height - textBoxHeight, 56.0f, textBoxHeight);
    g.setColour (juce::Colours::black.withAlpha (0.25f));
    g.fillRoundedRectangle (box, 5.0f);

    // The caption's place above the control, kept clear: a faint rule under the text.
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.fillRect (centre.x - 14.0f, k.y - 2.5f, 28.0f, 1.0f);
}

void drawRecess (juce::Graphics& g, juce::Rectangle<float> r)
{
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.fillRoundedRectangle (r.translated (0.0f, 1.0f), 5.0f);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRoundedRectangle (r, 5.0f);
}

void drawBandMark (juce::Graphics& g, juce::Rectangle<float> label, const Palette& p)
{
    // Under each band's drag label a short bar in the model's colour.
    g.setColour (p.accent.withAlpha (0.85f));
    g.fillRoundedRectangle (label.getCentreX() - 12.0f, label.getBottom() - 3.0f, 24.0f, 2.0f, 1.0f);
}

void drawLedSeat (juce::Graphics& g, float x, float y)
{
    // The lamp of an LED sits in the top-left 23 x 23 of its component.
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.fillEllipse (x + 1.0f, y + 1.0f, 21.0f, 21.0f);
}

void drawBrand (juce::Graphics& g, const juce::Typeface::Ptr& face, const Palette& p)
{
    g.setColour (juce::Colours::white.withAlpha (0.82f));
    g.setFont (juce::Font (face).withHeight (17.0f).withExtraKerningFactor (0.08f));
    g.drawText ("LUSTRE", juce::Rectangle<float> (5.0f, 16.0f, 90.0f, 22.0f), juce::Justification::centred, false);
    g.setColour (p.accent);
    g.setFont (juce::Font (face).withHeight (13.0f).withExtraKerningFactor (0.5f));
    g.drawText ("EQ", juce::Rectangle<float> (5.0f, 37.0f, 93.0f, 16.0f), juce::Justification::centred, false);
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.fillRect (25.0f, 58.0f, 50.0f, 1.0f);
}

// Fine horizontal brushing: one seeded level per row, so the file stays small.
void brush (juce::Image& image, juce::uint32 seed)
{
    juce::Random random ((juce::int64) seed);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < image.getHeight(); ++y)
    {
        const auto shift = random.nextFloat() * 0.024f - 0.012f;

        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = pixels.getPixelColour (x, y);
            pixels.setPixelColour (x, y, shift > 0 ? c.brighter (shift) : c.darker (-shift));
        }
    }
}

juce::Image drawPanel (const juce::Typeface::Ptr& face, const ModelPalette& model, int width, int height,
                       juce::uint32 seed)
{
    const Palette p { model.accent, model.panel };
    auto image = makeCanvas (width, height);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale ((float) width / 715.0f, (float) height / 195.0f));
        drawGround (g, p);

        for (const auto& section : sections)
            drawSection (g, section, p);

        for (const auto& recess : recesses)
            drawRecess (g, recess);

        for (const auto& knob : knobs)
            drawKnobWell (g, knob, p);

        for (const auto& label : bandLabels)
            drawBandMark (g, label, p);

        for (const auto& led : leds)
            drawLedSeat (g, led.x, led.y);

        drawBrand (g, face, p);
    }

    brush (image, seed);
    return image;
}
}

void drawPanelBackgrounds (const juce::Typeface::Ptr& face, std::vector<NamedImage>& out)
{
    const int sizes[3][3] = { { 100, 715, 195 }, { 125, 894, 244 }, { 150, 1073, 293 } };

    for (const auto& size : sizes)
        for (const auto& model : modelPalettes())
        {
            const auto name = "background_" + juce::String (size[0]) + "_" + model.colourName + "_png";
            out.push_back ({ name, drawPanel (face, model, size[1], size[2], 0x6c757374u + (juce::uint32) size[0]) });
        }
}
