/*
 * Paints the toggle via drawStateToggle, passing half-alpha white before opaque white, the reverse
 * of the AB look; highlight and toggle state go unread.
 */
#include "gui/looks/LookAndFeelToolbarBA.h"

void LookAndFeelToolbarBA::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool,
                                             bool shouldDrawButtonAsDown)
{
    drawStateToggle (g, button, shouldDrawButtonAsDown, juce::Colour (0x7fffffff), juce::Colour (0xffffffff));
}
