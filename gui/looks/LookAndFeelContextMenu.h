/*
 * Declares the context-menu look, a ScalableLookAndFeel whose popup, button-text, toggle,
 * combo-text, tooltip and typeface hooks replace JUCE's. Its drawing methods read the scale kept
 * by the base class. The empty overrides keep JUCE's V4 drawing of those parts from showing
 * through.
 */
#pragma once

#include "gui/looks/ScalableLookAndFeel.h"

/** The look of the editor's right-click menus: a light popup (white background,
    black text, light grey highlight, two-tone separators, filled sub-menu
    triangles) that grows with the interface scale. Made for popup menus only: it
    draws no button body, tick box, combo box or label. */
class LookAndFeelContextMenu : public ScalableLookAndFeel
{
public:
    /* Loads the context-menu colour table, so every findColour call in the overrides reads those
       values. */
    LookAndFeelContextMenu();
    ~LookAndFeelContextMenu() override = default;

    /* Resolves every requested face to the embedded regular face once the shared typefaces exist. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
    void changeToggleButtonWidthToFitText (juce::ToggleButton&) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                      bool isEnabled, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    /* Separators are 50 wide and half the standard height. Other items are one and a half font
       heights tall and as wide as the text plus two of those heights. */
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    /* Returns only a size, the laid-out text plus 6 pixels each way; the screen position and
       parent area are ignored. */
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    /** Regular text at 14, not scaled. */
    virtual juce::Font getDefaultFont();

    /* Static so that sizing and drawing lay out the tooltip identically: unscaled regular 14,
       centred, with 200 passed as the width to the shared tooltip layout. */
    static juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour);
};
