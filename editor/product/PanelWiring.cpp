#include "editor/product/PanelWiring.h"

#include "gui/widgets/ComboSlider.h"
#include "params/control/ParamController.h"

void PanelWiring::addSlider (BetterSlider& slider, juce::LookAndFeel& look, juce::Slider::SliderStyle style, int index,
                             int rulerTicks, bool markDefault) const
{
    slider.setLookAndFeel (&look);
    slider.setSliderStyle (style);
    slider.addListener (&sliderListener);
    slider.attach (paramController.getParamManager().getParam (index), index);

    if (rulerTicks > 0)
    {
        slider.showRuler();
        slider.getRuler().setNumTicks (rulerTicks);

        if (markDefault)
        {
            // The default the parameter was built with, so the gain knobs mark 0 dB
            // whatever the Default preset says.
            auto& parameter = paramController.getParamManager().getParam (index);
            slider.getRuler().setMarker (parameter.valueToNormalised (parameter.getConstructionDefault()));
        }
    }

    parent.addAndMakeVisible (slider);
    registerSlider (&slider);
    controlMap.add (&slider, index);
}

void PanelWiring::addComboBox (juce::ComboBox& box, juce::LookAndFeel& look, int index, int selectedId) const
{
    box.setLookAndFeel (&look);
    box.setMouseClickGrabsKeyboardFocus (false);
    box.setWantsKeyboardFocus (false);
    box.setJustificationType (juce::Justification::centred);

    for (int i = paramController.getMinInt (index); i <= paramController.getMaxInt (index); ++i)
        box.addItem (paramController.getParameterText (index, (double) i), i + 1);

    box.setSelectedId (selectedId, juce::dontSendNotification);
    box.addListener (&comboListener);
    // A plain box (mode, quality) hands the item chosen from its list on only through the
    // message queue, and an editor closed right after the choice would drop it. The box
    // shows its parameter only from the editor's next frame: after the host's automation
    // moved it, the item the box still shows, chosen, would look like no change and be
    // dropped, so the box takes the parameter's item first. (The wiring itself lasts only
    // while the panel is built.)
    auto& controller = paramController;
    ComboSlider::selectItemsAsChosen (
        box, [&box, &controller, index]
        { box.setSelectedId (controller.getValueAsInt (index) + 1, juce::dontSendNotification); });

    if (auto* bound = dynamic_cast<ParamManagerComponent*> (&box))
        bound->attach (paramController.getParamManager().getParam (index), index);

    parent.addAndMakeVisible (box);
    controlMap.add (&box, index);
}

void PanelWiring::addImageButton (juce::ImageButton& button, bool togglesOnClick, int index) const
{
    button.setWantsKeyboardFocus (false);
    button.setClickingTogglesState (togglesOnClick);
    button.addListener (&buttonListener);
    button.setBufferedToImage (true);
    parent.addAndMakeVisible (button);

    if (index >= 0)
        controlMap.add (&button, index);
}
