#pragma once

#include "editor/overlays/WindowOverlay.h"
#include "gui/widgets/BetterTextEditor.h"

// A dialog body that asks for a name: a message, a captioned name field limited to
// the characters and length a preset name may have, a confirm and a cancel button.
// The confirm button follows the subclass's rule for the text as it is typed, and
// Return confirms only what that button would confirm.
class NameEntryOverlay : public WindowOverlay, public juce::TextEditor::Listener, public juce::KeyListener
{
public:
    NameEntryOverlay (const juce::String& windowTitle, const juce::String& confirmText);
    ~NameEntryOverlay() override;

    void setScale (float newScale) override;
    void resized() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

    void textEditorTextChanged (juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override {}
    void textEditorFocusLost (juce::TextEditor&) override {}

    // Return in the name field or on the focused confirm button, taken before they see
    // it: they post it, and a posted Return went with a dialog the host closed before
    // the message loop turned again.
    using WindowOverlay::keyPressed;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;

    BetterTextEditor& getNameEditor() noexcept { return nameEditor; }
    juce::TextButton& getConfirmButton() noexcept { return confirmButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

protected:
    virtual juce::String getMessage() const = 0;
    virtual juce::String getCaption() const = 0;
    // Whether the confirm button may be pressed for this text.
    virtual bool isAcceptable (const juce::String& text) const = 0;
    // Carries the confirmation out: the result, then the close request.
    virtual void confirm() = 0;

    // Runs the enable rule on the field's current text.
    void updateConfirmButton();
    // confirm(), unless the dialog has confirmed already.
    void confirmOnce();

    BetterTextEditor nameEditor;
    juce::TextButton confirmButton, cancelButton { "Cancel" };

private:
    // Confirmed: the dialog waits for its close and takes no second confirmation.
    bool confirmed = false;
};
