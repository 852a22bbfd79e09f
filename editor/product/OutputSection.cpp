/*
 * Builds, scales, lays out and updates the output column and the toolbar's mode, quality and
 * bypass controls. build runs first to attach each control to the editor and its parameter; layout
 * and setScale follow the editor's size. followParameters and updateLamps are called repeatedly to
 * copy flagged parameter values and meter levels onto the controls. User actions come back through
 * handleClick and handleSelection, which write to the processor and return false for controls that
 * are not this section's, so the caller can offer them elsewhere.
 */
#include "editor/product/OutputSection.h"

#include "editor/product/PanelImages.h"

#include "params/control/ParamController.h"
#include "processor/ProductParameters.h"
#include "processor/VennbrookAudioProcessor.h"

namespace PP = ProductParameters;

namespace
{
// Combo boxes and arrows yield plain item values, while the processor takes normalised ones, so
// the parameter converts them.
float normalisedOf (ParamController& controller, int index, double value)
{
    return controller.getParamManager().getParam (index).valueToNormalised (value);
}
}   // namespace

OutputSection::OutputSection (ParamController& controller) : paramController (controller) {}

void OutputSection::build (const PanelWiring& wiring)
{
    clipLed.setColourIndex (1);
    autoGainLed.setColourIndex (0);
    wiring.parent.addAndMakeVisible (clipLed);
    wiring.parent.addAndMakeVisible (autoGainLed);

    // The drive control reads as calibration: it sets how hot the stage is hit.
    outDriveSlider.setName ("CALIBRATE");
    wiring.addSlider (outDriveSlider, wiring.looks.knobLook, juce::Slider::LinearBarVertical, PP::outSatDrive);
    outGainSlider.setName ("OUT GAIN");
    wiring.addSlider (outGainSlider, wiring.looks.knobLook, juce::Slider::LinearBarVertical, PP::outGain);

    outStageBox.setName ("OUT STAGE");
    wiring.addComboBox (outStageBox, wiring.looks.knobLook, PP::outSatModel, 1);
    outStageBox.setBufferedToImage (true);
    wiring.addComboBox (modeBox, wiring.toolbarLook, PP::mode, 1);
    wiring.addComboBox (qualityBox, wiring.toolbarLook, PP::quality, 2);

    // The stage arrows are plain buttons bound to no parameter (-1) and stepped in handleClick;
    // bypass and auto gain are toggles bound to their parameters.
    for (auto [button, toggles, index] :
         { std::tuple { &outStageUpButton, false, -1 }, std::tuple { &outStageDownButton, false, -1 },
           std::tuple { &bypassButton, true, (int) PP::bypass },
           std::tuple { &autoGainButton, true, (int) PP::autoGain } })
        wiring.addImageButton (*button, toggles, index);

    // A click on the clip lamp forgets the held peak; the auto-gain lamp only shows.
    clipLed.addListener (&wiring.buttonListener);
    autoGainLed.setInterceptsMouseClicks (false, false);
}

void OutputSection::setScale (float scale, int model)
{
    updateButtonImages (scale, model);
    clipLed.setScale (scale);
    autoGainLed.setScale (scale);
}

void OutputSection::updateButtonImages (float scale, int model)
{
    using PanelImages::applyButtonImages;
    applyButtonImages (outStageUpButton, "up", scale, model);
    applyButtonImages (outStageDownButton, "down", scale, model);
    applyButtonImages (bypassButton, "bypass", scale, model);
    applyButtonImages (autoGainButton, "auto", scale, model);
}

void OutputSection::layout (const PanelPlacer& place, int helpButtonX)
{
    outDriveSlider.setBounds (place (641, 91, 54, 21));
    outGainSlider.setBounds (place (641, 139, 54, 21));
    outStageBox.setBounds (place (641, 25, 54, 21));

    // The toolbar row is chained leftwards from the help button by placed offsets of 64, 68 and
    // 56: with unscaled offsets and a help button at x 700, bypass sits at 636, mode at 568 and
    // quality at 512.
    bypassButton.setBounds (helpButtonX - place (64), place (4), place (55), place (23));
    modeBox.setBounds (bypassButton.getX() - place (68), place (3), place (55), place (22));
    qualityBox.setBounds (modeBox.getX() - place (56), place (3), place (55), place (22));

    outStageDownButton.setBounds (place (668, 49, 27, 20));
    outStageUpButton.setBounds (place (642, 49, 27, 20));
    autoGainButton.setBounds (place (642, 163, 55, 20));
    clipLed.setBounds (place (691, 137, 23, 23));
    autoGainLed.setBounds (place (691, 160, 23, 23));

    outGainSlider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, place (56), place (21));
    outDriveSlider.setTextBoxStyle (juce::Slider::TextBoxAbove, false, place (56), place (21));
}

void OutputSection::followParameters()
{
    outDriveSlider.followParameter();
    outGainSlider.followParameter();

    // Item ids are the parameter value plus one, because a JUCE combo box reserves id 0 for no
    // selection. testAndClearChanged clears the flag, so each change is applied once, and no
    // notification is sent, so this never calls back into handleSelection.
    for (auto [box, index] : { std::pair { (juce::ComboBox*) &outStageBox, (int) PP::outSatModel },
                               std::pair { &modeBox, (int) PP::mode }, std::pair { &qualityBox, (int) PP::quality } })
        if (paramController.testAndClearChanged (index, Parameter::changedEditor))
            box->setSelectedId (paramController.getValueAsInt (index) + 1, juce::dontSendNotification);

    for (auto [button, index] :
         { std::pair { &bypassButton, (int) PP::bypass }, std::pair { &autoGainButton, (int) PP::autoGain } })
        if (paramController.testAndClearChanged (index, Parameter::changedEditor))
            button->setToggleState (paramController.getParamManager().getParam (index).getValueAsBool(),
                                    juce::dontSendNotification);
}

void OutputSection::updateLamps (float scale, double outStageLevel, double heldPeak)
{
    // Only a selected stage other than the first item glows, and the glow is divided by the scale
    // before it reaches the box.
    outStageGlow = nextGlow (outStageGlow, outStageBox.getSelectedItemIndex() != 0, outStageLevel);
    outStageBox.setGlow (outStageGlow / scale);

    autoGainLed.setBrightness (nextLampBrightness (autoGainLed.getBrightness(), autoGainButton.getToggleState()));
    // The clip lamp lights for a held peak above full scale, which is 1.0 linear.
    clipLed.setBrightness (nextLampBrightness (clipLed.getBrightness(), (float) heldPeak > 1.0f));
}

void OutputSection::updateDimming (bool dimmed, bool mono, int quality, bool remoteConnection)
{
    constexpr int ecoQuality = 1;
    const bool eco = quality == ecoQuality;

    for (auto* c : std::initializer_list<juce::Component*> { &autoGainButton, &outGainSlider, &clipLed, &autoGainLed })
        c->setAlpha (alphaFor (dimmed));

    // Drive is dimmed when the first out-stage item is chosen and EQ saturation is off, and also
    // in eco quality (value 1) or when the panel is dimmed.
    const bool driveHasNoEffect = outStageBox.getSelectedId() == 1 && ! paramController.getValueAsBool (PP::eqSat);
    outDriveSlider.setAlpha (alphaFor (driveHasNoEffect || eco || dimmed));
    modeBox.setAlpha (alphaFor (mono));

    for (auto* c : std::initializer_list<juce::Component*> { &outStageBox, &outStageDownButton, &outStageUpButton })
        c->setAlpha (alphaFor (eco || dimmed));

    // The quality box is only touched when there is a remote connection, where it is dimmed.
    if (remoteConnection)
        qualityBox.setAlpha (alphaFor (true));
}

void OutputSection::stepStage (int direction, VennbrookAudioProcessor& processor)
{
    // Steps from the parameter, not from the box's selection, which can lag a frame behind. Down
    // moves +1 through the items and up moves −1, and id − 1 is the parameter value.
    const int id = steppedItemId (outStageBox, paramController.getValueAsInt (PP::outSatModel) + 1, direction);
    processor.setParameterFromEditor (PP::outSatModel, normalisedOf (paramController, PP::outSatModel, id - 1));
}

bool OutputSection::handleClick (juce::Button* button, VennbrookAudioProcessor& processor)
{
    // A switch takes the other value from its parameter rather than from its toggle, which
    // shows what an undo, a preset or a paste set only from the next frame; the button
    // shows the parameter at once, so a click before that frame switches from it too.
    const auto switchOver = [this, &processor, button] (int index, bool reset)
    {
        // A reset restores the flagged parameters to their defaults and applies them as one
        // change.
        if (reset)
        {
            paramController.resetFlaggedToDefault();
            processor.applyValuesChangedTogether();
        }
        else
            processor.setParameterFromEditor (index, paramController.getValueAsBool (index) ? 0.0f : 1.0f);
        // The toggle is set from the parameter after the write, without notification, so it shows
        // what the processor now holds.
        button->setToggleState (paramController.getValueAsBool (index), juce::dontSendNotification);
    };

    // Alt-click on bypass resets the panel's main settings and leaves bypass alone.
    if (button == &bypassButton)
        switchOver (PP::bypass, juce::ModifierKeys::getCurrentModifiers().isAltDown());
    else if (button == &outStageUpButton || button == &outStageDownButton)
        stepStage (button == &outStageDownButton ? 1 : -1, processor);
    else if (button == &autoGainButton)
        switchOver (PP::autoGain, false);
    else if (button == &clipLed)
        processor.sendDataValue ({});
    else
        return false;

    // True tells the caller that the click was handled here.
    return true;
}

bool OutputSection::handleSelection (juce::ComboBox* box, VennbrookAudioProcessor& processor)
{
    for (auto [candidate, index] :
         { std::pair { (juce::ComboBox*) &outStageBox, (int) PP::outSatModel }, std::pair { &modeBox, (int) PP::mode },
           std::pair { &qualityBox, (int) PP::quality } })
    {
        if (box == candidate)
        {
            // An item id of 3 becomes the value 2, normalised for the processor.
            processor.setParameterFromEditor (index, normalisedOf (paramController, index, box->getSelectedId() - 1));
            return true;
        }
    }

    return false;
}

void OutputSection::addHelpAreas (std::vector<HelpArea>& rows, float scale) const
{
    // Grown 21 up and 28 taller at scale 1, so the area takes in the caption above the control;
    // the stage area also spans its arrow buttons.
    const auto stage = HelpArea::grown (outStageBox.getBounds(), scale, 0, 21, 0, 28)
                           .getUnion (outStageDownButton.getBounds())
                           .getUnion (outStageUpButton.getBounds());

    // Side 3 opens the column's tips to the right, while the toolbar rows use 0, below.
    rows.push_back ({ stage, "outSat", 3 });
    rows.push_back ({ autoGainButton.getBounds(), "autoGain", 3 });
    rows.push_back ({ HelpArea::grown (clipLed.getBounds(), scale, 3, 3, 4, 4), "outGainTrim", 3 });
    rows.push_back ({ HelpArea::grown (outDriveSlider.getBounds(), scale, 0, 21, 0, 28), "outSatDrive", 3 });
    rows.push_back ({ HelpArea::grown (outGainSlider.getBounds(), scale, 0, 21, 0, 28), "outGain", 3 });
    rows.push_back ({ bypassButton.getBounds(), "bypass", 0 });
    rows.push_back ({ modeBox.getBounds(), "processMode", 0 });
    rows.push_back ({ qualityBox.getBounds(), "qualityMode", 0 });
}
