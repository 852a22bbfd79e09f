#pragma once

#include "editor/product/DragLabel.h"
#include "editor/product/HelpArea.h"
#include "editor/product/PanelWiring.h"

#include "gui/widgets/GlowingComboBox.h"
#include "gui/widgets/LEDComponent.h"

#include <vector>

class VennbrookAudioProcessor;

// The equaliser's half of the panel: the HP filter, the three bands with their knobs,
// drag labels, shape buttons and lamps and on/off buttons, and the EQ model selector
// with its arrows and the EQ saturation switch.
class BandsSection
{
public:
    explicit BandsSection (ParamController& controller);

    void build (const PanelWiring& wiring);
    void setScale (float scale, int model);
    void updateButtonImages (float scale, int model);
    void layout (const PanelPlacer& place);

    // Follows the parameters the editor flagged; true when the EQ model changed.
    bool followParameters();
    void updateLamps (float scale, double eqSatLevel);
    void updateDimming (bool dimmed, int quality);
    bool handleClick (juce::Button* button, VennbrookAudioProcessor& processor);
    bool handleSelection (juce::ComboBox* box, VennbrookAudioProcessor& processor);
    void addHelpAreas (std::vector<HelpArea>& rows, float scale) const;

    // "American" or a custom model's name, with "*" when it has its own expression.
    static juce::String modelItemText (const ParamController& controller, int model);

    ParamController& paramController;

    DragLabel lowDragLabel, midDragLabel, highDragLabel;
    BetterSlider hpFreqKnob, lowGainKnob, lowFreqKnob, midGainKnob, midFreqKnob, highGainKnob, highFreqKnob;
    GlowingComboBox eqModelBox;
    juce::ImageButton lowBellButton, highBellButton, lowShelfButton, highShelfButton, eqSatButton, eqModelNextButton,
        eqModelPrevButton, lowBandButton, midBandButton, highBandButton;
    LEDComponent lowShelfLed, lowBellLed, highShelfLed, highBellLed;

    float eqModelGlow = 0.0f;

private:
    void stepModel (int direction, VennbrookAudioProcessor& processor);
    // The parameter a click on the button switches; -1 for none.
    int switchedParameter (const juce::Button* button) const;
    // Shows the switches' parameters on their buttons; only those the editor flagged.
    void showToggles (bool changedOnly);

    JUCE_DECLARE_NON_COPYABLE (BandsSection)
};
