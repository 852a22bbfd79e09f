#pragma once

#include "editor/overlays/WindowOverlay.h"
#include "gui/looks/LfTextEditor.h"
#include "gui/widgets/BetterTextEditor.h"

/** Shows the current state code, lets the user name it as a preset, copies it
    to the clipboard or offers it in an e-mail. It reports nothing and is closed
    with its dialog's close button. */
class SharePresetOverlay : public WindowOverlay, public juce::TextEditor::Listener
{
public:
    explicit SharePresetOverlay (const juce::String& windowTitle);
    ~SharePresetOverlay() override;

    /** Shows this code (the name field is emptied first). */
    void setStateCode (const juce::String& code);

    /** The code with the name field's text as its root element's first attribute
        "_preset_name"; an empty field removes the attribute. */
    juce::String buildStateCode() const;

    void setScale (float newScale) override;
    void resized() override;
    void paint (juce::Graphics& g) override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void buttonClicked (juce::Button* button) override;

    // The mail offered by "Share via e-mail", as handed to the mail program.
    juce::URL createMailLink() const;

private:
    LfTextEditor codeLook;
    juce::TextButton copyButton { "Copy to Clipboard" };
    juce::TextButton shareButton { "Share via e-mail" };
    juce::TextEditor codeBox;
    BetterTextEditor presetNameField;
    juce::String stateCode;
};
