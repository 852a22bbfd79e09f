/*
 * Runs the EQ band controls of the panel: the high-pass knob, three bands with frequency and gain
 * knobs, drag labels and on buttons, bell/shelf buttons with lamps for the outer bands, the model
 * box with its step buttons, and the saturation switch. build creates and attaches the controls,
 * and layout places them in panel units. followParameters, updateLamps and updateDimming then keep
 * them in step with the parameters, reading the controller's change flags and clearing them as
 * they go. handleClick and handleSelection write user actions back through the processor and
 * return whether the control was one of these.
 */
#include "editor/product/BandsSection.h"

#include "editor/product/PanelImages.h"

#include "gui/text/SharedTypefaces.h"

#include "params/control/ParamController.h"
#include "processor/ProductParameters.h"
#include "processor/VennbrookAudioProcessor.h"

namespace PP = ProductParameters;

namespace
{
Parameter& parameterAt (ParamController& controller, int index)
{
    // A shortcut to the parameter object itself, for calls the controller does not offer directly.
    return controller.getParamManager().getParam (index);
}
}   // namespace

BandsSection::BandsSection (ParamController& controller)
    : paramController (controller),
      lowDragLabel (controller, PP::lowBandFreq, PP::lowBandGain, lowFreqKnob, lowGainKnob),
      midDragLabel (controller, PP::midBandFreq, PP::midBandGain, midFreqKnob, midGainKnob),
      highDragLabel (controller, PP::highBandFreq, PP::highBandGain, highFreqKnob, highGainKnob)
{
}

juce::String BandsSection::modelItemText (const ParamController& controller, int model)
{
    // The model's own label is the key to its custom data. Example: label "A" reads
    // CUSTOM_MODEL_A_NAME and CUSTOM_MODEL_A_EXPRESSION; a name "Tube" with an expression set
    // gives "Tube*", and with no name the label itself is used.
    const auto label = controller.getParameterText (PP::eqModel, (double) model);
    const auto customName = controller.getDataString ("CUSTOM_MODEL_" + label + "_NAME");
    const bool hasExpression = controller.getDataString ("CUSTOM_MODEL_" + label + "_EXPRESSION").isNotEmpty();

    return (customName.isNotEmpty() ? customName : label) + (hasExpression ? "*" : "");
}

void BandsSection::build (const PanelWiring& wiring)
{
    for (auto* led : { &lowShelfLed, &lowBellLed, &highShelfLed, &highBellLed })
    {
        led->setColourIndex (0);
        wiring.parent.addAndMakeVisible (led);
    }

    for (auto [label, text] : { std::pair { &lowDragLabel, "LOW" }, std::pair { &midDragLabel, "MID" },
                                std::pair { &highDragLabel, "HIGH" } })
    {
        label->setLookAndFeel (&wiring.looks.captionLook);
        // The labels take clicks themselves, so a drag starts on the label and not on whatever
        // lies behind it.
        label->setInterceptsMouseClicks (true, false);
        label->setJustificationType (juce::Justification::centred);
        label->setText (text, juce::dontSendNotification);
        label->setMouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor);
        wiring.parent.addAndMakeVisible (label);
    }

    const auto rotary = juce::Slider::RotaryVerticalDrag;
    hpFreqKnob.setName ("HP FREQ");
    wiring.addSlider (hpFreqKnob, wiring.looks.smallKnobLook, rotary, PP::hpFreq, 36);

    for (auto [knob, name, index, isGain] : { std::tuple { &lowGainKnob, "GAIN", PP::lowBandGain, true },
                                              std::tuple { &lowFreqKnob, "FREQ", PP::lowBandFreq, false },
                                              std::tuple { &midGainKnob, "GAIN", PP::midBandGain, true },
                                              std::tuple { &midFreqKnob, "FREQ", PP::midBandFreq, false },
                                              std::tuple { &highGainKnob, "GAIN", PP::highBandGain, true },
                                              std::tuple { &highFreqKnob, "FREQ", PP::highBandFreq, false } })
    {
        knob->setName (name);
        wiring.addSlider (*knob, wiring.looks.knobLook, rotary, index, 42, isGain);
    }

    wiring.addComboBox (eqModelBox, wiring.looks.knobLook, PP::eqModel, 1);
    for (int i = 0; i < eqModelBox.getNumItems(); ++i)
        eqModelBox.changeItemText (i + 1, modelItemText (paramController, i));
    eqModelBox.setBufferedToImage (true);

    // The shelf buttons have no parameter index of their own; switchedParameter sends their
    // clicks, and those of the lamps, to the band's shape parameter.
    for (auto [button, toggles, index] :
         { std::tuple { &lowBellButton, true, (int) PP::lowBandShape },
           std::tuple { &highBellButton, true, (int) PP::highBandShape }, std::tuple { &lowShelfButton, true, -1 },
           std::tuple { &highShelfButton, true, -1 }, std::tuple { &eqSatButton, true, (int) PP::eqSat },
           std::tuple { &eqModelNextButton, false, -1 }, std::tuple { &eqModelPrevButton, false, -1 },
           std::tuple { &lowBandButton, true, (int) PP::lowBandBypass },
           std::tuple { &midBandButton, true, (int) PP::midBandBypass },
           std::tuple { &highBandButton, true, (int) PP::highBandBypass } })
        wiring.addImageButton (*button, toggles, index);

    // The shape lamps switch the shape too.
    for (auto* led : { &lowShelfLed, &lowBellLed, &highBellLed, &highShelfLed })
        led->addListener (&wiring.buttonListener);
}

void BandsSection::setScale (float scale, int model)
{
    updateButtonImages (scale, model);

    for (auto* label : { &lowDragLabel, &midDragLabel, &highDragLabel })
        label->setFont (getSemiBoldFont ((float) std::floor (18.0f * scale + 0.5f)));

    for (auto* led : { &lowShelfLed, &lowBellLed, &highShelfLed, &highBellLed })
        led->setScale (scale);
}

void BandsSection::updateButtonImages (float scale, int model)
{
    using PanelImages::applyButtonImages;
    applyButtonImages (lowShelfButton, "lowshelf", scale, model);
    applyButtonImages (highShelfButton, "highshelf", scale, model);
    // Both bell buttons use the same image set.
    applyButtonImages (lowBellButton, "bell", scale, model);
    applyButtonImages (highBellButton, "bell", scale, model);
    applyButtonImages (eqSatButton, "eqsat", scale, model);
    applyButtonImages (eqModelNextButton, "right", scale, model);
    applyButtonImages (eqModelPrevButton, "left", scale, model);

    for (auto* button : { &lowBandButton, &midBandButton, &highBandButton })
        applyButtonImages (*button, "on", scale, model);
}

void BandsSection::layout (const PanelPlacer& place)
{
    lowDragLabel.setBounds (place (165, 12, 60, 24));
    midDragLabel.setBounds (place (339, 66, 60, 24));
    highDragLabel.setBounds (place (508, 12, 60, 24));
    hpFreqKnob.setBounds (place (20, 109, 50, 72));
    lowGainKnob.setBounds (place (192, 35, 70, 90));
    lowFreqKnob.setBounds (place (108, 35, 70, 90));
    midGainKnob.setBounds (place (364, 89, 70, 90));
    midFreqKnob.setBounds (place (280, 89, 70, 90));
    highGainKnob.setBounds (place (537, 35, 70, 90));
    highFreqKnob.setBounds (place (453, 35, 70, 90));
    eqModelBox.setBounds (place (316, 14, 84, 20));
    lowBellButton.setBounds (place (142, 149, 27, 20));
    highBellButton.setBounds (place (544, 149, 27, 20));
    lowShelfButton.setBounds (place (114, 149, 27, 20));
    highShelfButton.setBounds (place (572, 149, 27, 20));
    eqSatButton.setBounds (place (320, 38, 76, 20));
    eqModelNextButton.setBounds (place (399, 14, 22, 20));
    eqModelPrevButton.setBounds (place (295, 14, 22, 20));
    lowBandButton.setBounds (place (173, 107, 23, 15));
    midBandButton.setBounds (place (345, 161, 23, 15));
    highBandButton.setBounds (place (518, 107, 23, 15));
    lowShelfLed.setBounds (place (116, 126, 23, 23));
    lowBellLed.setBounds (place (144, 126, 23, 23));
    highBellLed.setBounds (place (546, 126, 23, 23));
    highShelfLed.setBounds (place (574, 126, 23, 23));

    // The text boxes are sized in panel units too, so they scale with the knobs.
    hpFreqKnob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, place (50), place (21));
    for (auto* knob : { &lowGainKnob, &lowFreqKnob, &midGainKnob, &midFreqKnob, &highGainKnob, &highFreqKnob })
        knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, place (56), place (21));
}

bool BandsSection::followParameters()
{
    hpFreqKnob.followParameter();

    const std::pair<BetterSlider*, int> bandKnobs[] = {
        { &lowGainKnob, PP::lowBandGain }, { &lowFreqKnob, PP::lowBandFreq },   { &midGainKnob, PP::midBandGain },
        { &midFreqKnob, PP::midBandFreq }, { &highGainKnob, PP::highBandGain }, { &highFreqKnob, PP::highBandFreq }
    };

    // A custom model may give a band a new range and new snap values.
    for (auto [knob, index] : bandKnobs)
        if (paramController.testAndClearChanged (index, Parameter::changedRange | Parameter::changedVisibleRange))
            knob->refreshFromParameter();

    for (const auto& bandKnob : bandKnobs)
        bandKnob.first->followParameter();

    bool modelChanged = false;
    if (paramController.testAndClearChanged (PP::eqModel, Parameter::changedEditor))
    {
        // The upper bound is inclusive, so every model up to getMaxInt gets its current text.
        for (int i = 0; i <= paramController.getMaxInt (PP::eqModel); ++i)
            eqModelBox.changeItemText (i + 1, modelItemText (paramController, i));

        // Set without notification, so setting the box does not come back through handleSelection
        // as a user choice.
        eqModelBox.setSelectedId (paramController.getValueAsInt (PP::eqModel) + 1, juce::dontSendNotification);
        modelChanged = true;
    }

    // Only the switches whose editor flag is set are updated, and their flags are cleared.
    showToggles (true);

    return modelChanged;
}

void BandsSection::updateLamps (float scale, double eqSatLevel)
{
    eqModelGlow = nextGlow (eqModelGlow, eqSatButton.getToggleState(), eqSatLevel);
    // The glow is divided by the scale before it is given to the box.
    eqModelBox.setGlow (eqModelGlow / scale);

    // A true shape value means bell: it lights the bell lamp and darkens the shelf lamp.
    const bool lowBell = parameterAt (paramController, PP::lowBandShape).getValueAsBool();
    const bool highBell = parameterAt (paramController, PP::highBandShape).getValueAsBool();

    for (auto [led, lit] : { std::pair { &lowShelfLed, ! lowBell }, std::pair { &lowBellLed, lowBell },
                             std::pair { &highShelfLed, ! highBell }, std::pair { &highBellLed, highBell } })
        led->setBrightness (nextLampBrightness (led->getBrightness(), lit));
}

void BandsSection::updateDimming (bool dimmed, int quality)
{
    const bool lowOff = paramController.getValueAsBool (PP::lowBandBypass);
    const bool midOff = paramController.getValueAsBool (PP::midBandBypass);
    const bool highOff = paramController.getValueAsBool (PP::highBandBypass);
    const bool allOff = lowOff && midOff && highOff;
    constexpr int ecoQuality = 1;

    auto dim = [] (std::initializer_list<juce::Component*> components, bool shouldDim)
    {
        for (auto* c : components)
            c->setAlpha (alphaFor (shouldDim));
    };

    dim ({ &lowBandButton, &midBandButton, &highBandButton }, dimmed);
    dim ({ &lowGainKnob, &lowFreqKnob, &lowBellButton, &lowShelfButton, &lowShelfLed, &lowBellLed, &lowDragLabel },
         lowOff || dimmed);
    dim ({ &midGainKnob, &midFreqKnob, &midDragLabel }, midOff || dimmed);
    dim ({ &highGainKnob, &highFreqKnob, &highBellButton, &highShelfButton, &highShelfLed, &highBellLed,
           &highDragLabel },
         highOff || dimmed);
    // The model controls dim only when all three bands are off.
    dim ({ &eqModelBox, &eqModelNextButton, &eqModelPrevButton }, allOff || dimmed);
    // The saturation switch dims also when quality equals ecoQuality (1).
    dim ({ &eqSatButton }, allOff || quality == ecoQuality || dimmed);
    // The high-pass knob dims when it is at 0.
    dim ({ &hpFreqKnob }, hpFreqKnob.getValue() == 0.0 || dimmed);
}

void BandsSection::stepModel (int direction, VennbrookAudioProcessor& processor)
{
    // Converts the parameter value to a combo id, steps it, then takes 1 away again to get a model
    // index to store.
    const int id = steppedItemId (eqModelBox, paramController.getValueAsInt (PP::eqModel) + 1, direction);
    processor.setParameterFromEditor (PP::eqModel,
                                      parameterAt (paramController, PP::eqModel).valueToNormalised (id - 1));
    // The host is told of the change, which comes from the editor rather than through the host.
    processor.notifyHostOfChangedParameters();
}

bool BandsSection::handleClick (juce::Button* button, VennbrookAudioProcessor& processor)
{
    if (button == &eqModelNextButton || button == &eqModelPrevButton)
    {
        stepModel (button == &eqModelNextButton ? 1 : -1, processor);
        return true;
    }

    // Every other control here switches its parameter to the other value, read from the
    // parameter rather than from the button's toggle: a button shows what an undo, a preset
    // or a paste set only from the next frame, and toggled from the state before, it would
    // set again what the parameter already holds.
    const int index = switchedParameter (button);
    if (index < 0)
        return false;

    processor.setParameterFromEditor (index, paramController.getValueAsBool (index) ? 0.0f : 1.0f);
    // The buttons show it now, not on the next frame: a click on one before that frame
    // would toggle it from the value before.
    showToggles (false);
    return true;
}

int BandsSection::switchedParameter (const juce::Button* button) const
{
    // All four shape controls of a band map to one parameter, so a click on any of them flips the
    // shape to the other value, whichever control was pressed.
    if (button == &lowBellButton || button == &lowShelfButton || button == &lowShelfLed || button == &lowBellLed)
        return PP::lowBandShape;
    if (button == &highBellButton || button == &highShelfButton || button == &highShelfLed || button == &highBellLed)
        return PP::highBandShape;

    const std::pair<const juce::Button*, int> switches[] = { { &eqSatButton, PP::eqSat },
                                                             { &lowBandButton, PP::lowBandBypass },
                                                             { &midBandButton, PP::midBandBypass },
                                                             { &highBandButton, PP::highBandBypass } };
    for (const auto& [candidate, index] : switches)
        if (candidate == button)
            return index;

    // -1 tells handleClick the button does not belong to this section.
    return -1;
}

// A band's bell and shelf buttons show one parameter: a change of it changes both.
void BandsSection::showToggles (bool changedOnly)
{
    const auto show = [this, changedOnly] (int index, std::initializer_list<std::pair<juce::Button*, bool>> buttons)
    {
        // With changedOnly, a parameter whose flag is not set is skipped, and a set flag is
        // cleared by the test.
        if (changedOnly && ! paramController.testAndClearChanged (index, Parameter::changedEditor))
            return;

        const bool on = paramController.getValueAsBool (index);
        for (auto [button, inverted] : buttons)
            button->setToggleState (on != inverted, juce::dontSendNotification);
    };

    show (PP::eqSat, { { &eqSatButton, false } });
    show (PP::lowBandShape, { { &lowBellButton, false }, { &lowShelfButton, true } });
    show (PP::highBandShape, { { &highBellButton, false }, { &highShelfButton, true } });
    show (PP::lowBandBypass, { { &lowBandButton, false } });
    show (PP::midBandBypass, { { &midBandButton, false } });
    show (PP::highBandBypass, { { &highBandButton, false } });
}

bool BandsSection::handleSelection (juce::ComboBox* box, VennbrookAudioProcessor& processor)
{
    if (box != &eqModelBox)
        return false;

    processor.setParameterFromEditor (
        PP::eqModel, parameterAt (paramController, PP::eqModel).valueToNormalised (eqModelBox.getSelectedId() - 1));
    processor.notifyHostOfChangedParameters();
    return true;
}

void BandsSection::addHelpAreas (std::vector<HelpArea>& rows, float scale) const
{
    using G = HelpArea;
    auto b = [] (const juce::Component& c) { return c.getBounds(); };
    auto unionOf = [] (std::initializer_list<const juce::Component*> cs)
    {
        // An empty rectangle is the start: the union of an empty rectangle with another gives the
        // other, so the result spans only the listed components.
        juce::Rectangle<int> r;
        for (auto* c : cs)
            r = r.getUnion (c->getBounds());
        return r;
    };

    // Grouped controls use the union of their bounds; single controls use their bounds grown by
    // scaled margins.
    rows.push_back ({ unionOf ({ &eqModelNextButton, &eqModelPrevButton, &eqModelBox }), "eqModel", 2 });
    rows.push_back ({ G::grown (b (eqSatButton), scale, 2, 2, 4, 4), "eqSat", 2 });
    rows.push_back ({ G::grown (b (hpFreqKnob), scale, 0, 21, 0, 28), "hpFreq", -1 });
    rows.push_back ({ G::grown (b (highBandButton), scale, 3, 3, 4, 4), "highBandOnOff", 3 });
    rows.push_back ({ G::grown (b (highFreqKnob), scale, 4, 27, 4, 36), "highBandFreq", 3 });
    rows.push_back ({ G::grown (b (highGainKnob), scale, 2, 27, 4, 36), "highBandGain", 3 });
    rows.push_back (
        { unionOf ({ &highBellButton, &highShelfButton, &highShelfLed, &highBellLed }), "highBandShape", 0 });
    rows.push_back ({ G::grown (b (midBandButton), scale, 3, 3, 4, 4), "midBandOnOff", 0 });
    rows.push_back ({ G::grown (b (midFreqKnob), scale, 4, 27, 4, 36), "midBandFreq", 0 });
    rows.push_back ({ G::grown (b (midGainKnob), scale, 4, 27, 4, 36), "midBandGain", 0 });
    rows.push_back ({ G::grown (b (lowBandButton), scale, 3, 3, 4, 4), "lowBandOnOff", 1 });
    rows.push_back ({ G::grown (b (lowFreqKnob), scale, 4, 27, 4, 36), "lowBandFreq", 1 });
    rows.push_back ({ G::grown (b (lowGainKnob), scale, 2, 27, 4, 36), "lowBandGain", 1 });
    rows.push_back ({ unionOf ({ &lowBellButton, &lowShelfButton, &lowShelfLed, &lowBellLed }), "lowBandShape", 0 });
}
