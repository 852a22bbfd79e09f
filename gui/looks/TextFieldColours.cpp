/*
 * Writes fixed colour schemes onto a look. applyColours sets each id and ARGB pair in turn. The
 * text-field and bubble variants both apply one common set, and they differ only in the colour
 * given to text-editor and label text.
 */
#include "gui/looks/TextFieldColours.h"

namespace
{
void applyCommonTextFieldColours (juce::LookAndFeel& look)
{
    applyColours (look, {
                            { juce::TextButton::buttonColourId, 0xffffffff },
                            { juce::TextButton::buttonOnColourId, 0xffffffff },
                            { juce::TextEditor::backgroundColourId, 0xffe3e3e3 },
                            { juce::TextEditor::highlightedTextColourId, 0xff111111 },
                            { juce::TextEditor::shadowColourId, 0x50000000 },
                            { juce::CaretComponent::caretColourId, 0xff111111 },
                            { juce::Slider::thumbColourId, 0xffffffff },
                            { juce::Slider::trackColourId, 0x7fffffff },
                            { juce::Slider::rotarySliderOutlineColourId, 0x66000000 },
                            { juce::Slider::textBoxHighlightColourId, 0x20000000 },
                            { juce::AlertWindow::textColourId, 0xff000000 },
                            { juce::AlertWindow::outlineColourId, 0xff666666 },
                        });
}

// Text editors and labels always get the same text colour.
void applyTextColours (juce::LookAndFeel& look, juce::uint32 text)
{
    look.setColour (juce::TextEditor::textColourId, juce::Colour (text));
    look.setColour (juce::Label::textColourId, juce::Colour (text));
}
}   // namespace

void applyColours (juce::LookAndFeel& look, std::initializer_list<std::pair<int, juce::uint32>> colours)
{
    // setColour overwrites any earlier value, so if an id appears twice the later pair wins.
    for (const auto& [id, argb] : colours)
        look.setColour (id, juce::Colour (argb));
}

void applyTextFieldColours (juce::LookAndFeel& look)
{
    applyCommonTextFieldColours (look);
    // The common set never touches these two text ids, so the order of the two calls does not
    // change the result.
    applyTextColours (look, 0xff111111);
}

void applyBubbleTextColours (juce::LookAndFeel& look)
{
    applyCommonTextFieldColours (look);
    applyTextColours (look, 0xff000000);
}
