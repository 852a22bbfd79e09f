/*
 * Passes the shared embossed painter a SemiBold font of 24 times the interface scale.
 */
#include "gui/looks/LookAndFeelBigLabel.h"

#include "gui/looks/EmbossedLabelText.h"
#include "gui/text/SharedTypefaces.h"

void LookAndFeelBigLabel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    drawEmbossedLabel (g, label, getSemiBoldFont (24.0f * scale), juce::Colour (0xff111111));
}
