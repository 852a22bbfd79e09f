#pragma once

#include "editor/product/HelpArea.h"
#include "editor/product/PanelWiring.h"

#include "gui/widgets/GlowingComboBox.h"
#include "gui/widgets/LEDComponent.h"

#include <vector>

class VennbrookAudioProcessor;

// The output half of the panel and the product's top-bar boxes: the output stage with
// its drive, the output gain, auto gain, the clip lamp, bypass, channel mode and
// quality.
class OutputSection
{
public:
    explicit OutputSection (ParamController& controller);

    void build (const PanelWiring& wiring);
    void setScale (float scale, int model);
    void updateButtonImages (float scale, int model);
    // The top-bar boxes line up leftwards from the shell's help button.
    void layout (const PanelPlacer& place, int helpButtonX);

    void followParameters();
    void updateLamps (float scale, double outStageLevel, double heldPeak);
    void updateDimming (bool dimmed, bool mono, int quality, bool remoteConnection);
    bool handleClick (juce::Button* button, VennbrookAudioProcessor& processor);
    bool handleSelection (juce::ComboBox* box, VennbrookAudioProcessor& processor);
    void addHelpAreas (std::vector<HelpArea>& rows, float scale) const;

    ParamController& paramController;

    BetterSlider outDriveSlider, outGainSlider;
    GlowingComboBox outStageBox;
    juce::ComboBox modeBox, qualityBox;
    juce::ImageButton outStageUpButton, outStageDownButton, bypassButton, autoGainButton;
    LEDComponent clipLed, autoGainLed;

    float outStageGlow = 0.0f;

private:
    void stepStage (int direction, VennbrookAudioProcessor& processor);

    JUCE_DECLARE_NON_COPYABLE (OutputSection)
};
