#pragma once

#include "gui/looks/ScalableLookAndFeel.h"

/** The look of the editor's top bar: one bevelled, gradient-shaded body for every
    button, toggle and the preset box, white text with a one-pixel drop shadow, a
    dark popup list, and the tooltips of the whole editor. */
class LookAndFeelToolbar : public ScalableLookAndFeel
{
public:
    LookAndFeelToolbar();
    ~LookAndFeelToolbar() override = default;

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

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    /** Regular text at 14, not scaled. */
    virtual juce::Font getDefaultFont();

    /** The bevelled body of every button, toggle and combo box of the top bar, drawn
        into (0, 0, width, height): three gradient layers shaded from the base colour,
        darker while pressed, dimmed when disabled. */
    void drawButtonBody (juce::Graphics&, float width, float height, bool isDown, bool isEnabled, juce::Colour base);

    juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour);

protected:
    /** Text centred in a button with a 0x55000000 copy one pixel right and down,
        both moved sideways by xOffset. */
    void drawShadowedButtonText (juce::Graphics&, const juce::String& text, int width, int height, juce::Colour colour,
                                 int xOffset = 0, juce::Colour shadow = juce::Colour (0x55000000));

    /** The A/B state button: the body (pressed only while the mouse is down, whatever
        the toggle state) and the letters "A" and "B" side by side in their own colours. */
    void drawStateToggle (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsDown, juce::Colour colourA,
                          juce::Colour colourB);
};
