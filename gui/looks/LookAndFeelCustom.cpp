/*
 * Gives the main panel its look. The constructor applies the main-panel colour table, and every
 * font resolves to one embedded regular face. Menus, combo boxes, labels and slider boxes take
 * their text from getScaledTextFont. Combo boxes and editable labels sit on a resource image
 * chosen per scale. Buttons, tick boxes, popup items and separators are drawn here from paths,
 * rotary sliders go to the knob painter, and linear sliders use JUCE's V3 track with the V2 thumb.
 */
#include "gui/looks/LookAndFeelCustom.h"

#include "gui/looks/ColourTables.h"
#include "gui/painters/KnobPainter.h"
#include "gui/painters/ResourceImagePainter.h"
#include "gui/resources/BinaryData.h"
#include "gui/text/SharedTypefaces.h"

using namespace juce;

LookAndFeelCustom::LookAndFeelCustom() { ColourTables::apply (*this, ColourTables::Family::mainPanel); }

Typeface::Ptr LookAndFeelCustom::getTypefaceForFont (const Font& font)
{
    // Every face name resolves to the embedded regular face. While the typefaces
    // are still being created the holder is not there yet; JUCE's choice stands in.
    if (auto* typefaces = SharedTypefaces::getInstance())
        return typefaces->regular;

    return LookAndFeel_V4::getTypefaceForFont (font);
}

// Returns no shadower, so components drawn with this look get no drop shadow.
std::unique_ptr<DropShadower> LookAndFeelCustom::createDropShadowerForComponent (Component&) { return {}; }

//==============================================================================
void LookAndFeelCustom::drawButtonBackground (Graphics& g, Button& button, const Colour& backgroundColour,
                                              bool isMouseOver, bool isButtonDown)
{
    const auto w = button.getWidth();
    const auto h = button.getHeight();
    // The corner radius is 40% of the shorter side, rounded: a 100×30 button gets 12. The body is
    // inset 2 pixels on every side.
    const auto corner = (float) jmin (roundToInt ((float) h * 0.4f), roundToInt ((float) w * 0.4f));

    Path body;
    body.addRoundedRectangle (2.0f, 2.0f, (float) w - 4.0f, (float) h - 4.0f, corner);

    // Saturation drops to 30%. Hovering while pressed brightens by 0.4. Hovering alone nudges by
    // 0.1 toward the middle: darker on bright bodies, brighter on dark ones. Pressing without
    // hover keeps the plain colour.
    auto base = backgroundColour.withMultipliedSaturation (0.3f);

    if (isMouseOver)
    {
        if (isButtonDown)
            base = base.brighter (0.4f);
        else
            base = base.getBrightness() > 0.5f ? base.darker (0.1f) : base.brighter (0.1f);
    }

    g.setColour (base);
    g.fillPath (body);

    // The outline contrasts with the body: dark on light buttons, light on dark ones.
    const auto outline = base.getPerceivedBrightness() >= 0.5f ? Colours::black : Colours::white;
    // Hovering makes the outline bolder: alpha 0.6 with a 2-pixel stroke instead of 0.4 with 1.4.
    g.setColour (outline.withAlpha (isMouseOver ? 0.6f : 0.4f));
    g.strokePath (body, PathStrokeType (isMouseOver ? 2.0f : 1.4f, PathStrokeType::mitered, PathStrokeType::butt));
}

void LookAndFeelCustom::drawToggleButton (Graphics& g, ToggleButton& button, bool isMouseOver, bool isButtonDown)
{
    const auto w = button.getWidth();
    const auto h = button.getHeight();
    // The tick box is at most 20 square and leaves 2 pixels above and below; a 16-pixel button
    // gets a 12-pixel box at x 4, centred vertically.
    const auto tickSize = jmin (20, h - 4);

    // This look's own tick box, even where a derived look draws JUCE's tick boxes differently.
    LookAndFeelCustom::drawTickBox (g, button, 4.0f, (float) (h - tickSize) * 0.5f, (float) tickSize, (float) tickSize,
                                    button.getToggleState(), button.isEnabled(), isMouseOver, isButtonDown);

    // Toggle labels keep a fixed 12-pixel size whatever the scale.
    g.setColour (button.findColour (ToggleButton::textColourId));
    g.setFont (Font ("Arial", 12.0f, Font::plain));

    if (! button.isEnabled())
        g.setOpacity (0.5f);

    // Text starts 5 pixels past the tick box, with 4-pixel top and bottom margins and up to ten
    // lines.
    g.drawFittedText (button.getButtonText(), tickSize + 5, 4, w - tickSize - 7, h - 8, Justification::centredLeft, 10,
                      0.0f);
}

void LookAndFeelCustom::drawTickBox (Graphics& g, Component&, float x, float y, float w, float h, bool ticked,
                                     bool isEnabled, bool, bool)
{
    // Drawn on a 9 x 9 grid stretched over the given box.
    const auto grid = AffineTransform::scale (w / 9.0f, h / 9.0f).translated (x, y);

    Path box;
    // The box covers grid x 0–6 and y 2–8. The tick's last point at (6, 0) lies above it, so the
    // check mark rises out of the box's top-right corner.
    box.addRoundedRectangle (0.0f, 2.0f, 6.0f, 6.0f, 1.0f);
    // A disabled box gets an almost transparent fill and a grey tick instead of white.
    g.setColour (Colour (isEnabled ? 0xff555555 : 0x19d3d3d3));
    g.fillPath (box, grid);
    g.setColour (Colour (0x99000000));
    g.strokePath (box, PathStrokeType (0.9f), grid);

    if (ticked)
    {
        Path tick;
        tick.startNewSubPath (1.5f, 3.0f);
        tick.lineTo (3.0f, 6.0f);
        tick.lineTo (6.0f, 0.0f);
        g.setColour (Colour (isEnabled ? 0xffffffff : 0xff808080));
        g.strokePath (tick, PathStrokeType (2.5f), grid);
    }
}

void LookAndFeelCustom::drawTextEditorOutline (Graphics& g, int width, int height, TextEditor& editor)
{
    // Disabled editors get no outline at all.
    if (! editor.isEnabled())
        return;

    g.setColour (editor.findColour (TextEditor::outlineColourId));
    g.drawRect (0, 0, width, height, 1);
}

//==============================================================================
void LookAndFeelCustom::drawPopupMenuBackground (Graphics& g, int width, int height)
{
    g.fillAll (findColour (PopupMenu::backgroundColourId));
    // Adds a one-pixel translucent black frame around the menu.
    g.setColour (Colour (0x33000000));
    g.drawRect (0, 0, width, height, 1);
}

void LookAndFeelCustom::drawPopupMenuItem (Graphics& g, const Rectangle<int>& area, bool isSeparator, bool isActive,
                                           bool isHighlighted, bool isTicked, bool hasSubMenu, const String& text,
                                           const String& shortcutKeyText, const Drawable* icon,
                                           const Colour* textColour)
{
    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        // Keeps 5-pixel side margins and puts two one-pixel lines at the vertical middle: in a
        // 10-pixel row the dark line is at y 4 and the light line at y 5.
        r.removeFromTop (r.getHeight() / 2 - 1);
        g.setColour (Colour (0x22000000));
        g.fillRect (r.removeFromTop (1));
        g.setColour (Colour (0x10ffffff));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    // The content area is one pixel inside the row, and the highlight fills exactly that area.
    auto r = area.reduced (1);

    if (isHighlighted)
    {
        g.setColour (findColour (PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        g.setColour (findColour (PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (textColour != nullptr ? *textColour : findColour (PopupMenu::textColourId));
    }

    // Inactive items fade to 30% for the tick, arrow and text drawn below.
    if (! isActive)
        g.setOpacity (0.3f);

    // Short items shrink the font so the text still fits the row.
    auto font = getScaledTextFont();
    // For example, at scale 1 a 16-pixel row caps the 14 font at about 12.3.
    const auto maxFontHeight = (float) area.getHeight() / 1.3f;

    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    // The left slot for an icon or tick is 5/4 of the content height wide, but no wider than the
    // row, then reduced by 3. A 20-pixel-high content area gives a 25-pixel slot, 19 × 14 after
    // the reduction.
    const auto iconArea = r.removeFromLeft (jmin (r.getWidth(), r.getHeight() * 5 / 4)).reduced (3).toFloat();

    if (icon != nullptr)
    {
        // An icon takes the slot instead of the tick, and it is only ever shrunk to fit, never
        // enlarged.
        icon->drawWithin (g, iconArea, RectanglePlacement::centred | RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        const auto tick = LookAndFeel_V4::getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea, true));
    }

    if (hasSubMenu)
    {
        // The arrow is 60% of the font ascent tall and 60% of that wide, pointing right. It is cut
        // from the row's right end so the text area stops before it.
        const auto arrowSize = 0.6f * font.getAscent();
        const auto x = (float) r.removeFromRight ((int) arrowSize).getX();
        const auto centreY = (float) r.getCentreY();

        Path arrow;
        arrow.addTriangle (x, centreY - arrowSize * 0.5f, x, centreY + arrowSize * 0.5f, x + 0.6f * arrowSize, centreY);
        g.fillPath (arrow);
    }

    // Leaves a 3-pixel gap between the text and the right edge or arrow.
    r.removeFromRight (3);
    g.setFont (font);
    g.drawFittedText (text, r, Justification::centredLeft, 1, 0.0f);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight (font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        // The shortcut is right-aligned in the same area as the item text.
        g.drawText (shortcutKeyText, r.toFloat(), Justification::centredRight, true);
    }
}

Font LookAndFeelCustom::getPopupMenuFont() { return getScaledTextFont(); }

void LookAndFeelCustom::getIdealPopupMenuItemSize (const String& text, bool isSeparator, int standardMenuItemHeight,
                                                   int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    // Items size themselves from the scaled font; a standard height asked for by
    // the menu would not follow the scale.
    const auto font = getScaledTextFont();
    // At scale 1 the height is 21 and the width is the text's width rounded up plus 42.
    idealHeight = roundToInt (font.getHeight() * 1.5f);
    idealWidth = (int) std::ceil (font.getStringWidthFloat (text)) + 2 * idealHeight;
}

void LookAndFeelCustom::drawMenuBarBackground (Graphics& g, int, int, bool, MenuBarComponent& menuBar)
{
    // The bar uses the popup background colour as looked up on the menu bar component itself.
    g.fillAll (menuBar.findColour (PopupMenu::backgroundColourId));
}

//==============================================================================
void LookAndFeelCustom::drawComboBox (Graphics& g, int, int, bool, int, int, int, int, ComboBox& box)
{
    // The combo body is only the display image; this look draws no arrow or outline.
    drawDisplayImage (g, box.getWidth(), box.getHeight());
}

Font LookAndFeelCustom::getComboBoxFont (ComboBox&) { return getScaledTextFont(); }

void LookAndFeelCustom::positionComboBoxText (ComboBox& box, Label& label)
{
    // The text label covers the whole box except its bottom pixel.
    label.setBounds (0, 0, box.getWidth(), box.getHeight() - 1);
    label.setFont (getScaledTextFont());
}

void LookAndFeelCustom::drawLabel (Graphics& g, Label& label)
{
    const auto w = label.getWidth();
    const auto h = label.getHeight();
    const auto enabled = label.isEnabled();
    const auto text = label.getText();
    const auto justification = label.getJustificationType();
    const auto textColour = label.findColour (Label::textColourId).withMultipliedAlpha (enabled ? 1.0f : 0.5f);

    g.setFont (getScaledTextFont());

    if (label.isEditableOnSingleClick() || label.isEditableOnDoubleClick())
    {
        // Editable values sit in a display, like the combo boxes.
        drawDisplayImage (g, w, h);
        g.setColour (textColour);
        g.drawFittedText (text, 0, 0, w, h, justification, 1, 1.0f);
        return;
    }

    // Non-editable text first draws a translucent black copy, half as strong when disabled, in a
    // box that starts one pixel lower and is 3.5 times the scale shorter (3 pixels at scale 1).
    g.setColour (Colour (enabled ? 0x80000000 : 0x40000000));
    g.drawFittedText (text, 0, 1, w, h - (int) (3.5f * scale) - 1, justification, 1, 1.0f);
    g.setColour (textColour);
    g.drawFittedText (text, 0, 0, w, h - 1, justification, 1, 1.0f);
}

//==============================================================================
void LookAndFeelCustom::drawLinearSlider (Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float minSliderPos, float maxSliderPos, Slider::SliderStyle style,
                                          Slider& slider)
{
    // The background is filled for every style; the bar styles draw nothing more.
    g.fillAll (slider.findColour (Slider::backgroundColourId));

    if (style == Slider::LinearBar || style == Slider::LinearBarVertical)
        return;

    // The track comes from JUCE's V3 look and the thumb from V2, called by class name so those
    // versions draw regardless of which look derives from this one.
    LookAndFeel_V3::drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                                slider);
    LookAndFeel_V2::drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                           slider);
}

void LookAndFeelCustom::drawRotarySlider (Graphics& g, int x, int y, int width, int height, float, float, float,
                                          Slider& slider)
{
    // Knob drawing is left to the knob painter with this look's scale; the angle arguments are not
    // used.
    drawRotaryKnob (g, x, y, width, height, slider, scale);
}

Label* LookAndFeelCustom::createSliderTextBox (Slider& slider)
{
    // Only the horizontal bar gets a see-through box; every other style an opaque one.
    const auto isBar = slider.getSliderStyle() == Slider::LinearBar;
    const auto boxBackground = slider.findColour (Slider::textBoxBackgroundColourId);
    const auto boxOutline = slider.findColour (Slider::textBoxOutlineColourId);

    auto label = std::make_unique<Label>();
    label->setFont (getScaledTextFont());
    label->setJustificationType (Justification::centred);
    label->setColour (Label::textColourId, slider.findColour (Label::textColourId));
    label->setColour (Label::backgroundColourId, isBar ? Colours::transparentBlack : boxBackground);
    label->setColour (Label::outlineColourId, boxOutline);
    label->setColour (TextEditor::textColourId, slider.findColour (Slider::textBoxTextColourId));
    // In bar style the edit field is 70% opaque over the see-through box; other styles keep the
    // box colour fully opaque.
    label->setColour (TextEditor::backgroundColourId, boxBackground.withAlpha (isBar ? 0.7f : 1.0f));
    label->setColour (TextEditor::outlineColourId, boxOutline);
    // The default box is 50 × 20 at scale 1 and 75 × 30 at 1.5, since the fractional sizes are
    // truncated.
    label->setSize ((int) (50.5f * scale), (int) (20.5f * scale));

    // The text field a click opens keeps the value where the box showed it; JUCE's
    // field would put it against its left edge and top.
    label->onEditorShow = [box = label.get()]
    {
        if (auto* field = box->getCurrentTextEditor())
            field->setJustification (box->getJustificationType());
    };
    // Releases ownership and returns the raw label to the caller.
    return label.release();
}

//==============================================================================
void LookAndFeelCustom::drawDisplayImage (Graphics& g, int width, int height) const
{
    // Each scale has its own pixel-exact image; any other scale uses the base one.
    const char* name = scale == 1.25f  ? "touch_display_background_125_png"
                       : scale == 1.5f ? "touch_display_background_150_png"
                                       : "touch_display_background_png";
    // The edge size passed to the resource painter is 10 at scale 1, 13 at 1.25 and 15 at 1.5. The
    // scale comparisons above are exact, so a scale of 1.3 uses the base image.
    const auto cap = (int) (10.5f * scale);

    int size = 0;
    const auto* data = BinaryData::getNamedResource (name, size);
    drawResourceImage (g, data, size, { 0, 0, width, height }, cap, cap);
}

// The single text font for this look's menus, combo boxes, labels and slider boxes is 14 times the
// scale.
Font LookAndFeelCustom::getScaledTextFont() const { return getRegularFont (14.0f * scale); }

int LookAndFeelCustom::getButtonTextIndent (int height) noexcept
{
    // The indent is 30% of the height, rounded, and capped at 4: a 10-pixel height gives 3, and 12
    // pixels or more gives 4.
    return jmin (4, roundToInt ((float) height * 0.3f));
}
