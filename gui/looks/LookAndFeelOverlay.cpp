/*
 * Draws the overlay look, where buttons, combo boxes and the raised tick box share one rounded
 * grey gradient body with a soft shadow. drawControlBody paints that body for buttons and combo
 * boxes, and drawTickBox draws the same layers as ellipses. Text is painted through the embedded
 * regular typeface, mostly at 14 times the look's scale. Labels, text editors and linear sliders
 * get plain frames and bevels, and slider text boxes are built with colours taken from the slider.
 */
#include "gui/looks/LookAndFeelOverlay.h"

#include "gui/looks/ButtonText.h"
#include "gui/looks/ColourTables.h"
#include "gui/looks/EmbeddedTypeface.h"
#include "gui/text/SharedTypefaces.h"

// The overlay colour family is applied once here, before anything is drawn with this look.
LookAndFeelOverlay::LookAndFeelOverlay() { ColourTables::apply (*this, ColourTables::Family::overlay); }

LookAndFeelOverlay::~LookAndFeelOverlay() = default;

juce::Typeface::Ptr LookAndFeelOverlay::getTypefaceForFont (const juce::Font& font)
{
    // Every font this look renders is handed to the embedded regular typeface, whatever its name
    // or style.
    return embeddedRegularTypeface (font);
}

// At scale 1.5 this gives a height of 21.
juce::Font LookAndFeelOverlay::getDefaultFont() { return getRegularFont (14.0f * scale); }

//==============================================================================
void LookAndFeelOverlay::drawControlBody (juce::Graphics& g, float x, float y, float width, float height,
                                          bool isMouseOver, bool isButtonDown, bool isEnabled)
{
    // When not pressed, the body is one pixel shorter, which leaves room for the shadow copy
    // offset below it. Pressed, it fills the full height and seems to sink. For example, a height
    // of 24 gives a body of 23 when not pressed.
    const auto bodyHeight = isButtonDown ? height : height - 1.0f;

    if (! isEnabled)
        g.setOpacity (0.5f);

    // The dark rim is the body shape filled in black at 0x33 alpha. The half-pixel offset copy
    // below widens it into a shadow on the right and bottom.
    g.setColour (juce::Colour (0x33000000));
    g.fillRoundedRectangle (x, y, width, bodyHeight, 3.0f * scale);

    if (! isButtonDown)
        g.fillRoundedRectangle (x + 0.5f, y + 0.5f, width, bodyHeight, 4.0f * scale);

    g.setColour (juce::Colours::white);
    // The white edge is inset 1 px, and the gradient is inset 2 px. jmax stops tiny components
    // from getting negative sizes, so a width of 1 gives 0.
    g.fillRoundedRectangle (x + 1.0f, y + 1.0f, juce::jmax (0.0f, width - 2.0f), juce::jmax (0.0f, bodyHeight - 2.0f),
                            3.0f * scale);

    // Pressed is the darkest shade, hover the lightest and idle sits between. The same pairs
    // reappear in drawTickBox.
    const auto top = isButtonDown ? 0xffe7e7e7 : (isMouseOver ? 0xfff9f9f9 : 0xffeaeaea);
    const auto bottom = isButtonDown ? 0xffd9d9d9 : (isMouseOver ? 0xffebebeb : 0xffdddddd);
    // The gradient ends at height - 4, not at bodyHeight, so pressed and idle bodies shade over
    // the same span: 2 to 20 for a height of 24.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (top), 2.0f, juce::Colour (bottom), height - 4.0f));
    g.fillRoundedRectangle (x + 2.0f, y + 2.0f, juce::jmax (0.0f, width - 4.0f), juce::jmax (0.0f, bodyHeight - 4.0f),
                            3.0f * scale);
}

void LookAndFeelOverlay::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    drawControlBody (g, 0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(),
                     shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown, button.isEnabled());
}

void LookAndFeelOverlay::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool shouldDrawButtonAsDown)
{
    const auto h = button.getHeight();
    // Pressed text moves down one pixel. With an inset of 4, the call gets 3 and 2 when idle and 4
    // and 3 when pressed.
    const auto inset = buttonTextInset (h);
    const auto y = shouldDrawButtonAsDown ? inset + 1 : inset;

    // The white copy one pixel below gives the dark text its embossed edge.
    g.setFont (getRegularFont (14.0f * scale));
    drawEmbossedButtonText (g, button.getButtonText(), button.getWidth(), h, inset, y - 1, y - 2,
                            buttonTextColour (button));
}

void LookAndFeelOverlay::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool,
                                           bool shouldDrawButtonAsDown)
{
    // The box and text offsets scale but each is truncated on its own. At scale 1.5: tick 22.5,
    // textLeft 22 + 5 = 27, textX 27 + 6 = 33.
    const auto tickSize = 15.0f * scale;

    if (! button.isEnabled())
        g.setOpacity (0.5f);

    // The tick box always shows its hover shade: on the overlay pages it reads as a raised button.
    drawTickBox (g, button, 0.0f, 2.0f, tickSize, tickSize, button.getToggleState(), button.isEnabled(), true,
                 shouldDrawButtonAsDown);

    g.setFont (getRegularFont (14.0f * scale));
    const auto textLeft = (int) tickSize + (int) (3.5f * scale);
    const auto textX = textLeft + (int) (4.5f * scale);
    const auto textWidth = button.getWidth() - textLeft;
    const auto text = button.getButtonText();

    // The white copy sits one pixel above the coloured text and shows as a light edge over it.
    // Either copy may wrap to as many as 10 lines.
    g.setColour (juce::Colours::white);
    g.drawFittedText (text, textX, 0, textWidth, button.getHeight(), juce::Justification::centredLeft, 10);
    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.drawFittedText (text, textX, 1, textWidth, button.getHeight(), juce::Justification::centredLeft, 10);
}

void LookAndFeelOverlay::changeToggleButtonWidthToFitText (juce::ToggleButton& button)
{
    const auto h = (float) button.getHeight();
    // The text is measured at min(13, 0.6 × height), unscaled, while the box allowance scales. At
    // height 20 and scale 1 the width is the string width + 20 + 8.
    const juce::Font font (juce::jmin (13.0f, h * 0.6f));

    button.setSize (font.getStringWidth (button.getButtonText()) + (int) ((juce::jmin (24.0f, h) + 0.5f) * scale)
                        + (int) (8.5f * scale),
                    button.getHeight());
}

void LookAndFeelOverlay::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float width, float height,
                                      bool ticked, bool, bool shouldDrawButtonAsHighlighted,
                                      bool shouldDrawButtonAsDown)
{
    // The circle grows by 2 × scale on each axis and moves down by scale from y.
    const auto w = width + 2.0f * scale;
    const auto h = height + 2.0f * scale;
    const auto top = y + scale;

    g.setColour (juce::Colour (0x22000000));
    // Two faint black ellipses offset down and right form the shadow, then a white disc sits on
    // top of them.
    g.fillEllipse (x + 1.5f, top + 2.0f, w - 2.0f, h - 2.0f);
    g.fillEllipse (x + 2.5f, top + 3.0f, w - 4.0f, h - 4.0f);

    g.setColour (juce::Colours::white);
    g.fillEllipse (x + 2.0f, top + 2.0f, w - 4.0f, h - 4.0f);

    const auto raised = shouldDrawButtonAsHighlighted && ! shouldDrawButtonAsDown;
    // The gradient spans y 2 to height - 4 from the passed height, not the enlarged h.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (raised ? 0xfff9f9f9 : 0xffe7e7e7), 2.0f,
                                                       juce::Colour (raised ? 0xffebebeb : 0xffd9d9d9), height - 4.0f));
    g.fillEllipse (x + 3.5f, top + 3.5f, w - 7.0f, h - 7.0f);

    if (ticked)
    {
        // The dot is inset 6 × scale on each side. At scale 1 with a 15 px box, w is 17, so the
        // dot is 5 × 5 at x + 6. A faint copy 1 px right and down is drawn under it.
        const auto dotInset = 6.0f * scale;
        const auto dotW = w - 12.0f * scale;
        const auto dotH = h - 12.0f * scale;
        g.setColour (juce::Colour (0x22000000));
        g.fillEllipse (x + dotInset + 1.0f, top + dotInset + 1.0f, dotW, dotH);
        g.setColour (juce::Colours::black);
        g.fillEllipse (x + dotInset, top + dotInset, dotW, dotH);
    }
}

//==============================================================================
void LookAndFeelOverlay::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    // A fixed opaque grey; the editor's background colour id is not read here.
    g.setColour (juce::Colour (0xffe0e0e0));
    g.fillRect (0, 0, width, height);
}

void LookAndFeelOverlay::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Disabled editors get no outline and no bevel.
    if (! editor.isEnabled())
        return;

    // Passing true also counts focus held by the editor's child components. Read-only or unfocused
    // editors get the plain outline colour at 75% alpha.
    if (editor.hasKeyboardFocus (true) && ! editor.isReadOnly())
        g.setColour (editor.findColour (juce::TextEditor::focusedOutlineColourId));
    else
        g.setColour (editor.findColour (juce::TextEditor::outlineColourId).withMultipliedAlpha (0.75f));

    g.drawRect (0, 0, width, height, 1);
    g.setOpacity (1.0f);

    const auto shadow = editor.findColour (juce::TextEditor::shadowColourId);
    // The bevel is one pixel taller than the editor, so its lowest edge falls below the bounds.
    juce::LookAndFeel_V2::drawBevel (g, 0, 0, width, height + 1, 2, shadow, shadow);
}

//==============================================================================
void LookAndFeelOverlay::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The background is filled first in every state, including while editing.
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    if (! label.isBeingEdited())
    {
        const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
        const auto font = getLabelFont (label);
        // Lines are limited to as many as fit, but never fewer than 1. A 40 px label with a 14 px
        // font allows 2 lines.
        const auto maxLines = juce::jmax (1, (int) ((float) label.getHeight() / font.getHeight()));

        g.setFont (font);
        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        g.drawFittedText (label.getText(), label.getLocalBounds(), label.getJustificationType(), maxLines, 1.0f);
        // This sets the frame colour for an idle label. While the label is being edited and
        // enabled, the frame uses its outline colour instead.
        g.setColour (juce::Colours::black);
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    // A caption JUCE attaches beside a field (the file chooser's "file:") names that
    // field; framed, it would read as a cramped field of its own.
    if (label.getAttachedComponent() == nullptr)
        g.drawRect (label.getLocalBounds(), 1);
}

// The label's own font is ignored, so setFont on a label has no effect on how this look draws it.
juce::Font LookAndFeelOverlay::getLabelFont (juce::Label&) { return getRegularFont (14.0f * scale); }

//==============================================================================
void LookAndFeelOverlay::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX,
                                       int buttonY, int, int, juce::ComboBox& box)
{
    // The box passes its label's right edge as buttonX: the body starts there.
    drawControlBody (g, (float) buttonX, (float) buttonY, (float) width, (float) height, false, isButtonDown,
                     box.isEnabled());
}

juce::Font LookAndFeelOverlay::getComboBoxFont (juce::ComboBox& box)
{
    // For example, a 16 px box gets 13.6 and a 24 px box is capped at 15.
    return getRegularFont (juce::jmin (15.0f, (float) box.getHeight() * 0.85f));
}

void LookAndFeelOverlay::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // At scale 1 the margin is 2, so the label spans from x 1 to 1 px short of the right edge. At
    // scale 2 the margin is 5.
    const auto margin = (int) (2.5f * scale);
    label.setBounds (1, 1, box.getWidth() - margin, box.getHeight() - margin);
    label.setFont (getComboBoxFont (box));
}

//==============================================================================
void LookAndFeelOverlay::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    // Fills with the look's own menu colour, not the menu component's.
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
}

juce::Font LookAndFeelOverlay::getPopupMenuFont() { return getRegularFont (14.0f * scale); }

void LookAndFeelOverlay::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                    int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        // Separators are 50 px wide at scale 1, and half the standard height tall, or 10 when none
        // is given.
        idealWidth = (int) (50.5f * scale);
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    auto font = getRegularFont (14.0f * scale);

    // The font is capped so that an item is 1.3 times the font height. A standard height of 16
    // cuts it to about 12.3.
    if (standardMenuItemHeight > 0 && font.getHeight() > (float) standardMenuItemHeight / 1.3f)
        font.setHeight ((float) standardMenuItemHeight / 1.3f);

    // With no standard height at scale 1 this gives roundToInt(18.2) = 18, so a text 60 px wide
    // needs 96.
    idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : juce::roundToInt (font.getHeight() * 1.3f);
    idealWidth = font.getStringWidth (text) + idealHeight * 2;
}

//==============================================================================
void LookAndFeelOverlay::drawLinearSlider (juce::Graphics& g, int, int, int width, int height, float, float, float,
                                           juce::Slider::SliderStyle, juce::Slider& slider)
{
    // Only a sunken frame: the overlay pages show the value in the text box.
    g.setColour (slider.findColour (juce::TextEditor::focusedOutlineColourId));
    // Both colours are looked up through the slider, so slider-level overrides of these editor ids
    // apply.
    g.drawRect (0, 0, width, height, 2);
    g.setOpacity (1.0f);

    const auto shadow = slider.findColour (juce::TextEditor::shadowColourId).withMultipliedAlpha (0.75f);
    // The bevel is 4 px deep and 2 px taller than the slider, which pushes its lower edge below
    // the bounds.
    juce::LookAndFeel_V2::drawBevel (g, 0, 0, width, height + 2, 4, shadow, shadow);
}

juce::Label* LookAndFeelOverlay::createSliderTextBox (juce::Slider& slider)
{
    // Returned raw; JUCE's Slider owns the text box it gets from here.
    auto* label = new juce::Label();
    // For a LinearBar the label is transparent so the bar shows through, and its editor background
    // drops to 70% alpha.
    const auto isBar = slider.getSliderStyle() == juce::Slider::LinearBar;
    const auto boxBackground = slider.findColour (juce::Slider::textBoxBackgroundColourId);

    // A fixed 14-point height, not multiplied by scale as elsewhere in this look.
    label->setFont (getRegularFont (14.0f));
    label->setJustificationType (juce::Justification::centred);
    label->setColour (juce::Label::textColourId, slider.findColour (juce::Label::textColourId));
    label->setColour (juce::Label::backgroundColourId, isBar ? juce::Colours::transparentBlack : boxBackground);
    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label->setColour (juce::TextEditor::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    label->setColour (juce::TextEditor::backgroundColourId, boxBackground.withAlpha (isBar ? 0.7f : 1.0f));
    label->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    // Only a starting size.
    label->setSize (50, 20);
    return label;
}
