#pragma once

#include "editor/product/BandsSection.h"
#include "editor/product/CalibrationSection.h"
#include "editor/product/ControlLabel.h"
#include "editor/product/HelpArea.h"
#include "editor/product/OutputSection.h"
#include "editor/product/ProductLooks.h"
#include "editor/shell/VennbrookEditor.h"

#include <vector>

// The product's editor: the equaliser's panel under the shell's top bar. The panel is
// made of three sections (bands, output, calibration) whose controls are the editor's
// direct children; every frame the editor mirrors the parameters and the processor's
// data values into them.
class VennbrookTemplateAudioProcessorEditor : public VennbrookEditor
{
public:
    explicit VennbrookTemplateAudioProcessorEditor (VennbrookAudioProcessor& owner);
    ~VennbrookTemplateAudioProcessorEditor() override;

    static constexpr int baseContentWidth = 715;
    static constexpr int baseContentHeight = 195;

    //==== VennbrookEditor
    void timerCallback() override;
    void applyScaleToLookAndFeels() override;
    void updateControlStates() override;
    void addHelpItems (DynamicHelpOverlay& helpOverlay) override;

    //==== juce::Component and listeners
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void actionListenerCallback (const juce::String& message) override;

    // The panel's help areas in editor coordinates, in the order they are registered.
    std::vector<HelpArea> getHelpAreas() const;

    void updateButtonImages();
    void showCalibrateButton (bool show);

    BandsSection& getBands() noexcept { return bands; }
    OutputSection& getOutput() noexcept { return output; }
    CalibrationSection& getCalibration() noexcept { return calibration; }
    const juce::OwnedArray<ControlLabel>& getControlLabels() const noexcept { return controlLabels; }
    double getHeldPeak() const noexcept { return heldPeak; }

private:
    void addCaptions();
    void readDataValues();
    void requestDataValues();
    bool isErrorBannerShown() const;
    void clearHeldPeak();
    void calibrate();
    int currentModel() const;

    ProductLooks looks;

    bool monoFlag = false, bypassedFlag = false;
    double heldPeak = 0.0, outStageLevel = 0.0, eqSatLevel = 0.0;
    // The banner that shows the expression error, so fixing the error closes only it.
    juce::Component::SafePointer<InfoBanner> errorBanner;

    juce::OwnedArray<ControlLabel> controlLabels;
    BandsSection bands;
    OutputSection output;
    CalibrationSection calibration;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VennbrookTemplateAudioProcessorEditor)
};
