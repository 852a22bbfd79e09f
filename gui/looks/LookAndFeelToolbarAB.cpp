/*
 * Paints the toggle via drawStateToggle, passing opaque white before half-alpha white; highlight
 * and toggle state go unread.
 */
#include "gui/looks/LookAndFeelToolbarAB.h"

void LookAndFeelToolbarAB::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool,
                                             bool shouldDrawButtonAsDown)
{
    drawStateToggle (g, button, shouldDrawButtonAsDown, juce::Colour (0xffffffff), juce::Colour (0x7fffffff));
}
