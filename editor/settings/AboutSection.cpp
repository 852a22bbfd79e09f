/*
 * Builds the about tab. The top row holds a drawn logo, the product name and three link buttons,
 * and a text field fills the space below. The link buttons and the text field are public so the
 * page can act on them and fill the field.
 */
#include "editor/settings/AboutSection.h"

#include "gui/text/IconGlyphs.h"
#include "processor/VennbrookAudioProcessor.h"

AboutSection::AboutSection (const SettingsLooks& pageLooks, juce::Button::Listener& buttonListener)
    : SettingsSection (pageLooks, buttonListener)
{
    // The shape is resized to fit and keeps its proportions, with no drop shadow.
    logo.setShape (makeLogo(), true, true, false);
    addAndMakeVisible (logo);

    productName.setLookAndFeel (&looks.bigLabel);
    productName.setText (VennbrookAudioProcessor::productName, juce::dontSendNotification);
    addAndMakeVisible (productName);

    addSymbolButton (websiteButton, IconGlyphs::globe, "Vennbrook Works website");
    addSymbolButton (facebookButton, IconGlyphs::facebook, "Vennbrook Works Facebook page");
    addSymbolButton (twitterButton, IconGlyphs::twitter, "Vennbrook Works @ Twitter");

    addTextField (aboutText, {}, true);
}

juce::Path AboutSection::makeLogo()
{
    juce::Path rings;
    // Two 16-unit circles, 8 units apart, overlap between x 9 and 17 around the centre (13, 11).
    rings.addEllipse (1.0f, 3.0f, 16.0f, 16.0f);
    rings.addEllipse (9.0f, 3.0f, 16.0f, 16.0f);

    juce::Path logoPath;
    // The rings are stroked 2.2 wide, so the mark is made of outlines rather than filled discs.
    juce::PathStrokeType (2.2f).createStrokedPath (logoPath, rings);
    // A dot in the shared lens keeps the mark legible at its small size.
    logoPath.addEllipse (11.0f, 9.0f, 4.0f, 4.0f);
    return logoPath;
}

void AboutSection::resized()
{
    const auto w = getWidth();
    logo.setBounds (0, 0, s (26), s (25));
    productName.setBounds (s (32), 1, w - s (84), rowHeight());
    // The three 26-unit buttons step left by 28 units from the right edge. The name's width of w -
    // s (84) ends where the website button begins.
    websiteButton.setBounds (w - s (84), 0, s (26), rowHeight());
    facebookButton.setBounds (w - s (56), 0, s (26), rowHeight());
    twitterButton.setBounds (w - s (28), 0, s (26), rowHeight());

    const auto textTop = gap() + s (10);
    const auto border = s (2);
    aboutText.setBorder ({ border, border, border, border });
    aboutText.setScrollBarThickness (s (8));
    aboutText.setBounds (0, textTop, w, getHeight() - textTop + 5);
    applyTextFieldFonts();
}
