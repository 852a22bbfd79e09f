// Sheets of the widgets: knobs with their rulers on the main panel look, drag combo
// boxes with and without glow, and the small widgets (LEDs in every colour, the mouse
// toggle, the menu marker, the text editor).

#include "tools/gallery/GallerySheet.h"

#include "gui/looks/LookAndFeelCustom.h"
#include "gui/widgets/BetterSlider.h"
#include "gui/widgets/BetterTextEditor.h"
#include "gui/widgets/GlowingComboBox.h"
#include "gui/widgets/LEDComponent.h"
#include "gui/widgets/MenuMarker.h"
#include "gui/widgets/MouseToggleButton.h"
#include "params/parameters/ParameterTypes.h"

namespace
{
const juce::Colour ground (0xff2b2f36);

// Rounds a size in units to pixels, so 520 at 1.5 gives 780.
int scaled (int size, float scale) { return juce::roundToInt ((float) size * scale); }

// A panel holding the widgets of one sheet, painted whole into an image.
juce::Image paintPanel (juce::Component& panel)
{
    // The image starts transparent, so the ground is filled before the panel is painted over it.
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (ground);
    panel.paintEntireComponent (g, true);
    return image;
}

juce::Image drawKnobs (float scale)
{
    // The look is declared before the sliders, so it outlives them. They are still detached from
    // it before the function returns.
    LookAndFeelCustom look;
    look.setScale (scale);
    DecibelParameter gain ("gain", "Gain", "dB", -18.0, 18.0, 0.0, "", 0);
    juce::Component panel;
    panel.setSize (scaled (520, scale), scaled (170, scale));

    // Gain knobs at three sizes with the 0 dB marker, a value knob without marker.
    struct Knob
    {
        int x, size, ticks;
        double value;
        bool marker;
    };
    // Fields are x, size, tick count, value in the parameter's units, and whether the 0 dB marker
    // is shown.
    const Knob knobs[] = { { 10, 120, 42, 6.0, true },
                           { 150, 80, 42, -12.0, true },
                           { 250, 56, 36, 0.0, true },
                           { 330, 80, 36, 18.0, false } };
    juce::OwnedArray<BetterSlider> sliders;

    for (const auto& k : knobs)
    {
        auto* slider = sliders.add (new BetterSlider());
        slider->setLookAndFeel (&look);
        slider->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider->setTextBoxStyle (juce::Slider::TextBoxBelow, true, scaled (70, scale), scaled (18, scale));
        slider->attachParameter (&gain, 0);
        // The value goes through valueToNormalised, so the knob is set in the parameter's
        // normalised range.
        slider->setValue (gain.valueToNormalised (k.value), juce::dontSendNotification);
        slider->getRuler().setNumTicks (k.ticks);
        // -1 is passed when a knob has no marker.
        slider->getRuler().setMarker (k.marker ? gain.valueToNormalised (0.0) : -1.0f);
        slider->setScale (scale);
        slider->showRuler();
        // Height adds 18 units for the text box below the knob.
        slider->setBounds (scaled (k.x, scale), scaled (10, scale), scaled (k.size, scale),
                           scaled (k.size + 18, scale));
        panel.addAndMakeVisible (slider);
    }

    // The bar is kept in the same array, so its look is cleared with the others.
    auto* bar = sliders.add (new BetterSlider());
    bar->setLookAndFeel (&look);
    bar->setSliderStyle (juce::Slider::LinearBar);
    bar->attachParameter (&gain, 0);
    bar->setValue (gain.valueToNormalised (-3.5), juce::dontSendNotification);
    bar->setBounds (scaled (430, scale), scaled (40, scale), scaled (80, scale), scaled (22, scale));
    panel.addAndMakeVisible (bar);

    auto image = paintPanel (panel);

    // Detaches the look before look is destroyed at the end of the function.
    for (auto* slider : sliders)
        slider->setLookAndFeel (nullptr);

    return image;
}

juce::Image drawCombos (float scale)
{
    LookAndFeelCustom look;
    look.setScale (scale);
    juce::Component panel;
    panel.setSize (scaled (560, scale), scaled (60, scale));
    juce::OwnedArray<GlowingComboBox> boxes;
    // One glow level per box. Box i also selects item i, so each box shows a different entry.
    const float glows[] = { 0.0f, 0.3f, 0.7f, 1.0f };

    for (int i = 0; i < 4; ++i)
    {
        auto* box = boxes.add (new GlowingComboBox());
        box->setLookAndFeel (&look);
        box->addItemList ({ "Linear", "Warm", "Bright", "Tape" }, 1);
        box->setSelectedItemIndex (i, juce::dontSendNotification);
        box->setGlow (glows[i]);
        // Boxes are 125 units wide and start 135 units apart.
        box->setBounds (scaled (10 + i * 135, scale), scaled (15, scale), scaled (125, scale), scaled (28, scale));
        panel.addAndMakeVisible (box);
    }

    auto image = paintPanel (panel);

    for (auto* box : boxes)
        box->setLookAndFeel (nullptr);

    return image;
}

juce::Image drawSmallWidgets (float scale)
{
    juce::Component panel;
    panel.setSize (scaled (560, scale), scaled (230, scale));
    juce::OwnedArray<juce::Component> widgets;

    // LEDs: one row per brightness, one column per colour.
    const float levels[] = { 0.0f, 0.01f, 0.3f, 1.0f };

    // A 4-by-6 grid on a 34-unit pitch with 30-unit LEDs. Each row uses one brightness from
    // levels.
    for (int row = 0; row < 4; ++row)
        for (int colour = 0; colour < 6; ++colour)
        {
            auto* led = new LEDComponent();
            widgets.add (led);
            led->setScale (scale);
            led->setColourIndex (colour);
            led->setBrightness (levels[row]);
            led->setBounds (scaled (10 + colour * 34, scale), scaled (10 + row * 34, scale), scaled (30, scale),
                            scaled (30, scale));
            panel.addAndMakeVisible (led);
        }

    // The first toggle is on and the second off, stacked 70 units apart.
    for (int i = 0; i < 2; ++i)
    {
        auto* toggle = new MouseToggleButton();
        widgets.add (toggle);
        toggle->setToggleState (i == 0, juce::dontSendNotification);
        toggle->setBounds (scaled (230, scale), scaled (10 + i * 70, scale), scaled (260, scale), scaled (60, scale));
        panel.addAndMakeVisible (toggle);
    }

    for (int i = 0; i < 2; ++i)
    {
        auto* marker = new MenuMarker();
        widgets.add (marker);
        // The first marker is 20 units wide and the second 32.
        marker->setBounds (scaled (500, scale), scaled (10 + i * 40, scale), scaled (i == 0 ? 20 : 32, scale),
                           scaled (20, scale));
        panel.addAndMakeVisible (marker);
    }

    // widgets is declared after panel, so it destroys every child before the panel itself goes.
    auto* editor = new BetterTextEditor();
    widgets.add (editor);
    editor->setText ("My preset");
    editor->setBounds (scaled (230, scale), scaled (170, scale), scaled (200, scale), scaled (26, scale));
    panel.addAndMakeVisible (editor);

    // The toggle's labels are black with a light edge: give them a light ground.
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (ground);
    g.setColour (juce::Colour (0xffd6d8dc));
    // This light patch spans 225 to 495 units across and 5 to 145 down. It covers both toggles,
    // which sit at 230 to 490 and 10 to 140.
    g.fillRect (
        juce::Rectangle<int> (scaled (225, scale), scaled (5, scale), scaled (270, scale), scaled (140, scale)));
    panel.paintEntireComponent (g, true);
    return image;
}

// Each sheet is registered under its name during static initialisation.
const GallerySheet::Registration knobs ("widgets_knobs", drawKnobs);
const GallerySheet::Registration combos ("widgets_combos", drawCombos);
const GallerySheet::Registration smallWidgets ("widgets_small", drawSmallWidgets);
}   // namespace
