/*
 * Builds the equaliser panel from its bands, output and calibration sections, lays them out, and
 * paints the model's background under the shell's top bar. The bands and output sections are wired
 * through one local PanelWiring, and then every named child gets a caption. Each frame collects
 * the processor's replies, reads the changed data values, lets the sections follow their
 * parameters and lamps, and only then asks for the next values. Clicks and selections reach the
 * shell first, then the bands, and the output only when the bands did not claim them.
 */
#include "editor/product/VennbrookTemplateAudioProcessorEditor.h"

#include "editor/help/DynamicHelpOverlay.h"
#include "editor/product/PanelImages.h"

#include "gui/text/SharedTypefaces.h"

#include "params/control/ParamController.h"
#include "processor/ProductParameters.h"
#include "processor/VennbrookAudioProcessor.h"

namespace PP = ProductParameters;

namespace
{
const juce::Colour captionColour (0xfff2f2f2);
const juce::Colour errorColour (0xffff0000);
}   // namespace

VennbrookTemplateAudioProcessorEditor::VennbrookTemplateAudioProcessorEditor (VennbrookAudioProcessor& owner)
    : VennbrookEditor (owner), bands (paramController), output (paramController)
{
    setBaseSize (baseContentWidth, baseContentHeight);

    // The editor itself is the parent and the slider, button and combo listener. The wiring is a
    // local, so it lasts only for the build calls below.
    const PanelWiring wiring { *this,           *this,      *this,
                               *this,           looks,      toolbarLook,
                               paramController, controlMap, [this] (BetterSlider* slider) { registerSlider (slider); } };
    bands.build (wiring);
    output.build (wiring);
    calibration.build (looks, *this);
    // Runs after all three sections are built, because it captions only the named children present
    // at this point.
    addCaptions();

    // The scale is applied to the looks and button images first. Then one frame runs at once, so
    // the controls show the parameters and data before the first timer tick.
    setUiScale (scale);
    timerCallback();
}

VennbrookTemplateAudioProcessorEditor::~VennbrookTemplateAudioProcessorEditor()
{
    // No frame may run while this class's members are being destroyed.
    stopFrames();
}

void VennbrookTemplateAudioProcessorEditor::addCaptions()
{
    // Only the controls that carry a name get a caption; the shell's own children are
    // all unnamed.
    juce::Array<juce::Component*> named;
    for (auto* child : getChildren())
        if (child->getName().isNotEmpty())
            named.add (child);

    // Collected first: adding the captions changes the child list.
    for (auto* child : named)
    {
        auto* caption = controlLabels.add (new ControlLabel (*child));
        caption->setBufferedToImage (true);
        caption->setInterceptsMouseClicks (false, false);
        caption->setJustificationType (juce::Justification::centred);
        caption->setLookAndFeel (&looks.captionLook);
        // Provisional: resized sets the caption font again at 12.5 once the layout has run.
        caption->setFont (getSemiBoldFont ((float) scaled (13.0f)));
        caption->setColour (juce::Label::textColourId, captionColour);
        addAndMakeVisible (caption);
    }
}

// The EQ model picks both the background colour and the buttons' tint, so every scale or image
// update reads it again.
int VennbrookTemplateAudioProcessorEditor::currentModel() const { return paramController.getValueAsInt (PP::eqModel); }

//==============================================================================
void VennbrookTemplateAudioProcessorEditor::applyScaleToLookAndFeels()
{
    VennbrookEditor::applyScaleToLookAndFeels();
    updateButtonImages();
    looks.setScale (scale);
    bands.setScale (scale, currentModel());
    output.setScale (scale, currentModel());
}

// Called on a scale change, and from the frame whenever the bands report a change that needs new
// images.
void VennbrookTemplateAudioProcessorEditor::updateButtonImages()
{
    bands.updateButtonImages (scale, currentModel());
    output.updateButtonImages (scale, currentModel());
}

void VennbrookTemplateAudioProcessorEditor::resized()
{
    VennbrookEditor::resized();

    // Sections give unscaled numbers below the top bar. At scale 1.25 a value of 100 becomes floor
    // (125 + 0.5) = 125 pixels.
    const PanelPlacer place { scale, toolbarHeight };
    bands.layout (place);
    // The help button's x is read only after the shell's own layout has run above.
    output.layout (place, helpButton.getX());
    // The calibrate button sits exactly over OUT GAIN, so it must be placed after the output
    // section's layout.
    calibration.calibrateButton.setBounds (output.outGainSlider.getBounds());

    for (auto* caption : controlLabels)
    {
        // Each caption is rescaled and moved after its control has been placed.
        caption->setScale (scale);
        caption->repaint();
        caption->updatePosition();
        caption->setFont (getSemiBoldFont ((float) scaled (12.5f)));
    }
}

void VennbrookTemplateAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);

    // An unknown model has no background name, and the panel then stays plain black.
    const auto name = PanelImages::backgroundName (currentModel(), scale);
    if (name.isNotEmpty())
        g.drawImageAt (PanelImages::load (name), 0, toolbarHeight);
}

//==============================================================================
void VennbrookTemplateAudioProcessorEditor::timerCallback()
{
    // Replies are collected before the cached values are read, so this frame sees the newest ones.
    vennbrookProcessor.pollReplies();
    readDataValues();

    // A change reported by the bands needs new button images and a full repaint, because the
    // background depends on the model too.
    if (bands.followParameters())
    {
        updateButtonImages();
        repaint();
    }
    output.followParameters();

    bands.updateLamps (scale, eqSatLevel);
    output.updateLamps (scale, outStageLevel, heldPeak);

    auto& gain = paramController.getParamManager().getParam (PP::outGain);
    // The read-out gets the OUT GAIN range along with the held peak.
    calibration.showReadOut (heldPeak, gain.getMin(), gain.getMax());
    // OUT GAIN stays while a value is being typed into it: taken out, its text field
    // would lose the keyboard focus, which commits the half-typed value and hands the
    // next keys to another control. It stays while it is dragged too: a drag to the
    // right runs onto the clip lamp, and the bar would vanish under the user's hand.
    calibration.followHover (*this, output.outGainSlider, output.clipLed.getBounds(),
                             ! output.bypassButton.getToggleState() && getOverlay() == nullptr
                                 && ! output.outGainSlider.isValueBoxBeingEdited()
                                 && ! output.outGainSlider.isMouseButtonDown (true));

    // The next values are requested only after this frame has used the current ones. The shell's
    // own frame runs last.
    requestDataValues();
    VennbrookEditor::timerCallback();
}

void VennbrookTemplateAudioProcessorEditor::readDataValues()
{
    // A value is copied only when the processor marks it changed, so each member keeps its last
    // reading between replies.
    auto& data = static_cast<DataInterface&> (vennbrookProcessor);

    // The custom model's expression error: shown while there is one, gone once the
    // expression is fixed.
    if (data.isValueChanged (DataValue::engineMessage))
    {
        const auto message = data.getCachedValue (DataValue::engineMessage).toString();
        if (message.isNotEmpty())
        {
            // The banner is remembered so that a later empty message can tell it apart from
            // another banner that has replaced it.
            showBanner (errorColour, message, "Data_GUI_ExpressionError", 0);
            errorBanner = getBanner();
        }
        else if (isErrorBannerShown())
        {
            // An empty message closes the banner only while the error banner is still the one
            // shown; any other banner stays.
            closeBanner();
        }
    }

    if (data.isValueChanged (DataValue::monoFlag))
        monoFlag = (bool) data.getCachedValue (DataValue::monoFlag);
    if (data.isValueChanged (DataValue::bypassedFlag))
        bypassedFlag = (bool) data.getCachedValue (DataValue::bypassedFlag);
    if (data.isValueChanged (DataValue::heldPeak))
        heldPeak = (double) data.getCachedValue (DataValue::heldPeak);
    if (data.isValueChanged (DataValue::outStageLevel))
        outStageLevel = (double) data.getCachedValue (DataValue::outStageLevel);
    if (data.isValueChanged (DataValue::eqSatLevel))
        eqSatLevel = (double) data.getCachedValue (DataValue::eqSatLevel);
}

bool VennbrookTemplateAudioProcessorEditor::isErrorBannerShown() const
{
    // The SafePointer turns null once the banner is deleted, and a different banner on top fails
    // the comparison.
    return errorBanner != nullptr && errorBanner == getBanner();
}

void VennbrookTemplateAudioProcessorEditor::requestDataValues()
{
    auto& data = static_cast<DataInterface&> (vennbrookProcessor);

    // These three values are asked for every frame, whatever is shown.
    for (auto index : { DataValue::monoFlag, DataValue::bypassedFlag, DataValue::heldPeak })
        data.requestDataValue (index);

    // Levels only while something shows them. The message while no other banner hides
    // it, and while its own banner is up, so the banner goes when the error is over.
    if (bands.eqSatButton.getToggleState())
        data.requestDataValue (DataValue::eqSatLevel);
    if (output.outStageBox.getSelectedItemIndex() != 0)
        data.requestDataValue (DataValue::outStageLevel);
    if (getBanner() == nullptr || isErrorBannerShown())
        data.requestDataValue (DataValue::engineMessage);
}

void VennbrookTemplateAudioProcessorEditor::updateControlStates()
{
    // Either the local bypass button or the processor's bypassed flag dims the controls.
    const bool dimmed = output.bypassButton.getToggleState() || bypassedFlag;
    const int quality = paramController.getValueAsInt (PP::quality);

    bands.updateDimming (dimmed, quality);
    output.updateDimming (dimmed, monoFlag, quality, vennbrookProcessor.hasRemoteConnection());

    // Captions follow their controls after the sections have set their dimming.
    for (auto* caption : controlLabels)
        caption->followControl();
}

//==============================================================================
void VennbrookTemplateAudioProcessorEditor::showCalibrateButton (bool show)
{
    calibration.show (show, *this, output.outGainSlider);
}

void VennbrookTemplateAudioProcessorEditor::clearHeldPeak() { vennbrookProcessor.sendDataValue ({}); }

void VennbrookTemplateAudioProcessorEditor::calibrate()
{
    // The button is hidden and the calibration dismissed even when there is nothing to calibrate.
    showCalibrateButton (false);
    calibration.dismiss();

    // At or below silentPeak there is no level to calibrate against, and the held peak is kept.
    if (heldPeak <= CalibrationSection::silentPeak)
        return;

    auto& gain = paramController.getParamManager().getParam (PP::outGain);
    // The new gain is worked out in the parameter's own units from the current gain and the held
    // peak, within the gain's range. It is normalised only when it is handed to the processor.
    const auto newGain = CalibrationSection::calibratedGain (gain.getValue(), heldPeak, gain.getMin(), gain.getMax());
    vennbrookProcessor.setParameterFromEditor (PP::outGain, gain.valueToNormalised (newGain));
    // Cleared after the gain is set, so the peak measured before the change is not used again.
    clearHeldPeak();
}

void VennbrookTemplateAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    VennbrookEditor::buttonClicked (button);

    // The calibrate button belongs to no section, so it is checked before the sections get their
    // turn.
    if (button == &calibration.calibrateButton)
        calibrate();
    else if (! bands.handleClick (button, vennbrookProcessor))
        output.handleClick (button, vennbrookProcessor);
}

void VennbrookTemplateAudioProcessorEditor::comboBoxChanged (juce::ComboBox* box)
{
    // The preset box is the shell's alone.
    VennbrookEditor::comboBoxChanged (box);

    // The output section sees the box only when the bands did not take it.
    if (! bands.handleSelection (box, vennbrookProcessor))
        output.handleSelection (box, vennbrookProcessor);
}

void VennbrookTemplateAudioProcessorEditor::actionListenerCallback (const juce::String& message)
{
    VennbrookEditor::actionListenerCallback (message);
}

//==============================================================================
std::vector<HelpArea> VennbrookTemplateAudioProcessorEditor::getHelpAreas() const
{
    // Rows are collected bands first, which is also the order the overlay registers them.
    std::vector<HelpArea> rows;
    bands.addHelpAreas (rows, scale);
    output.addHelpAreas (rows, scale);
    return rows;
}

void VennbrookTemplateAudioProcessorEditor::addHelpItems (DynamicHelpOverlay& helpOverlay)
{
    // The shell's help items go in before the panel's.
    VennbrookEditor::addHelpItems (helpOverlay);

    for (const auto& row : getHelpAreas())
        helpOverlay.addHelpItem (row.area, row.helpId, row.side);
}
