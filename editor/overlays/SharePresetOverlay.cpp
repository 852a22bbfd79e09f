/*
 * Shows a state code in a read-only box and lets the user add an optional preset name to it. Each
 * edit of the name field rebuilds the code through buildStateCode and stores the result in
 * stateCode, which the copy and e-mail buttons then use. The name is written as the root element's
 * first attribute, so a rebuild can find it by its quotes and replace it.
 */
#include "editor/overlays/SharePresetOverlay.h"

#include "editor/desktop/ExternalOpener.h"
#include "editor/desktop/RepeatedClick.h"
#include "gui/text/SharedTypefaces.h"
#include "processor/VennbrookAudioProcessor.h"

namespace
{
// The leading space keeps the attribute apart from the element name when it is inserted directly
// after it.
const juce::String nameAttribute (" _preset_name=\"");
}

SharePresetOverlay::SharePresetOverlay (const juce::String& windowTitle) : WindowOverlay (windowTitle)
{
    for (auto* button : { &copyButton, &shareButton })
    {
        button->setLookAndFeel (&overlayLook);
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    codeBox.setLookAndFeel (&codeLook);
    codeBox.setMultiLine (true, true);
    codeBox.setReadOnly (true);
    codeBox.setSelectAllWhenFocused (true);
    addAndMakeVisible (codeBox);

    presetNameField.setLookAndFeel (&overlayLook);
    // The double quote is not allowed, so a name can never close the attribute early, and the
    // quote search in buildStateCode stays valid.
    presetNameField.setInputRestrictions (32, "1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ ()-+,");
    presetNameField.setWantsKeyboardFocus (true);
    presetNameField.setTextToShowWhenEmpty ("Preset Name (optional)", juce::Colour (0xff808080u));
    presetNameField.addListener (this);
    addAndMakeVisible (presetNameField);

    setSize (scaled (440.5f), scaled (370.5f));
}

SharePresetOverlay::~SharePresetOverlay()
{
    // Each pointer is cast to Component so the braced list has a single element type.
    for (juce::Component* c : { (juce::Component*) &copyButton, (juce::Component*) &shareButton,
                                (juce::Component*) &codeBox, (juce::Component*) &presetNameField })
        c->setLookAndFeel (nullptr);
}

void SharePresetOverlay::setStateCode (const juce::String& code)
{
    stateCode = code;
    // A setText without notification does not run textEditorTextChanged, so the box is filled
    // explicitly below.
    presetNameField.setText ({}, false);
    codeBox.setText (buildStateCode(), true);
}

juce::String SharePresetOverlay::buildStateCode() const
{
    const auto head = stateCode.upToFirstOccurrenceOf (" ", false, false);
    const auto hasSpace = stateCode.containsChar (' ');

    // The attribute always sits right after the element name, so the text after
    // its closing quote is the rest of the code.
    juce::String rest;

    if (stateCode.contains (nameAttribute))
    {
        const auto firstQuote = stateCode.indexOfChar ('"');
        const auto secondQuote = stateCode.indexOfChar (firstQuote + 1, '"');
        // Example: for `<X _preset_name="Old" a="1"/>` the second quote closes "Old", so rest is `
        // a="1"/>` and the old name is dropped.
        rest = secondQuote >= 0 ? stateCode.substring (secondQuote + 1) : stateCode;
    }
    else
    {
        // Without the attribute, rest starts at the first space, keeping the space: for `<X
        // a="1"/>` rest is ` a="1"/>`.
        rest = hasSpace ? stateCode.fromFirstOccurrenceOf (" ", true, false) : stateCode;
    }

    const auto name = presetNameField.getText();
    const auto headOrEmpty = hasSpace ? head : juce::String();

    if (name.isEmpty())
        return headOrEmpty + rest;

    // Example: head `<X`, name "Bar" and rest ` a="1"/>` give `<X _preset_name="Bar" a="1"/>`.
    return headOrEmpty + nameAttribute + name + "\"" + rest;
}

void SharePresetOverlay::setScale (float newScale)
{
    WindowOverlay::setScale (newScale);
    setSize (scaled (440.5f), scaled (370.5f));
    overlayLook.setScale (newScale);
}

void SharePresetOverlay::resized()
{
    WindowOverlay::resized();

    const auto w = getWidth();
    const auto h = getHeight();

    codeBox.setScrollBarThickness (scaled (8.5f));
    // Applied to the text already shown too, so the code follows a scale change.
    codeBox.applyFontToAllText (getRegularFont (13.0f * scale));

    // The name and the hint shown while it is empty, at the scale as the dialog's other texts.
    presetNameField.applyFontToAllText (getRegularFont (14.0f * scale));
    presetNameField.setBounds (scaled (15.5f), scaled (75.5f), w - scaled (30.5f), scaled (20.5f));

    // Two equal buttons share the width left after the left, middle and right gaps.
    const auto buttonWidth = (w - scaled (45.5f)) / 2;
    const auto buttonY = h - scaled (41.5f);
    copyButton.setBounds (scaled (15.5f), buttonY, buttonWidth, scaled (26.5f));
    shareButton.setBounds (copyButton.getRight() + scaled (15.5f), buttonY, buttonWidth, scaled (26.5f));

    // The code box fills the space between the name field and the button row.
    codeBox.setBounds (scaled (12.5f), scaled (104.5f), w - scaled (24.5f), scaled (215.5f));
}

void SharePresetOverlay::paint (juce::Graphics& g)
{
    paintWindowFrame (g, title);

    const auto x = scaled (15.5f);
    const auto lineWidth = getWidth() - scaled (30.5f);
    const juce::Colour black (0xff000000u);

    drawShadowedText (g, "Copy & paste the following code to share or recall the current plug-in state.", x,
                      contentY + scaled (30.5f), lineWidth, black);
    drawShadowedText (
        g,
        "Optional: By specifying a preset name, this code will automatically try to create a user preset (when pasted).",
        x, contentY + scaled (49.5f), lineWidth, black);
}

void SharePresetOverlay::textEditorTextChanged (juce::TextEditor& editor)
{
    if (&editor != &presetNameField)
        return;

    // stateCode takes the rebuilt text, so the next rebuild finds the attribute just written and
    // replaces it rather than adding a second one.
    stateCode = buildStateCode();
    codeBox.setText (stateCode, true);
}

juce::URL SharePresetOverlay::createMailLink() const
{
    const juce::String product (VennbrookAudioProcessor::productName);
    const juce::String body = "This e-mail contains a " + product
                              + " Preset. To load it, just copy and paste the code below into a " + product
                              + " instance." + "\n\n-------- copy code below this line --------\n\n" + stateCode
                              + "\n\n-------- copy code above this line --------\n\n\n";

    // The subject and the body, with the code between the two marker lines, go in as parameters of
    // a mailto URL.
    return juce::URL ("mailto:").withParameter ("subject", product + " Preset").withParameter ("body", body);
}

void SharePresetOverlay::buttonClicked (juce::Button* button)
{
    if (button == &copyButton)
    {
        // The whole shown code is selected, so the user can see what went to the clipboard.
        codeBox.setHighlightedRegion ({ 0, stateCode.length() });
        juce::SystemClipboard::copyTextToClipboard (stateCode);
    }
    else if (button == &shareButton && ! isRepeatedClick (shareButton))
    {
        openExternalUrl (createMailLink());
    }
}
