#pragma once

#include "gui/looks/LfTextEditor.h"
#include "gui/looks/LookAndFeelBigLabel.h"
#include "gui/looks/LookAndFeelOverlay.h"
#include "gui/looks/LookAndFeelOverlayButton.h"
#include "gui/looks/LookAndFeelOverlayCheckbox.h"
#include "gui/looks/LookAndFeelOverlaySymbol.h"

/** The looks the settings page owns, handed to its sections so that every section
    draws with the page's instances (and follows its scale). */
struct SettingsLooks
{
    LookAndFeelOverlay& overlay;
    LookAndFeelOverlayButton& button;
    LookAndFeelBigLabel& bigLabel;
    LfTextEditor& textField;
    LookAndFeelOverlayCheckbox& checkbox;
    LookAndFeelOverlaySymbol& symbol;
};
