#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A sheet of the overlay looks at one user-interface scale: buttons, toggles,
    combo box, label, text field and slider of the overlay look, its symbol,
    check-box and text-field variants, the overlay text and headline looks, an
    alert box, the dialog title bar, a popup menu and a tooltip. Alert boxes go on
    the desktop, so the sheet needs a display. */
juce::Image renderOverlayLookSheet (float scale);
