#include "editor/settings/SettingsSection.h"

#include "gui/text/SharedTypefaces.h"

SettingsSection::SettingsSection (const SettingsLooks& pageLooks, juce::Button::Listener& buttonListener)
    : looks (pageLooks), listener (buttonListener)
{
}

SettingsSection::~SettingsSection()
{
    // The looks belong to the page and outlive the section, but a child that still
    // points at one when the look goes is an error JUCE reports.
    for (auto* child : getChildren())
        child->setLookAndFeel (nullptr);
}

void SettingsSection::setScale (float newScale)
{
    scale = newScale;
    resized();
}

void SettingsSection::addHeading (juce::Label& label, const juce::String& text)
{
    label.setLookAndFeel (&looks.button);
    label.setBorderSize ({ 0, 0, 0, 0 });
    label.setText (text, juce::dontSendNotification);
    addAndMakeVisible (label);
}

void SettingsSection::addTextField (juce::TextEditor& field, const juce::String& text, bool showScrollBars)
{
    field.setLookAndFeel (&looks.textField);
    field.setMultiLine (true, true);
    field.setReadOnly (true);
    field.setSelectAllWhenFocused (false);
    field.setCaretVisible (false);
    field.setIndents (0, 0);
    field.setBorder ({ 0, 0, 0, 0 });
    field.setScrollbarsShown (showScrollBars);
    field.setText (text, false);
    textFields.add (&field);
    addAndMakeVisible (field);
}

void SettingsSection::addButton (juce::Button& button, juce::LookAndFeel& look, const juce::String& text,
                                 const juce::String& tooltip)
{
    button.setLookAndFeel (&look);
    button.setButtonText (text);
    button.setTooltip (tooltip);
    button.addListener (&listener);
    addAndMakeVisible (button);
}

void SettingsSection::addValueBar (juce::Slider& slider, double minimum, double maximum, double defaultValue,
                                   const juce::String& suffix)
{
    slider.setLookAndFeel (&looks.overlay);
    slider.setSliderStyle (juce::Slider::LinearBarVertical);
    // A drag moves the value by the distance the pointer travels. JUCE's bars otherwise
    // take the value from where the pointer stands in them: the whole range lay within
    // the bar's few pixels, and a pixel moved the value by a different amount at each scale.
    slider.setSliderSnapsToMousePosition (false);
    slider.setRange (minimum, maximum, 1.0);
    slider.setDoubleClickReturnValue (true, defaultValue);
    slider.setTextValueSuffix (suffix);
    slider.setColour (juce::Label::outlineColourId, juce::Colour (0xff444444u));
    addAndMakeVisible (slider);
}

void SettingsSection::addSymbolButton (juce::Button& button, int codePoint, const juce::String& tooltip)
{
    addButton (button, looks.symbol, juce::String::charToString ((juce::juce_wchar) codePoint), tooltip);
}

void SettingsSection::applyTextFieldFonts()
{
    for (auto* field : textFields)
        field->applyFontToAllText (getRegularFont (14.0f * scale));
}
