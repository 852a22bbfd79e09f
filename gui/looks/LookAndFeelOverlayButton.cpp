/*
 * Draws overlay-page text controls that have no button body. Text buttons are drawn as embossed
 * near-black text. Toggle buttons are drawn as two copies of their text: a white one a pixel
 * lower, then a black or grey one on top. Labels are drawn embossed in their text colour, at half
 * alpha when disabled. The constructor starts from the top-bar colour family and then sets a list
 * of colour ids. Fonts grow with scale: 14 for buttons and the default font, 16 for toggles and
 * labels.
 */
#include "gui/looks/LookAndFeelOverlayButton.h"

#include "gui/looks/ButtonText.h"
#include "gui/looks/ColourTables.h"
#include "gui/looks/EmbossedLabelText.h"
#include "gui/looks/TextFieldColours.h"
#include "gui/text/SharedTypefaces.h"

LookAndFeelOverlayButton::LookAndFeelOverlayButton()
{
    // The top bar's colours, made dark-on-light for the overlay pages.
    ColourTables::apply (*this, ColourTables::Family::topBar);

    // This runs after the family call, so for any id that both set, these values are the ones that
    // remain.
    applyColours (*this, {
                             { juce::TextButton::buttonColourId, 0xffffffff },
                             { juce::ToggleButton::textColourId, 0xff000000 },
                             { juce::TextEditor::focusedOutlineColourId, 0xffffffff },
                             { juce::Label::textColourId, 0xff000000 },
                             { juce::PopupMenu::backgroundColourId, 0xff383838 },
                             { juce::Slider::thumbColourId, 0xffffffff },
                             { juce::Toolbar::separatorColourId, 0x4c000000 },
                         });
}

// This is the same size as the text-button font, so default-font text and button text match.
juce::Font LookAndFeelOverlayButton::getDefaultFont() { return getSemiBoldFont (14.0f * scale); }

// Left empty so text buttons get no body; only the text from drawButtonText is painted.
void LookAndFeelOverlayButton::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) {}

void LookAndFeelOverlayButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto h = button.getHeight();
    // Hover and down flags are ignored, so the text looks the same in every state.
    const auto inset = buttonTextInset (h);

    g.setFont (getSemiBoldFont (14.0f * scale));
    drawEmbossedButtonText (g, button.getButtonText(), button.getWidth(), h, inset, inset + 1, inset,
                            juce::Colour (0xff111111));
}

void LookAndFeelOverlayButton::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                                 bool shouldDrawButtonAsHighlighted, bool)
{
    const auto w = button.getWidth();
    const auto h = button.getHeight();
    const auto text = button.getButtonText();
    const auto justification = juce::Justification::centredLeft;

    g.setFont (getSemiBoldFont (16.0f * scale));
    g.setColour (juce::Colours::white);
    // This white copy is drawn first and one pixel lower, so it shows as a light edge under the
    // main text. Both copies allow up to 10 lines.
    g.drawFittedText (text, 0, 1, w, h, justification, 10, 0.0f);

    // The down flag is unused, so pressing alone does not darken the text; only the on state or
    // hovering does.
    const auto active = button.getToggleState() || shouldDrawButtonAsHighlighted;
    g.setColour (juce::Colour (active ? 0xff000000 : 0xff999999));
    g.drawFittedText (text, 0, 0, w, h, justification, 10, 0.0f);
}

void LookAndFeelOverlayButton::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // Disabled labels use half the alpha of their text colour. The font is fixed at 16 times
    // scale, not taken from the label.
    const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
    drawEmbossedLabel (g, label, getSemiBoldFont (16.0f * scale),
                       label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
}
